// Pixel, byte and whole-image access.

#include <cstring>

#include "image/image_internal.h"

namespace {

// A colour line's byte count wraps in 16 bits past 21845 pixels, leaving it shorter
// than the pixel's byte x / 8: such a pixel is out of range like one past the width.
bool pixel_byte_in_line(const _qk_image& image, unsigned int x) {
    return x / 8 < image.line_bytes;
}

}  // namespace

void QKImagePixelSet(_qk_image* image, int x, int y, unsigned char value) {
    if (!image || x < 0 || y < 0 || x >= image->width || y >= image->height) return;
    if (!pixel_byte_in_line(*image, static_cast<unsigned int>(x))) return;
    // Eight pixels share a byte: x = 13 is in byte 1, under mask entry 5.
    unsigned char& byte = image->line_table[y][x / 8];
    // Only the value 1 sets the pixel; any other value, 2 included, clears it.
    if (value == 1)
        byte |= qk_pixel_mask[x % 8];
    else
        byte &= static_cast<unsigned char>(~qk_pixel_mask[x % 8]);
}

unsigned char QKImagePixelGet(_qk_image* image, unsigned short x, unsigned short y) {
    if (!image || x >= image->width || y >= image->height) return 0;
    if (!pixel_byte_in_line(*image, x)) return 0;
    return (image->line_table[y][x / 8] & qk_pixel_mask[x % 8]) ? 1 : 0;
}

unsigned char QKImageByteGet(_qk_image* image, unsigned short byte_index, unsigned short line) {
    unsigned char* address = QKImageByteAddressGet(image, byte_index, line);
    // A result of 0 can mean a clear byte, a null image or a position out of range; the address
    // form tells these apart by returning null.
    return address ? *address : 0;
}

unsigned char* QKImageByteAddressGet(_qk_image* image, unsigned short byte_index,
                                     unsigned short line) {
    if (!image || line >= image->height || byte_index >= image->line_bytes) return nullptr;
    return image->line_table[line] + byte_index;
}

void QKImageSet(_qk_image* image, unsigned char value) {
    if (!image) return;
    // Rows are reached through the line table, so they need not be contiguous. The value fills
    // whole bytes, not single pixels: 1 sets one bit in every eight, and 0xFF sets them all.
    for (unsigned int y = 0; y < image->height; ++y)
        std::memset(image->line_table[y], value, image->line_bytes);
}

// The byte's value is the index into a lookup table, so nothing is counted here. An unknown
// property returns the byte unchanged, and a null pointer gives 0.
unsigned char ImageBytePropertyGet(unsigned char* byte, unsigned char property) {
    if (!byte) return 0;
    switch (property) {
        case QK_BYTE_LEADING_CLEAR:
            return qk_byte_tables.leading_clear[*byte];
        case QK_BYTE_SET_COUNT:
            return qk_byte_tables.set_count[*byte];
        default:
            return *byte;
    }
}
