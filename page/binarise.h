#ifndef QKPAGE_BINARISE_H
#define QKPAGE_BINARISE_H

// Grey and colour pages to bitmaps: Otsu's global threshold or a fixed one.

#include <array>
#include <cstdint>

#include "raster.h"

namespace qkpage {

// Colour pages are first made grey with the luma weights 0.299, 0.587, 0.114.
std::uint8_t Luma(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The threshold that maximises the variance between the pixels at or below it and those
// above it (Otsu's method); the middle of the range when several thresholds give the
// same maximum. A page of one grey value gets 127, so that it is black when darker than
// mid-grey and white otherwise.
int OtsuThreshold(const std::array<std::uint64_t, 256>& histogram);

// How a page became a bitmap.
struct Binarisation {
    const char* method = "none";  // "none" (already bitonal), "otsu" or "fixed"
    int threshold = -1;           // grey values at or below it are black; -1 for "none"
};

// Turns a grey or colour page into a bitmap in place (1 = black): grey values at or
// below the threshold become black. `fixed_threshold` of 0 to 255 is used as it is;
// -1 asks for Otsu's. A bitmap is left as it is.
Binarisation Binarise(Raster& page, int fixed_threshold);

}  // namespace qkpage

#endif
