#ifndef QK_TESTS_PICTURE_H
#define QK_TESTS_PICTURE_H

// Small binary images drawn as text or as filled rectangles, and rectangles, for fixtures.

#include <string>
#include <vector>

#include "handles.h"
#include "qktoolbox.h"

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

// A rectangle from four ints, each kept to its low 16 bits. It calls no library function,
// so that the tests of the rectangle functions can use it too.
inline _qk_rect Rect(int left, int top, int right, int bottom) {
    return _qk_rect{static_cast<unsigned short>(left), static_cast<unsigned short>(top),
                    static_cast<unsigned short>(right), static_cast<unsigned short>(bottom)};
}

// An empty image of the given size with the listed rectangles filled (the parts of
// them outside the image left out).
inline ImagePtr Boxes(int width, int height, const std::vector<_qk_rect>& boxes) {
    ImagePtr image(QKImageGenerateEmpty(static_cast<unsigned short>(width),
                                        static_cast<unsigned short>(height), QK_PIXEL_BINARY, 300,
                                        300));
    for (const _qk_rect& box : boxes)
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                QKImagePixelSet(image.get(), x, y, 1);
    return image;
}

#endif
