// Relative difference of the sizes or centres of two rectangles.

#include "geometry/geometry_internal.h"

namespace {

// Compares two rectangles by width, height or centre position and expresses the gap as a
// percentage of each one's own length on that axis. The kind selects two values to subtract and
// two lengths to divide by; the single absolute difference is then scaled once per rectangle, and
// the larger share is returned.
constexpr int kPercentCap = 255;

// d * 100 / length, capped at 255; 255 when there is no length to compare against.
unsigned char capped_percent(int difference, unsigned short length) {
    if (length == 0) return kPercentCap;
    // The product fits an int: the difference is at most 65535.
    const int percent = difference * 100 / length;
    return static_cast<unsigned char>(percent > kPercentCap ? kPercentCap : percent);
}

}  // namespace

unsigned char QKRectDifference(_qk_rect* a, _qk_rect* b, unsigned char kind,
                               unsigned char* a_percent, unsigned char* b_percent) {
    if (!a || !b) return 0;
    int va = 0, vb = 0;
    unsigned short a_length = 0, b_length = 0;
    switch (kind) {
        case QK_DIFF_HEIGHT:
            va = rect_height(*a);
            vb = rect_height(*b);
            a_length = rect_height(*a);
            b_length = rect_height(*b);
            break;
        case QK_DIFF_WIDTH:
            va = rect_width(*a);
            vb = rect_width(*b);
            a_length = rect_width(*a);
            b_length = rect_width(*b);
            break;
        case QK_DIFF_H_CENTRE:
            // Centres are compared, but the divisor is still the size: 0..10 and 4..24 have
            // centres 5 and 14, so the difference 9 gives shares of 90 and 45, and 90 is returned.
            va = qk_interval_centre(a->left, a->right);
            vb = qk_interval_centre(b->left, b->right);
            a_length = rect_width(*a);
            b_length = rect_width(*b);
            break;
        case QK_DIFF_V_CENTRE:
            va = qk_interval_centre(a->top, a->bottom);
            vb = qk_interval_centre(b->top, b->bottom);
            a_length = rect_height(*a);
            b_length = rect_height(*b);
            break;
        default:
            // An unknown kind leaves both outputs unwritten.
            return 0;
    }
    const int difference = va > vb ? va - vb : vb - va;
    const unsigned char a_share = capped_percent(difference, a_length);
    const unsigned char b_share = capped_percent(difference, b_length);
    if (a_percent) *a_percent = a_share;
    if (b_percent) *b_percent = b_share;
    return a_share > b_share ? a_share : b_share;
}
