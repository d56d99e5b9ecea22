// Filled rectangles and rectangle frames.

#include <climits>

#include "image/image_internal.h"

namespace {

// Fills rows top to bottom - 1, columns left to right - 1, with the checks of a
// horizontal line made once for all rows: rows outside the image are dropped, and so is
// every row when the columns do not fit.
void fill_rect(_qk_image* image, long long left, long long top, long long right, long long bottom,
               unsigned char value) {
    if (!image) return;
    const long long columns = image_line_columns(*image);
    if (left < 0 || left >= columns || right < left || right > columns) return;
    if (top < 0) top = 0;
    if (bottom > image->height) bottom = image->height;
    for (long long y = top; y < bottom; ++y)
        ImageStripeSet(image->line_table[y], static_cast<int>(left), static_cast<int>(right - left),
                       value);
}

// A side of a frame. Coordinates past the int range cannot fit any image, so such a
// side is dropped as QKImageLineSet would drop it.
void frame_side(_qk_image* image, long long x0, long long y0, long long x1, long long y1,
                unsigned char value) {
    if (x1 > INT_MAX || y1 > INT_MAX) return;
    QKImageLineSet(image, static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
                   static_cast<int>(y1), value);
}

// The four sides in order: top, bottom, left, right; right and bottom are inclusive.
void frame(_qk_image* image, long long left, long long top, long long right, long long bottom,
           unsigned char value) {
    frame_side(image, left, top, right + 1, top, value);
    frame_side(image, left, bottom, right + 1, bottom, value);
    frame_side(image, left, top, left, bottom + 1, value);
    frame_side(image, right, top, right, bottom + 1, value);
}

}  // namespace

void QKImageRectSet(_qk_image* image, _qk_rect rect, unsigned char value) {
    fill_rect(image, rect.left, rect.top, rect.right, rect.bottom, value);
}

void QKImageRectSet(_qk_image* image, tagRECT rect, unsigned char value) {
    fill_rect(image, rect.left, rect.top, rect.right, rect.bottom, value);
}

void QKImageRectBoundSet(_qk_image* image, tagRECT rect, unsigned char value) {
    frame(image, rect.left, rect.top, rect.right, rect.bottom, value);
}

void QKImageRectBoundSet(_qk_image* image, int left, int top, int right, int bottom,
                         unsigned char value) {
    frame(image, left, top, right, bottom, value);
}

void QKImageRectBoundSet(_qk_image* image, _qk_rect rect, unsigned char value) {
    frame(image, rect.left, rect.top, rect.right, rect.bottom, value);
}

void QKImageRectBoundSet(_qk_image* image, _qk_rect* rect, unsigned char value) {
    if (!rect) return;
    frame(image, rect->left, rect->top, rect->right, rect->bottom, value);
}
