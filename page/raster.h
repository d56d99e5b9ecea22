#ifndef QKPAGE_RASTER_H
#define QKPAGE_RASTER_H

// A decoded page as a file gave it, before binarisation: what the page analysis takes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qkpage {

// Sides above this do not fit the library's 16-bit coordinates.
constexpr int kMaxSide = 65535;

enum class PixelKind {
    kBitmap,  // packed rows, most significant bit first, 1 = black
    kGrey,    // one byte a pixel, 0 = black
    kColour,  // three bytes a pixel: red, green, blue
};

struct Raster {
    PixelKind kind = PixelKind::kBitmap;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;  // bytes between row starts
    std::vector<std::uint8_t> pixels;
    int x_resolution = 0;  // dots per inch; 0 when the file does not say
    int y_resolution = 0;
    std::string format;       // "pbm", "pgm", "ppm", "png", "jpeg", "tiff"
    std::string compression;  // "raw", "plain", "deflate", "ccitt-g4", "lzw", ...
    int bits_per_sample = 8;
    int samples_per_pixel = 1;
};

}  // namespace qkpage

#endif
