#ifndef QK_TESTS_PICTURE_H
#define QK_TESTS_PICTURE_H

// Small binary images drawn as text, for fixtures.

#include <string>
#include <vector>

#include "qktoolbox.h"
#include "support/handles.h"

// A binary image drawn with '#' for set pixels (any other character is clear); every
// row has the same length.
inline ImagePtr Picture(const std::vector<std::string>& rows) {
    const int width = static_cast<int>(rows.empty() ? 0 : rows[0].size());
    ImagePtr image(QKImageGenerateEmpty(static_cast<unsigned short>(width),
                                        static_cast<unsigned short>(rows.size()), QK_PIXEL_BINARY,
                                        300, 300));
    for (int y = 0; y < static_cast<int>(rows.size()); ++y)
        for (int x = 0; x < width; ++x)
            if (rows[y][x] == '#') QKImagePixelSet(image.get(), x, y, 1);
    return image;
}

#endif
