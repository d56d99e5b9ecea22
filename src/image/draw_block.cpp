// Byte blocks between caller buffers and images: combining into and reading out.

#include <cstring>

#include "image/image_internal.h"

namespace {

// Combines `count` bytes of `data` into `bytes` by a block mode.
void combine(unsigned char* bytes, const unsigned char* data, int count, unsigned short mode) {
    switch (mode) {
        case QK_BLOCK_COPY:
            // memmove: the caller may pass bytes of the same image that overlap.
            std::memmove(bytes, data, static_cast<std::size_t>(count));
            break;
        case QK_BLOCK_XOR:
            for (int i = 0; i < count; ++i)
                bytes[i] ^= data[i];
            break;
        case QK_BLOCK_AND:
            for (int i = 0; i < count; ++i)
                bytes[i] &= data[i];
            break;
        case QK_BLOCK_OR:
            for (int i = 0; i < count; ++i)
                bytes[i] |= data[i];
            break;
        case QK_BLOCK_INVERT:
            for (int i = 0; i < count; ++i)
                bytes[i] = static_cast<unsigned char>(~bytes[i]);
            break;
        default:
            break;
    }
}

}  // namespace

void QKImageRectSet(_qk_image* image, unsigned short byte_x, unsigned short y, unsigned char* data,
                    unsigned short byte_width, unsigned short rows, unsigned short mode) {
    if (!image || mode > QK_BLOCK_INVERT || (!data && mode != QK_BLOCK_INVERT)) return;
    if (byte_x + byte_width > image->line_bytes || y + rows > image->height || rows == 0) return;
    for (int i = 0; i < rows; ++i)
        combine(image->line_table[y + i] + byte_x,
                data ? data + static_cast<std::size_t>(i) * byte_width : nullptr, byte_width, mode);
}

void QKImageRectGet(_qk_image* image, _qk_rect* rect, unsigned char* out) {
    if (!image || !rect || !out) return;
    if (rect->right > image_line_columns(*image) || rect->bottom > image->height) return;
    const int left = rect->left;
    const int right = rect->right;
    // Whole bytes from the one holding `left` to the one holding right - 1; the aligned
    // right edge is stored in 16 bits, but the byte count comes from the exact value.
    const int first_byte = left / 8;
    const int bytes = (right + 7) / 8 - first_byte;
    rect->left = static_cast<unsigned short>(left & ~7);
    rect->right = static_cast<unsigned short>((right + 7) & ~7);
    if (bytes <= 0) return;
    const unsigned char head = static_cast<unsigned char>(0xFFu >> (left % 8));
    const unsigned char tail = static_cast<unsigned char>(0xFFu << ((8 - right % 8) % 8));
    for (int r = rect->top; r < rect->bottom; ++r) {
        unsigned char* row = out + static_cast<std::size_t>(r - rect->top) * bytes;
        std::memcpy(row, image->line_table[r] + first_byte, static_cast<std::size_t>(bytes));
        row[0] &= head;
        row[bytes - 1] &= tail;
    }
}
