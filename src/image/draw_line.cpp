// Stripes of one binary line, and horizontal and vertical lines of an image.

#include <cstring>

#include "image/image_internal.h"

// Sets or clears pixels in packed binary lines whose leftmost pixel is the highest bit of a byte.
// ImageStripeSet changes one horizontal stretch and keeps the neighbouring pixels in shared bytes;
// it does not know where the line ends, so its caller must bound the range, as QKImageLineSet does
// before passing horizontal lines on. Vertical lines change one bit per row.
void ImageStripeSet(unsigned char* line, int start, int length, unsigned char value) {
    if (!line || start < 0 || length <= 0) return;
    unsigned char* byte = line + start / 8;
    const int begin = start % 8;
    const long long end = static_cast<long long>(begin) + length;  // from the start of `byte`
    if (end <= 7) {
        // `length` ones are moved to pixel `begin`: start 2, length 3 gives 7 << 3 = 0x38.
        const unsigned mask = (0xFFu >> (8 - length)) << (8 - length - begin);
        if (value)
            *byte |= static_cast<unsigned char>(mask);
        else
            *byte &= static_cast<unsigned char>(~mask);
        return;
    }
    // First byte from `begin` on, then whole bytes by a block fill, then the rest.
    const unsigned head = 0xFFu >> begin;
    if (value)
        *byte |= static_cast<unsigned char>(head);
    else
        *byte &= static_cast<unsigned char>(~head);
    ++byte;
    // With start 5 and length 20, `end` is 25: 3 pixels in the head, 2 whole bytes, 1 pixel in the
    // tail.
    const long long whole = (end - 8) / 8;
    std::memset(byte, value ? 0xFF : 0x00, static_cast<std::size_t>(whole));
    byte += whole;
    const int rest = static_cast<int>((end - 8) % 8);
    if (rest) {
        const unsigned tail = (0xFFu << (8 - rest)) & 0xFFu;
        if (value)
            *byte |= static_cast<unsigned char>(tail);
        else
            *byte &= static_cast<unsigned char>(~tail);
    }
}

void QKImageLineSet(_qk_image* image, int x0, int y0, int x1, int y1, unsigned char value) {
    if (!image) return;
    const long long columns = image_line_columns(*image);
    if (x0 < 0 || x0 >= columns || y0 < 0 || y0 >= image->height) return;
    // x1 and y1 are exclusive, so they may equal the limits.
    if (x1 < x0 || x1 > columns || y1 < y0 || y1 > image->height) return;
    if (y1 == y0) {
        ImageStripeSet(image->line_table[y0], x0, x1 - x0, value);
    } else if (x1 == x0) {
        const unsigned char mask = qk_pixel_mask[x0 % 8];
        const int byte = x0 / 8;
        for (int y = y0; y < y1; ++y) {
            if (value == 1)
                image->line_table[y][byte] |= mask;
            else
                image->line_table[y][byte] &= static_cast<unsigned char>(~mask);
        }
    }
    // A slanted line draws nothing.
}
