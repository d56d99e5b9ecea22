/*
 * Turns a page and its analysis into a palette PNG: both overloads paint the whole canvas in
 * memory first, then hand it with the shared palette to the writer for a path or an open stream.
 */
#include "overlay.h"

#include "page_picture.h"
#include "write_png.h"

namespace qkpage {

bool WriteOverlay(const std::string& path, const Raster& bitmap, const PageAnalysis& analysis,
                  int scale, std::string* error) {
    const PaletteCanvas canvas = PaintAnalysis(bitmap, analysis, scale);
    return WritePalettePng(path, canvas, kPicturePalette, kPictureColours, error);
}

bool WriteOverlay(std::FILE* file, const Raster& bitmap, const PageAnalysis& analysis, int scale,
                  std::string* error) {
    const PaletteCanvas canvas = PaintAnalysis(bitmap, analysis, scale);
    return WritePalettePng(file, canvas, kPicturePalette, kPictureColours, error);
}

}  // namespace qkpage
