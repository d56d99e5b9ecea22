#ifndef QK_TESTS_PICTURES_H
#define QK_TESTS_PICTURES_H

// Small binary images for tests: drawn as rows of text, or as filled rectangles.

#include <string>
#include <vector>

#include "qktoolbox.h"
#include "support/handles.h"

// A binary image drawn with '#' for set pixels; every row has the same length.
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

// An empty image of the given size with the listed rectangles filled.
inline ImagePtr Boxes(int width, int height, const std::vector<_qk_rect>& boxes) {
    ImagePtr image(QKImageGenerateEmpty(static_cast<unsigned short>(width),
                                        static_cast<unsigned short>(height), QK_PIXEL_BINARY, 300,
                                        300));
    for (const _qk_rect& box : boxes)
        QKImageRectSet(image.get(), box, 1);
    return image;
}

#endif
