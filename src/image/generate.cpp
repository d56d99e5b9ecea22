// Images from caller rasters: copy with format conversion and inversion.

#include <cstddef>
#include <cstring>

#include "image/image_internal.h"

namespace {

// Grey values that stand for binary pixels when a binary source becomes grey.
constexpr unsigned char kGreyForSet = 0;
constexpr unsigned char kGreyForClear = 255;

// Luma weights, in thousandths, for the three bytes of a colour pixel in the order
// the caller gave them.
constexpr unsigned int kLumaWeight0 = 299;
constexpr unsigned int kLumaWeight1 = 587;
constexpr unsigned int kLumaWeight2 = 114;
constexpr unsigned int kLumaScale = 1000;

// Mask that clears the k low bits of the last byte of an inverted binary line.
constexpr unsigned char kKeepHighBits[8] = {255, 254, 252, 248, 240, 224, 192, 128};

// What a conversion code makes of the source rectangle.
struct Layout {
    unsigned char pixel_type;
    unsigned short width;
    unsigned short line_bytes;
    std::size_t byte_offset;  // where the rectangle's left edge lies in a source line
};

int round_down_to_byte(int column) {
    return column & ~7;
}
int round_up_to_byte(int column) {
    return (column + 7) & ~7;
}

Layout layout_for(const _qk_rect& rect, unsigned char conversion) {
    const unsigned short w = static_cast<unsigned short>(rect.right - rect.left);
    switch (conversion) {
        case QK_CONVERT_BINARY: {
            int span = round_up_to_byte(rect.right) - round_down_to_byte(rect.left);
            return {QK_PIXEL_BINARY, widened_width(span), static_cast<unsigned short>(span / 8),
                    rect.left / 8u};
        }
        case QK_CONVERT_COLOUR:
            return {QK_PIXEL_COLOUR, w, static_cast<unsigned short>(3 * w), 3u * rect.left};
        case QK_CONVERT_BINARY_TO_GREY:
            return {QK_PIXEL_GREY, w, w, rect.left / 8u};
        case QK_CONVERT_COLOUR_TO_GREY:
            return {QK_PIXEL_GREY, w, w, 3u * rect.left};
        case QK_CONVERT_GREY_TO_BINARY:
            return {QK_PIXEL_BINARY, w, static_cast<unsigned short>((w + 7) / 8), rect.left};
        default:  // grey and every unassigned code copy bytes as grey
            return {QK_PIXEL_GREY, w, w, rect.left};
    }
}

// Packs grey bytes into binary pixels: a byte other than 0 is a set pixel.
void pack_grey(const unsigned char* source, unsigned short width, unsigned char* line) {
    unsigned int x = 0;
    for (; x + 8 <= width; x += 8) {
        unsigned char byte = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (source[x + bit]) byte |= qk_pixel_mask[bit];
        line[x / 8] = byte;
    }
    for (; x < width; ++x)
        if (source[x]) line[x / 8] |= qk_pixel_mask[x % 8];
}

// Spreads binary pixels, starting `first_bit` bits into `source`, into grey bytes.
void spread_binary(const unsigned char* source, unsigned int first_bit, unsigned short width,
                   unsigned char* line) {
    for (unsigned int x = 0; x < width; ++x) {
        unsigned int bit = first_bit + x;
        bool set = source[bit / 8] & qk_pixel_mask[bit % 8];
        line[x] = set ? kGreyForSet : kGreyForClear;
    }
}

void colour_to_grey(const unsigned char* source, unsigned short width, unsigned char* line) {
    for (unsigned int x = 0; x < width; ++x, source += 3) {
        unsigned int luma = kLumaWeight0 * source[0] + kLumaWeight1 * source[1] +
                            kLumaWeight2 * source[2] + kLumaScale / 2;
        line[x] = static_cast<unsigned char>(luma / kLumaScale);
    }
}

const unsigned char* source_line(unsigned char* data, unsigned short stride, unsigned int row,
                                 std::size_t byte_offset) {
    if (stride == 0) return reinterpret_cast<unsigned char**>(data)[row] + byte_offset;
    return data + static_cast<std::size_t>(row) * stride + byte_offset;
}

}  // namespace

_qk_image* QKImageGenerate(_qk_rect* rect, unsigned char conversion, unsigned char* data,
                           unsigned short stride, unsigned char invert, unsigned short x_resolution,
                           unsigned short y_resolution) {
    // An inverted rectangle would wrap to a huge width; rows need a raster to read.
    if (!rect || rect->right < rect->left || rect->bottom < rect->top) return nullptr;
    if (!data && rect->bottom != rect->top) return nullptr;
    const Layout layout = layout_for(*rect, conversion);
    const unsigned short height = static_cast<unsigned short>(rect->bottom - rect->top);
    _qk_image* image = image_create(layout.width, height, layout.pixel_type, layout.line_bytes,
                                    x_resolution, y_resolution);
    if (!image) return nullptr;

    const bool binary_result =
        conversion == QK_CONVERT_BINARY || conversion == QK_CONVERT_GREY_TO_BINARY;
    const int pad_bits = round_up_to_byte(rect->right) - rect->right;
    const unsigned short width = static_cast<unsigned short>(rect->right - rect->left);
    for (unsigned int i = 0; i < height; ++i) {
        unsigned char* line = image->line_table[i];
        const unsigned char* source = source_line(data, stride, rect->top + i, layout.byte_offset);
        switch (conversion) {
            case QK_CONVERT_GREY_TO_BINARY:
                pack_grey(source, width, line);
                break;
            case QK_CONVERT_BINARY_TO_GREY:
                spread_binary(source, rect->left % 8u, width, line);
                break;
            case QK_CONVERT_COLOUR_TO_GREY:
                colour_to_grey(source, width, line);
                break;
            default:
                if (layout.line_bytes) std::memcpy(line, source, layout.line_bytes);
                break;
        }
        if (invert && layout.line_bytes) {
            for (unsigned int k = 0; k < layout.line_bytes; ++k)
                line[k] = static_cast<unsigned char>(~line[k]);
            if (binary_result) line[layout.line_bytes - 1] &= kKeepHighBits[pad_bits];
        }
    }
    return image;
}
