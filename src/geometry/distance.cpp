// Gaps and centre distance between two rectangles.

#include <cmath>

#include "geometry/geometry_internal.h"

namespace {

// Larger start minus smaller end when the intervals do not overlap, else 0.
int interval_gap(unsigned short a_start, unsigned short a_end, unsigned short b_start,
                 unsigned short b_end) {
    if (qk_interval_overlap(a_start, a_end, b_start, b_end) > 0) return 0;
    // Touching intervals get here as well and yield 0. For 10..20 and 35..50 the result is 35 - 20
    // = 15, whichever interval is passed first.
    const int start = a_start > b_start ? a_start : b_start;
    const int end = a_end < b_end ? a_end : b_end;
    return start - end;
}

int horizontal_gap(const _qk_rect& a, const _qk_rect& b) {
    return interval_gap(a.left, a.right, b.left, b.right);
}

int vertical_gap(const _qk_rect& a, const _qk_rect& b) {
    return interval_gap(a.top, a.bottom, b.top, b.bottom);
}

// Distance of the exact centres in single precision, rounded by adding 0.5 and truncating.
int centre_distance(const _qk_rect& a, const _qk_rect& b) {
    // Halving in floating point keeps half pixels, which qk_interval_centre would round up.
    const float dx =
        static_cast<float>(b.left + b.right) * 0.5f - static_cast<float>(a.left + a.right) * 0.5f;
    const float dy =
        static_cast<float>(b.top + b.bottom) * 0.5f - static_cast<float>(a.top + a.bottom) * 0.5f;
    // With dx and dy both 2.5 the root is about 3.54, and adding 0.5 before truncation gives 4.
    return static_cast<int>(std::sqrt(dx * dx + dy * dy) + 0.5f);
}

}  // namespace

int QKRectDistance(_qk_rect* a, _qk_rect* b, int type) {
    if (!a || !b) return 0;
    switch (type) {
        case QK_DIST_H_GAP:
            return horizontal_gap(*a, *b);
        case QK_DIST_V_GAP:
            return vertical_gap(*a, *b);
        case QK_DIST_GAP_SUM:
            // The gaps are added, not combined as a diagonal: 3 across and 4 down give 7.
            return horizontal_gap(*a, *b) + vertical_gap(*a, *b);
        case QK_DIST_CENTRE:
            return centre_distance(*a, *b);
        default:
            return 0;
    }
}

int QKRectDistance(_qk_rect* a, _qk_rect* b, int* horizontal, int* vertical, int* centre) {
    if (!a || !b) return 0;
    int result = 0;
    if (centre) {
        *centre = centre_distance(*a, *b);
        result = *centre;
    }
    // The centre distance is returned only when neither gap is requested. Asking for either gap
    // makes the result the sum of both, even if just one is stored; *centre is still filled.
    if (!horizontal && !vertical) return result;
    const int h = horizontal_gap(*a, *b);
    const int v = vertical_gap(*a, *b);
    if (horizontal) *horizontal = h;
    if (vertical) *vertical = v;
    return h + v;
}
