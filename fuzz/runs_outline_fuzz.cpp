// Fuzz target for the outline measures of run regions (the QKFrame functions): regions of
// random images in both directions and colours, read over random ranges (valid or not),
// positions, levels and flags, against a line-by-line statement of each measure.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_input.h"
#include "qktoolbox.h"

namespace {

// A view of a region by absolute line position, as the QKFrame calls take it. It does not own the
// region, which must outlive it.
struct Outline {
    const _qk_run_region* region;
    int base, low, high;

    // Lines are columns in a vertical region and rows otherwise, so positions run from left to
    // right or from top to bottom of the rectangle, the upper end excluded.
    explicit Outline(const _qk_run_region* r) : region(r) {
        const bool columns = r->direction == QK_RUNS_VERTICAL;
        base = low = columns ? r->rect.left : r->rect.top;
        high = columns ? r->rect.right : r->rect.bottom;
    }
    // The line at absolute position p, or null outside the region.
    const _qk_run_line* line(int p) const {
        return p >= base && p - base < region->line_count ? &region->lines[p - base] : nullptr;
    }
    // An empty range is invalid too. The checks below rely on this test before they use line(p)
    // without looking for null.
    bool valid(int from, int to) const { return from < to && from >= low && to <= high; }
};

// Recomputes the extent, the positions of its two ends and the density in one pass over the range,
// and expects the fixed "no runs" answers when the range is invalid or holds only empty lines.
void check_bounds(const Outline& f, int from, int to) {
    // The outputs start at 1, which is not among the answers expected without runs, so a call that
    // left them unwritten on an invalid range would be noticed.
    unsigned short low = 1, high = 1, low_at = 1, high_at = 1;
    const unsigned short extent =
        QKFrameBound(const_cast<_qk_run_region*>(f.region), from, to, &low, &high);
    const unsigned short distance =
        QKFrameBoundPosition(const_cast<_qk_run_region*>(f.region), from, to, &low_at, &high_at);
    const unsigned int density = QKFrameDensity(const_cast<_qk_run_region*>(f.region), from, to);
    int m = 0xFFFF, big = 0, m_at = 0xFFFF, big_at = 0xFFFF;
    long long covered = 0;
    bool any = false;
    if (f.valid(from, to))
        for (int p = from; p < to; ++p) {
            const _qk_run_line* line = f.line(p);
            covered += line->run_length;
            if (!line->run_count) continue;
            if (!any || line->first < m) m = line->first, m_at = p;
            if (!any || line->last > big) big = line->last, big_at = p;
            any = true;
        }
    check(low == (any ? m : 0xFFFF) && high == (any ? big : 0) && extent == (any ? big - m : 0));
    check(low_at == m_at && high_at == big_at && distance == (any ? std::abs(m_at - big_at) : 0));
    // Without runs this product is meaningless and goes unused. Otherwise the density is a
    // percentage rounded to nearest, halves up: 5 pixels covered over 2 lines of extent 4 give
    // (500 + 4) / 8 = 63.
    const long long area = static_cast<long long>(to - from) * (big - m);
    check(density == (any ? static_cast<unsigned int>((100 * covered + area / 2) / area) : 0u));
}

// Covers the measures that compare runs with a position or a level. The same level is read as
// unsigned by the first scan and as signed by the second, so -2 acts as 65534 in one and as -2 in
// the other.
void check_levels(const Outline& f, int from, int to, int pos, int level, unsigned short flags) {
    auto* region = const_cast<_qk_run_region*>(f.region);
    // Hollow means that no run in the range covers pos, a run's end being outside it. The inner
    // loop tests the range before touching a line, since line(p) may be null, and an invalid range
    // must answer false.
    bool hollow = true;
    for (int p = from; p < to; ++p)
        for (int k = 0; k < (f.valid(from, to) ? f.line(p)->run_count : 0); ++k)
            if (f.line(p)->runs[k].start <= pos && pos < f.line(p)->runs[k].end) hollow = false;
    check(QKFrameHollow(region, from, to, pos) == (f.valid(from, to) && hollow));

    for (unsigned char above : {0, 1}) {
        // An invalid range gives back from, and a valid range with no stopping line gives to.
        int expected = from;
        if (f.valid(from, to)) {
            expected = to;
            for (int p = from; p < to; ++p) {
                const _qk_run_line* line = f.line(p);
                // Empty lines are treated differently by the two modes: with above set they are
                // passed over, without it they stop the scan.
                const bool stops = above ? line->run_count && line->first < (level & 0xFFFF)
                                         : !line->run_count || line->last > (level & 0xFFFF);
                if (stops) {
                    expected = p;
                    break;
                }
            }
        }
        check(QKFrameUnderOrAboveLine(region, above, from, to,
                                      static_cast<unsigned short>(level)) == expected);
    }

    for (bool under : {false, true}) {
        const short signed_level = static_cast<short>(level);
        // Lines outside the region, lines without runs and flags with neither of the two low bits
        // set count as not crossing. If both bits are set, the first pixel is used, not the last.
        auto crosses = [&](int p) {
            const _qk_run_line* line = f.line(p);
            if (!line || !line->run_count || !(flags & 0x3)) return false;
            const short value = static_cast<short>(flags & 0x1 ? line->first : line->last);
            return under ? value < signed_level : value > signed_level;
        };
        int expected;
        // The answer is the last position reached before a crossing, in the scan direction. For
        // the range 2 to 8 with a crossing at 5, forward gives 4 and backward 6; with none, they
        // give 7 and 2. A crossing on the very first line scanned gives a position just outside
        // the range. The range is not validated here.
        if (flags & QK_FRAME_FORWARD) {
            expected = to - 1;
            for (int p = from; p < to; ++p)
                if (crosses(p)) {
                    expected = p - 1;
                    break;
                }
        } else {
            expected = from;
            for (int p = to - 1; p >= from; --p)
                if (crosses(p)) {
                    expected = p + 1;
                    break;
                }
        }
        const short got = under ? QKFrameUnderLine(region, flags, from, to, signed_level)
                                : QKFrameAboveLine(region, flags, from, to, signed_level);
        check(got == static_cast<short>(expected));
    }
}

// The contour test of one position.
bool reference_peak(const std::vector<int>& c, int i, unsigned short flags) {
    // The minimum flag wins when both kinds are asked for. A position past the contour or on an
    // empty line, marked -1, is never a peak.
    const int n = static_cast<int>(c.size());
    const bool minimum = flags & QK_FRAME_MINIMUM;
    if (!minimum && !(flags & QK_FRAME_MAXIMUM)) return false;
    if (i >= n || c[i] == -1) return false;
    const int v = c[i];
    // Widens i to the whole stretch of equal values, b to d inclusive, so that the test looks at
    // the neighbours of the plateau and not of the single point.
    int b = i, d = i;
    while (b > 0 && c[b - 1] == v)
        --b;
    while (d < n - 1 && c[d + 1] == v)
        ++d;
    // A missing neighbour must never spoil a peak: for a minimum it counts as v + 1, for a maximum
    // as -1, below any present value.
    auto neighbour = [&](int at) {
        const bool missing = at < 0 || at >= n;
        if (minimum) return missing || c[at] == -1 ? v + 1 : c[at];
        return missing ? -1 : c[at];
    };
    const int left = neighbour(b - 1), right = neighbour(d + 1);
    const bool left_ok = minimum ? v < left : v > left, right_ok = minimum ? v < right : v > right;
    // Without the strict flag a plateau of two or more needs only one good side. In 2, 5, 5, 7 the
    // fives pass as a maximum, but with the strict flag they fail, and so does the single 5 in 2,
    // 5, 7.
    const bool holds = flags & QK_FRAME_STRICT
                           ? left_ok && right_ok
                           : (left_ok && right_ok) || (b != d && (left_ok || right_ok));
    if (!holds) return false;
    // The flags choose which plateau positions report. For a plateau from 3 to 6 the inner ones
    // are 4 and 5; a single point is both first and last, never inner.
    return (flags & QK_FRAME_PLATEAU_FIRST && i == b) ||
           (flags & QK_FRAME_PLATEAU_LAST && i == d) ||
           (flags & QK_FRAME_PLATEAU_INNER && b < i && i < d);
}

void check_contours(const Outline& f, int pos, unsigned short flags) {
    auto* region = const_cast<_qk_run_region*>(f.region);
    const int n = region->line_count;
    // Each contour has one spare entry holding 77, which must survive the calls: they may write
    // exactly one value per line.
    std::vector<int> top(n + 1, 77), bottom(n + 1, 77), chosen(n);
    QKFrameTopContourGet(region, top.data());
    QKFrameBtmContourGet(region, bottom.data());
    check(top[n] == 77 && bottom[n] == 77);
    for (int i = 0; i < n; ++i) {
        const _qk_run_line& line = region->lines[i];
        check(top[i] == (line.run_count ? line.first : -1) &&
              bottom[i] == (line.run_count ? line.last : -1));
        // With neither low bit set the contour is all zeros, one plateau over the whole region.
        chosen[i] = flags & 0x1 ? top[i] : flags & 0x2 ? bottom[i] : 0;
    }
    // A position before the region wraps to a large index, 3 - 5 becoming 65534, which the
    // reference rejects as past the end.
    const int index = static_cast<unsigned short>(pos - f.base);
    check(QKFramePointIsPeak(region, static_cast<unsigned short>(pos), flags) ==
          reference_peak(chosen, index, flags));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const int width = in.in(1, 40), height = in.in(1, 24);
    const unsigned short direction = in.byte() & 1 ? QK_RUNS_VERTICAL : QK_RUNS_HORIZONTAL;
    const unsigned char color = in.byte() & 1;
    _qk_rect rect;
    rect.left = static_cast<unsigned short>(in.in(0, width));
    rect.top = static_cast<unsigned short>(in.in(0, height));
    // Drawing the far edges from the near ones keeps the rectangle ordered and inside the image,
    // possibly empty, so the region must always be built.
    rect.right = static_cast<unsigned short>(in.in(rect.left, width));
    rect.bottom = static_cast<unsigned short>(in.in(rect.top, height));
    _qk_image* image = in.image(width, height);
    _qk_run_region* region = QKRunRegionGet(image, &rect, color, direction);
    check(region != nullptr);
    const Outline outline(region);
    const int span = outline.high;
    for (int trial = 0; trial < 6 && !in.empty(); ++trial) {
        // The ends are drawn independently from 0 to two past the region's end, which also yields
        // inverted, empty and overhanging ranges.
        const int from = in.in(0, span + 2), to = in.in(0, span + 2);
        // This position lies along a line, so its limit is the image side that the lines run
        // across; the one given to check_contours counts lines instead.
        const int pos = in.near(direction == QK_RUNS_VERTICAL ? height : width);
        const int level = in.byte() % 8 == 0 ? static_cast<int16_t>(in.word()) : in.in(-2, 26);
        const unsigned short flags = in.word();
        check_bounds(outline, from, to);
        check_levels(outline, from, to, pos & 0xFFFF, level, flags);
        check_contours(outline, in.near(span), flags);
    }
    QKRunRegionFree(region);
    QKImageFree(image);
    return 0;
}
