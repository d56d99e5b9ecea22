#ifndef QK_SUPPORT_RANDOM_IMAGE_H
#define QK_SUPPORT_RANDOM_IMAGE_H

// Random binary images for tests that compare the library with a plain rule.

#include <random>

#include "handles.h"
#include "qktoolbox.h"

// What the bits after the last pixel of each line hold: code that reads them by
// mistake shows up when they are not clear.
enum class Padding {
    kClear,       // all clear, as in a new image
    kSet,         // all set
    kRandom,      // random, half set
    kLikePixels,  // set with the pixels' density
};

// A width x height binary image whose pixels are set with probability `density`.
inline ImagePtr RandomBinaryImage(std::mt19937& rng, int width, int height, double density,
                                  Padding padding = Padding::kClear) {
    ImagePtr image(QKImageGenerateEmpty(static_cast<unsigned short>(width),
                                        static_cast<unsigned short>(height), QK_PIXEL_BINARY, 300,
                                        300));
    std::bernoulli_distribution pixel(density), half(0.5);
    const int bits = image->line_bytes * 8;
    for (int y = 0; y < height; ++y) {
        unsigned char* row = image->line_table[y];
        for (int x = 0; x < bits; ++x) {
            bool set = false;
            if (x < width || padding == Padding::kLikePixels)
                set = pixel(rng);
            else if (padding == Padding::kSet)
                set = true;
            else if (padding == Padding::kRandom)
                set = half(rng);
            if (set) row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        }
    }
    return image;
}

#endif
