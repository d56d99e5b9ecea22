/*
 * Fills the library's image record with pointers into the page's own pixels, so a write through
 * the record would change the page.
 */
#include "bitmap_view.h"

#include <algorithm>

namespace qkpage {

BitmapView::BitmapView(const Raster& bitmap) : rows_(bitmap.height) {
    // A page 10 pixels wide has 2 line bytes and is recorded 16 wide.
    const int line_bytes = (bitmap.width + 7) / 8;
    auto* pixels = const_cast<unsigned char*>(bitmap.pixels.data());
    for (int y = 0; y < bitmap.height; ++y)
        rows_[y] = pixels + static_cast<std::size_t>(y) * bitmap.stride;
    // A span of 65536 columns is recorded 65535 wide, as QKImageGenerate records it.
    record_.width = static_cast<unsigned short>(std::min(8 * line_bytes, 65535));
    record_.height = static_cast<unsigned short>(bitmap.height);
    record_.pixel_type = 0;
    record_.line_bytes = static_cast<unsigned short>(line_bytes);
    record_.x_resolution = static_cast<unsigned short>(bitmap.x_resolution);
    record_.y_resolution = static_cast<unsigned short>(bitmap.y_resolution);
    // Points into this object's own vector, which must not be resized afterwards.
    record_.line_table = rows_.data();
    record_.buffer = pixels;
}

}  // namespace qkpage
