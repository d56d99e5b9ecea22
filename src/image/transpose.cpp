// Transposed binary images from caller line tables.

#include "image/image_internal.h"

_qk_image* QKImageGenerateTrans(_qk_rect* rect, unsigned char conversion, unsigned char* data,
                                unsigned short, unsigned char, unsigned short x_resolution,
                                unsigned short y_resolution) {
    // Only binary pixels have a defined transposition.
    if (conversion != QK_CONVERT_BINARY) return nullptr;
    if (!rect || rect->right < rect->left || rect->bottom < rect->top) return nullptr;
    if (!data && rect->bottom != rect->top) return nullptr;
    const unsigned int w = static_cast<unsigned short>(rect->right - rect->left);
    const unsigned int h = static_cast<unsigned short>(rect->bottom - rect->top);
    // Result lines span whole source bytes vertically.
    const int span = ((rect->bottom + 7) & ~7) - (rect->top & ~7);
    _qk_image* image =
        image_create(widened_width(span), static_cast<unsigned short>(w), QK_PIXEL_BINARY,
                     static_cast<unsigned short>(span / 8), y_resolution, x_resolution);
    if (!image) return nullptr;

    unsigned char** rows = reinterpret_cast<unsigned char**>(data);
    for (unsigned int j = 0; j < h; ++j) {
        const unsigned char* row = rows[j];
        const unsigned char result_mask = qk_pixel_mask[j % 8];
        const unsigned int result_byte = j / 8;
        // Visit only the set pixels of the row: most of a page is white.
        for (unsigned int byte_index = 0; byte_index * 8 < w; ++byte_index) {
            unsigned char byte = row[byte_index];
            while (byte) {
                unsigned int bit = qk_byte_tables.leading_clear[byte];
                byte &= static_cast<unsigned char>(~qk_pixel_mask[bit]);
                unsigned int i = byte_index * 8 + bit;
                if (i >= w) break;
                image->line_table[i][result_byte] |= result_mask;
            }
        }
    }
    return image;
}
