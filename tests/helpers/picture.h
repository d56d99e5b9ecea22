#ifndef QK_TESTS_PICTURE_H
#define QK_TESTS_PICTURE_H

// Small binary images drawn as text or as filled rectangles, for fixtures.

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

// A rectangle from four ints (each stored in 16 bits).
inline _qk_rect Rect(int left, int top, int right, int bottom) {
    _qk_rect r;
    QKRectAssign(&r, left, top, right, bottom);
    return r;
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
