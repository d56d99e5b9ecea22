// Cutting columns off both sides of a binary image, in place.

#include <cstring>

#include "image/image_internal.h"

void QKImageLeftRightCut(_qk_image* image, unsigned short left_cut, unsigned short right_cut) {
    if (!image || left_cut + right_cut >= image->width) return;
    const int line_bytes = image->line_bytes;
    // Bits dropped at the end of a line (the padding after the last pixel included),
    // the bytes that still hold kept pixels, and the dropped bits of the last of them.
    const int dropped = right_cut + 8 * line_bytes - image->width;
    if (dropped < 0) return;  // a record whose lines cannot hold its width
    const int kept_bytes = line_bytes - dropped / 8;
    const unsigned char last_mask = static_cast<unsigned char>(0xFFu << (dropped % 8));
    const int byte_shift = left_cut / 8;
    const int bit_shift = left_cut % 8;
    for (int y = 0; y < image->height; ++y) {
        unsigned char* line = image->line_table[y];
        line[kept_bytes - 1] &= last_mask;
        if (byte_shift < kept_bytes) {
            const int out_bytes = kept_bytes - byte_shift;
            for (int j = 0; j < out_bytes; ++j) {
                const unsigned next =
                    byte_shift + j + 1 < kept_bytes ? line[byte_shift + j + 1] : 0;
                line[j] = static_cast<unsigned char>((line[byte_shift + j] << bit_shift) |
                                                     (next >> (8 - bit_shift)));
            }
            std::memset(line + out_bytes, 0, static_cast<std::size_t>(line_bytes - out_bytes));
        } else {
            std::memset(line, 0, static_cast<std::size_t>(line_bytes));
        }
    }
    image->width = static_cast<unsigned short>(image->width - left_cut - right_cut);
}
