// The outline of a run region: its top and bottom contours and the test for peaks of a
// contour.

#include "runs/runs_internal.h"

namespace {

constexpr int kEmptyLine = -1;

// Contour entry of line i: its first (top) or last (bottom) edge, -1 without runs.
int contour_at(const _qk_run_region* region, unsigned int i, bool top) {
    const _qk_run_line& line = region->lines[i];
    if (line.run_count == 0) return kEmptyLine;
    return top ? line.first : line.last;
}

void write_contour(const _qk_run_region* region, int* values, bool top) {
    if (!region || !region->lines || !values) return;
    for (unsigned int i = 0; i < region->line_count; ++i)
        values[i] = contour_at(region, i, top);
}

}  // namespace

void QKFrameTopContourGet(_qk_run_region* region, int* values) {
    write_contour(region, values, true);
}

void QKFrameBtmContourGet(_qk_run_region* region, int* values) {
    write_contour(region, values, false);
}

// The contour is read entry by entry from the lines instead of being copied into a
// scratch array first: only the plateau and its two neighbours are looked at, the
// values are the same, and the test cannot fail for want of memory.
unsigned char QKFramePointIsPeak(_qk_run_region* region, unsigned short pos, unsigned short flags) {
    if (!region || !region->lines) return 0;
    const bool minimum = flags & QK_FRAME_MINIMUM;
    if (!minimum && !(flags & QK_FRAME_MAXIMUM)) return 0;
    const unsigned int n = region->line_count;
    const unsigned short i = static_cast<unsigned short>(pos - run_region_base(region));
    if (i >= n) return 0;
    // With neither contour bit every entry is 0.
    const bool top = flags & QK_FRAME_TOP;
    const bool any_contour = top || (flags & QK_FRAME_BOTTOM);
    auto c = [&](unsigned int j) { return any_contour ? contour_at(region, j, top) : 0; };

    const int v = c(i);
    if (v == kEmptyLine) return 0;
    unsigned int b = i;
    while (b > 0 && c(b - 1) == v)
        --b;
    unsigned int d = i;
    while (d + 1 < n && c(d + 1) == v)
        ++d;

    bool left_holds;
    bool right_holds;
    if (minimum) {
        // A missing or empty neighbour counts as v + 1: the plateau is lower than it.
        const int left = b == 0 ? v + 1 : c(b - 1);
        const int right = d + 1 == n ? v + 1 : c(d + 1);
        left_holds = v < (left == kEmptyLine ? v + 1 : left);
        right_holds = v < (right == kEmptyLine ? v + 1 : right);
    } else {
        // A missing neighbour counts as -1, as an empty one already does.
        const int left = b == 0 ? kEmptyLine : c(b - 1);
        const int right = d + 1 == n ? kEmptyLine : c(d + 1);
        left_holds = v > left;
        right_holds = v > right;
    }
    const bool both = left_holds && right_holds;
    const bool passes =
        (flags & QK_FRAME_STRICT) ? both : both || (b != d && (left_holds || right_holds));
    if (!passes) return 0;
    if ((flags & QK_FRAME_PLATEAU_FIRST) && i == b) return 1;
    if ((flags & QK_FRAME_PLATEAU_LAST) && i == d) return 1;
    if ((flags & QK_FRAME_PLATEAU_INNER) && b < i && i < d) return 1;
    return 0;
}
