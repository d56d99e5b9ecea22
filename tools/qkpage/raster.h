#ifndef QKPAGE_RASTER_H
#define QKPAGE_RASTER_H

// A decoded page as a file gave it, before binarisation.

#include <cstddef>
#include <cstdint>
#include <functional>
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
    std::string format;       // "pbm", "pgm", "ppm", "png", "tiff"
    std::string compression;  // "raw", "plain", "deflate", "ccitt-g4", "lzw", ...
    int bits_per_sample = 8;
    int samples_per_pixel = 1;
};

// Limits a decoder enforces before it takes memory for pixels.
struct DecodeLimits {
    int max_side = kMaxSide;
    std::uint64_t max_pixels = std::uint64_t{1} << 32;  // per page
    int max_pages = 100000;
};

// Receives each decoded page with its index from 0; returning false stops decoding.
using PageSink = std::function<bool(Raster&& page, int index)>;

// The message for a page whose sides do not fit the library.
std::string TooLargeMessage(std::uint64_t width, std::uint64_t height);

}  // namespace qkpage

#endif
