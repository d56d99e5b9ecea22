// Overlap of two intervals or of two rectangles along one axis, with percentages.

#include "geometry/geometry_internal.h"

namespace {

constexpr unsigned char kAxisHorizontal = 1;
constexpr unsigned char kAxisVertical = 2;
// Above this share of either interval, a nonzero overlap never shows a union share of 0.
constexpr int kUnionRaiseThreshold = 50;

// quantity * 100 / length with the remainder dropped; 0 for an empty length.
int percent_of(int quantity, unsigned short length) {
    return length == 0 ? 0 : quantity * 100 / length;
}

}  // namespace

unsigned short QKLineOverlap(unsigned short a_start, unsigned short a_end, unsigned short b_start,
                             unsigned short b_end, unsigned char* union_percent,
                             unsigned char* a_percent, unsigned char* b_percent) {
    const unsigned short overlap = qk_interval_overlap(a_start, a_end, b_start, b_end);
    if (!union_percent && !a_percent && !b_percent) return overlap;

    const int a_share = percent_of(overlap, static_cast<unsigned short>(a_end - a_start));
    const int b_share = percent_of(overlap, static_cast<unsigned short>(b_end - b_start));
    if (a_percent) *a_percent = static_cast<unsigned char>(a_share);
    if (b_percent) *b_percent = static_cast<unsigned char>(b_share);
    if (union_percent) {
        const unsigned short hull_end = a_end > b_end ? a_end : b_end;
        const unsigned short hull_start = a_start < b_start ? a_start : b_start;
        int share = percent_of(overlap, static_cast<unsigned short>(hull_end - hull_start));
        // A short interval lying inside a long one still reports some shared extent.
        if (share == 0 && (a_share > kUnionRaiseThreshold || b_share > kUnionRaiseThreshold))
            share = 1;
        *union_percent = static_cast<unsigned char>(share);
    }
    return overlap;
}

unsigned short QKRectOverlap(_qk_rect* a, _qk_rect* b, unsigned char axis,
                             unsigned char* union_percent, unsigned char* a_percent,
                             unsigned char* b_percent) {
    if (!a || !b) return 0;
    if (axis == kAxisHorizontal)
        return QKLineOverlap(a->left, a->right, b->left, b->right, union_percent, a_percent,
                             b_percent);
    if (axis == kAxisVertical)
        return QKLineOverlap(a->top, a->bottom, b->top, b->bottom, union_percent, a_percent,
                             b_percent);
    return 0;
}
