// A program built against the installed library only.

#include <qktoolbox.h>

#include <cstdio>
#include <cstring>

// Each step has its own exit code: 1 for a failed start, 2 for a wrong image, 3 for an unexpected
// version.
int main() {
    if (!QKToolBoxInit()) return 1;
    // With one byte per row, column 0 is set in row 0 and clear in row 1.
    unsigned char raster[2] = {0xF0, 0x0F};
    _qk_rect rect;
    QKRectAssign(&rect, 0, 0, 8, 2);
    _qk_image* image = QKImageGenerate(&rect, QK_CONVERT_BINARY, raster, 1, 0, 300, 300);
    if (!image || QKImagePixelGet(image, 0, 0) != 1 || QKImagePixelGet(image, 0, 1) != 0) return 2;
    QKImageFree(image);
    const char* version = QKToolBoxAbout();
    QKToolBoxTerm();
    std::printf("consumer ok %s\n", version);
    return std::strcmp(version, "4.0.20091120") == 0 ? 0 : 3;
}
