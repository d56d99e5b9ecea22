// One extraction pass: clamp the region, normalise the factors, sub-sample when asked,
// encode the region into horizontal runs and link them into components.

#include "cc/cc_internal.h"
#include "cc/extract_internal.h"
#include "frame/frame_internal.h"

namespace {

// Horizontal factors are whole bytes of pixels: 1, 8, 16, 24 or 32.
unsigned char normal_x_factor(unsigned char factor) {
    unsigned x = factor & ~7u;
    if (x == 0) x = 1;
    if (x > kMaxSubsampleFactor) x = kMaxSubsampleFactor;
    return static_cast<unsigned char>(x);
}

// Vertical factors are 1 to 32; 0 would divide by zero and is taken as 1.
unsigned char normal_y_factor(unsigned char factor) {
    unsigned y = factor;
    if (y == 0) y = 1;
    if (y > kMaxSubsampleFactor) y = kMaxSubsampleFactor;
    return static_cast<unsigned char>(y);
}

unsigned short at_most(unsigned short value, unsigned short limit) {
    return value < limit ? value : limit;
}

// The components of the working region: the region of the image itself, or its
// reduced counterpart in the sub-sampled image. Null when memory runs out.
_qk_cc_line* link_region(_qk_image* image, _qk_rect region, unsigned x, unsigned y,
                         unsigned char color, bool diagonal, const _qk_rect* drop_touching) {
    if (x == 1 && y == 1) return link_image_rows(image, region, color, diagonal, drop_touching);
    _qk_rect reduced;
    QKRectAssign(&reduced, region.left / x, region.top / y, region.right / x, region.bottom / y);
    // A region narrower or lower than one cell keeps nothing after the reduction.
    if (reduced.left >= reduced.right || reduced.top >= reduced.bottom) return QKCCLineNew(nullptr);
    // Threshold 0: a reduced pixel is set when any pixel of its cell is set.
    _qk_image* small = QKImageResize(image, static_cast<unsigned short>(image->width / x),
                                     static_cast<unsigned short>(image->height / y), 0.0f, 0, 1);
    if (!small) return nullptr;
    _qk_cc_line* list = link_image_rows(small, reduced, color, diagonal);
    QKImageFree(small);
    return list;
}

}  // namespace

PassStatus extract_components(_qk_getcc_option* option, _qk_cc_line** list,
                              const _qk_rect* drop_touching) {
    *list = nullptr;
    _qk_image* image = option->image;
    _qk_rect region;
    QKRectAssign(&region, at_most(option->region.left, image->width),
                 at_most(option->region.top, image->height),
                 at_most(option->region.right, image->width),
                 at_most(option->region.bottom, image->height));
    if (region.left >= region.right || region.top >= region.bottom) return PassStatus::kEmptyRegion;

    const unsigned char x = normal_x_factor(option->x_factor);
    const unsigned char y = normal_y_factor(option->y_factor);
    option->x_factor = x;
    option->y_factor = y;
    option->finished = nullptr;

    const unsigned char color = (option->property & QK_GETCC_BLACK) ? 1 : 0;
    const bool diagonal = !(option->property & QK_GETCC_FOUR_CONNECTED);
    _qk_cc_line* made = link_region(image, region, x, y, color, diagonal, drop_touching);
    if (!made) return PassStatus::kNoMemory;

    made->option = option;
    const bool reduced = x != 1 || y != 1;
    for (_qk_cc* cc = made->head; cc; cc = cc->next) {
        if (reduced) {
            // Back to full-resolution coordinates; the runs stay in reduced units.
            cc->rect.left = static_cast<unsigned short>(cc->rect.left * x);
            cc->rect.right = static_cast<unsigned short>(cc->rect.right * x);
            cc->rect.top = static_cast<unsigned short>(cc->rect.top * y);
            cc->rect.bottom = static_cast<unsigned short>(cc->rect.bottom * y);
        }
        cc->height = static_cast<unsigned short>(cc->rect.bottom - cc->rect.top);
        cc->width = static_cast<unsigned short>(cc->rect.right - cc->rect.left);
    }
    cc_line_refresh(made);
    *list = made;
    return PassStatus::kDone;
}
