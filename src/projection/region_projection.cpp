// Projection profiles of run regions: covered pixels per row or per column of the
// region's rectangle.

#include "runs/runs_internal.h"

namespace {

// values[i] += the pixels of line i, for the lines that have a place in the profile.
void add_line_lengths(const _qk_run_region& region, unsigned int length, unsigned short* values) {
    const unsigned int count = region.line_count < length ? region.line_count : length;
    for (unsigned int i = 0; i < count; ++i)
        values[i] = static_cast<unsigned short>(values[i] + region.lines[i].run_length);
}

// values[p - base] += 1 for every position p of every run that lies in
// [base, base + length): the lines run across the profile.
void add_run_positions(const _qk_run_region& region, unsigned int base, unsigned int length,
                       unsigned short* values) {
    const unsigned int limit = base + length;
    for (unsigned int i = 0; i < region.line_count; ++i) {
        const _qk_run_line& line = region.lines[i];
        for (unsigned int k = 0; k < line.run_count; ++k) {
            const unsigned int from = line.runs[k].start > base ? line.runs[k].start : base;
            const unsigned int to = line.runs[k].end < limit ? line.runs[k].end : limit;
            for (unsigned int p = from; p < to; ++p)
                ++values[p - base];
        }
    }
}

}  // namespace

void QKRunRegionProjection(_qk_run_region* region, int flags, unsigned short* values) {
    if (!region || !region->lines || !values) return;
    const _qk_rect& rect = region->rect;
    if (flags & QK_PROJ_ROWS) {
        const unsigned int rows = rect.bottom > rect.top ? rect.bottom - rect.top : 0;
        if (region->direction == QK_RUNS_HORIZONTAL)
            add_line_lengths(*region, rows, values);
        else
            add_run_positions(*region, rect.top, rows, values);
    } else if (flags & QK_PROJ_COLUMNS) {
        const unsigned int columns = rect.right > rect.left ? rect.right - rect.left : 0;
        if (region->direction == QK_RUNS_VERTICAL)
            add_line_lengths(*region, columns, values);
        else
            add_run_positions(*region, rect.left, columns, values);
    }
}
