// Position code of one rectangle relative to another.

#include "geometry/geometry_internal.h"

namespace {

// Share of each axis a rectangle must have inside the other to count as mostly inside.
constexpr int kMostlyInsidePercent = 80;

}  // namespace

int QKRectPosition(_qk_rect* a, _qk_rect* b) {
    if (!a || !b) return 0;
    int position = 0;

    const int a_centre_x = qk_interval_centre(a->left, a->right);
    const int b_centre_x = qk_interval_centre(b->left, b->right);
    if (a->right <= b->left || a_centre_x < b_centre_x) position |= QK_POS_LEFT;
    if (a->left >= b->right || a_centre_x >= b_centre_x) position |= QK_POS_RIGHT;
    if (a->bottom <= b->top) position |= QK_POS_ABOVE;
    if (a->top >= b->bottom) position |= QK_POS_BELOW;

    // Both bits together: a's vertical centre lies on one of b's rows.
    const int a_centre_y = qk_interval_centre(a->top, a->bottom);
    if (a_centre_y <= b->bottom - 1) position |= QK_POS_NOT_BELOW;
    if (a_centre_y >= b->top) position |= QK_POS_NOT_ABOVE;

    unsigned char a_h = 0, b_h = 0, a_v = 0, b_v = 0;
    const unsigned short h_overlap = QKRectOverlap(a, b, QK_AXIS_HORIZONTAL, nullptr, &a_h, &b_h);
    const unsigned short v_overlap = QKRectOverlap(a, b, QK_AXIS_VERTICAL, nullptr, &a_v, &b_v);
    if (h_overlap > 0) position |= QK_POS_H_OVERLAP;
    if (v_overlap > 0) position |= QK_POS_V_OVERLAP;
    if (h_overlap > 0 && v_overlap > 0) {
        if (b_h >= kMostlyInsidePercent && b_v >= kMostlyInsidePercent && b_h + b_v > a_h + a_v)
            position |= QK_POS_B_INSIDE;
        if (a_h >= kMostlyInsidePercent && a_v >= kMostlyInsidePercent && a_h + a_v > b_h + b_v)
            position |= QK_POS_A_INSIDE;
    }
    return position;
}
