// Starts the library, prints its banner, and turns a small caller raster into a
// library image.

#include <cstdio>

#include "qktoolbox.h"

int main() {
    QKToolBoxInit();
    const char* version = QKToolBoxAbout();
    std::printf("QKToolBox version %s\n\n", version);

    // A 12 x 5 caller raster, one bit a pixel, two bytes a line: a small "T".
    unsigned char raster[5][2] = {
        {0xFF, 0xF0}, {0x06, 0x00}, {0x06, 0x00}, {0x06, 0x00}, {0x06, 0x00}};
    _qk_rect rect;
    QKRectAssign(&rect, 0, 0, 12, 5);
    _qk_image* image = QKImageGenerate(&rect, QK_CONVERT_BINARY, &raster[0][0], 2, 0, 300, 300);
    if (!image) {
        std::puts("out of memory");
        return 1;
    }
    unsigned short x_res = 0, y_res = 0;
    QKImageResGet(image, &x_res, &y_res);
    std::printf("image: %u x %u pixels, %u bytes a line, %u x %u dpi\n", QKImageWidthGet(image),
                QKImageHeightGet(image), QKImageLineBytesGet(image), x_res, y_res);
    for (unsigned short y = 0; y < QKImageHeightGet(image); ++y) {
        for (unsigned short x = 0; x < QKImageWidthGet(image); ++x)
            std::putchar(QKImagePixelGet(image, x, y) ? '#' : '.');
        std::putchar('\n');
    }
    QKImageFree(image);
    QKToolBoxTerm();
    return 0;
}
