// Extraction options: creation, release and setters.

#include "cc/cc_internal.h"
#include "frame/frame_internal.h"

namespace {

// Only the low 8 bits survive, so a factor outside 0 to 255 wraps rather than saturates: 256 gives
// 0 and 300 gives 44.
unsigned char low8(int value) {
    return static_cast<unsigned char>(value);
}

// A far edge at or beyond `limit`, or 0 (which wraps to 65535 below), becomes `limit`.
unsigned short clamp_far_edge(unsigned short edge, unsigned short limit) {
    const unsigned short last = static_cast<unsigned short>(edge - 1);
    return last >= limit ? limit : edge;
}

}  // namespace

// Stores the image pointer without copying the image, so the caller's image must stay alive while
// the option refers to it.
_qk_getcc_option* QKGetCCOptionCreate(_qk_image* image, _qk_rect* region, int property,
                                      int x_factor, int y_factor) {
    _qk_getcc_option* option = qk_alloc<_qk_getcc_option>();
    if (!option) return nullptr;
    option->image = image;
    if (region) {
        // A given rectangle is copied as it stands, not clipped to the image; only
        // QKGetCCOptionImageSet clamps.
        option->region = *region;
    } else if (image) {
        option->region = _qk_rect{0, 0, image->width, image->height};
    }
    option->property = property;
    option->x_factor = low8(x_factor);
    option->y_factor = low8(y_factor);
    return option;
}

void QKGetCCOptionFree(_qk_getcc_option* option) {
    qk_free(option);
}

// The setters ignore a null option rather than write through it.

void QKGetCCOptionImageSet(_qk_getcc_option* option, _qk_image* image) {
    if (!option) return;
    option->image = image;
    // Without an image both limits are 0, which forces the far edges to 0; setting a 640 wide
    // image afterwards turns that 0 into 640, the full width.
    const unsigned short width = image ? image->width : 0;
    const unsigned short height = image ? image->height : 0;
    // Only the far edges are adjusted; left and top keep their values.
    option->region.right = clamp_far_edge(option->region.right, width);
    option->region.bottom = clamp_far_edge(option->region.bottom, height);
}

void QKGetCCOptionRegionSet(_qk_getcc_option* option, _qk_rect* region) {
    // A null region leaves the stored one unchanged. A region set after the image is not clamped
    // until the image is set again.
    if (!option || !region) return;
    option->region = *region;
}

void QKGetCCOptionPropertySet(_qk_getcc_option* option, int property) {
    if (!option) return;
    option->property = property;
}

void QKGetCCOptionResolutionSet(_qk_getcc_option* option, int x_factor, int y_factor) {
    if (!option) return;
    option->x_factor = low8(x_factor);
    option->y_factor = low8(y_factor);
}

void QKGetCCOptionRemoveSmallCCSet(_qk_getcc_option* option, int small_cc_limit) {
    if (!option) return;
    option->small_cc_limit = small_cc_limit;
}
