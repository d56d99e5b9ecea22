// Holes: the components of one pixel value inside a rectangle that do not touch its
// edges, and the enclosed clear regions of a component.

#include "cc/cc_internal.h"

namespace {

// 4-connected components of set or of clear pixels, those touching the region's edges
// removed. Clear pixels joined only through their four neighbours are what 8-connected
// set pixels enclose: a diagonal step of set pixels closes a hole.
constexpr int kHoleSetPixels = QK_GETCC_BLACK | QK_GETCC_FOUR_CONNECTED | QK_GETCC_REMOVE_BORDER;
constexpr int kHoleClearPixels = QK_GETCC_WHITE | QK_GETCC_FOUR_CONNECTED | QK_GETCC_REMOVE_BORDER;

// Largest pixel count first, equal counts in the reverse of extraction order.
constexpr unsigned char kOrderPixelsDescending = 112;

// Moves a hole list from the coordinates of an image of the component's size to those
// of the page.
void shift_holes(_qk_cc_line* holes, unsigned short dx, unsigned short dy) {
    auto shift = [&](_qk_rect& r) {
        r.left = static_cast<unsigned short>(r.left + dx);
        r.right = static_cast<unsigned short>(r.right + dx);
        r.top = static_cast<unsigned short>(r.top + dy);
        r.bottom = static_cast<unsigned short>(r.bottom + dy);
    };
    shift(holes->rect);
    for (_qk_cc* hole = holes->head; hole; hole = hole->next) {
        shift(hole->rect);
        for (_qk_cc_run* run = hole->first_run; run; run = run->next) {
            run->start = static_cast<unsigned short>(run->start + dx);
            run->end = static_cast<unsigned short>(run->end + dx);
            run->row = static_cast<unsigned short>(run->row + dy);
        }
    }
}

}  // namespace

_qk_cc_line* QKImageFindHole(_qk_image* image, _qk_rect* rect, unsigned char black) {
    if (!image || !rect) return nullptr;
    _qk_getcc_option option{};
    option.image = image;
    option.region = *rect;
    option.x_factor = 1;
    option.y_factor = 1;
    option.property = black ? kHoleSetPixels : kHoleClearPixels;
    _qk_cc_line* holes = QKCCLineGet(&option);
    if (!holes) return nullptr;
    holes->option = nullptr;  // the option record ends with this call
    QKCCLineSort(holes, kOrderPixelsDescending);
    return holes;
}

_qk_cc_line* QKCCFindHole(_qk_cc* cc) {
    if (!cc) return nullptr;
    _qk_image* image = QKImageGenerateEmpty(cc->width, cc->height, QK_PIXEL_BINARY, 0, 0);
    if (!image) return nullptr;
    QKImageCCSet(image, cc, cc->rect.left, cc->rect.top);
    _qk_rect whole{0, 0, cc->width, cc->height};
    _qk_cc_line* holes = QKImageFindHole(image, &whole, 0);
    QKImageFree(image);
    if (holes) shift_holes(holes, cc->rect.left, cc->rect.top);
    return holes;
}
