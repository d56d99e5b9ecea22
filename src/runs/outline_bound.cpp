// The outline of a run region: its bounds, bound positions, density and hollow rows over
// a range of lines.

#include "runs/runs_internal.h"

namespace {

constexpr unsigned short kNoBound = 0xFFFF;

struct Bounds {
    unsigned short min = kNoBound;  // smallest first
    unsigned short max = 0;         // largest last
    bool any = false;               // some line of the range has runs
};

// Bounds of the lines with runs in a valid range.
Bounds range_bounds(const _qk_run_region* region, unsigned short from, unsigned short to) {
    Bounds bounds;
    for (unsigned int p = from; p < to; ++p) {
        const _qk_run_line* line = run_region_line(region, p);
        if (line->run_count == 0) continue;
        if (!bounds.any || line->first < bounds.min) bounds.min = line->first;
        if (!bounds.any || line->last > bounds.max) bounds.max = line->last;
        bounds.any = true;
    }
    return bounds;
}

void write(unsigned short* out, unsigned short value) {
    if (out) *out = value;
}

}  // namespace

unsigned short QKFrameBound(_qk_run_region* region, unsigned short from, unsigned short to,
                            unsigned short* min_out, unsigned short* max_out) {
    const Bounds bounds =
        run_region_range_valid(region, from, to) ? range_bounds(region, from, to) : Bounds{};
    write(min_out, bounds.any ? bounds.min : kNoBound);
    write(max_out, bounds.any ? bounds.max : 0);
    return bounds.any ? static_cast<unsigned short>(bounds.max - bounds.min) : 0;
}

unsigned short QKFrameBoundPosition(_qk_run_region* region, unsigned short from, unsigned short to,
                                    unsigned short* min_out, unsigned short* max_out) {
    unsigned short min_pos = kNoBound;
    unsigned short max_pos = kNoBound;
    if (run_region_range_valid(region, from, to)) {
        unsigned short min_first = 0;
        unsigned short max_last = 0;
        for (unsigned int p = from; p < to; ++p) {
            const _qk_run_line* line = run_region_line(region, p);
            if (line->run_count == 0) continue;
            // Strict comparisons keep the first position of a tie.
            if (min_pos == kNoBound || line->first < min_first) {
                min_first = line->first;
                min_pos = static_cast<unsigned short>(p);
            }
            if (max_pos == kNoBound || line->last > max_last) {
                max_last = line->last;
                max_pos = static_cast<unsigned short>(p);
            }
        }
    }
    write(min_out, min_pos);
    write(max_out, max_pos);
    if (min_pos == kNoBound) return 0;
    return static_cast<unsigned short>(min_pos > max_pos ? min_pos - max_pos : max_pos - min_pos);
}

unsigned int QKFrameDensity(_qk_run_region* region, unsigned short from, unsigned short to) {
    if (!run_region_range_valid(region, from, to)) return 0;
    const Bounds bounds = range_bounds(region, from, to);
    if (!bounds.any) return 0;
    unsigned int covered = 0;
    for (unsigned int p = from; p < to; ++p)
        covered += run_region_line(region, p)->run_length;
    const unsigned int area =
        static_cast<unsigned int>(to - from) * static_cast<unsigned int>(bounds.max - bounds.min);
    // Only a hand-made region can have runs and no area; it has no density.
    if (area == 0) return 0;
    // 64 bits hold 100 x the covered pixels of any region; the result is the same as
    // in 32 bits wherever those do not overflow.
    return static_cast<unsigned int>((100ull * covered + area / 2) / area);
}

unsigned char QKFrameHollow(_qk_run_region* region, unsigned short from, unsigned short to,
                            unsigned short pos) {
    if (!run_region_range_valid(region, from, to)) return 0;
    for (unsigned int p = from; p < to; ++p) {
        const _qk_run_line* line = run_region_line(region, p);
        for (unsigned int k = 0; k < line->run_count; ++k) {
            if (line->runs[k].start <= pos && pos < line->runs[k].end) return 0;
        }
    }
    return 1;
}
