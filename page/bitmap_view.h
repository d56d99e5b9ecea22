#ifndef QKPAGE_BITMAP_VIEW_H
#define QKPAGE_BITMAP_VIEW_H

// A bitmap page as the library's image record, without copying its pixels. Internal to
// the page analysis.

#include <vector>

#include "qktoolbox.h"
#include "raster.h"

namespace qkpage {

// The library's image of a bitmap as QKImageGenerate with QK_CONVERT_BINARY makes it (its
// width rounded up to whole bytes, a line table into the rows), over the bitmap's own
// rows: the library only reads an image it analyses, so the copy would cost a page's
// worth of memory and time for nothing. The bitmap must outlive the view, and the record
// is never given to QKImageFree.
class BitmapView {
  public:
    explicit BitmapView(const Raster& bitmap);
    BitmapView(const BitmapView&) = delete;
    BitmapView& operator=(const BitmapView&) = delete;

    _qk_image* image() { return &record_; }

  private:
    _qk_image record_{};
    std::vector<unsigned char*> rows_;
};

}  // namespace qkpage

#endif
