#ifndef QK_IMAGE_INTERNAL_H
#define QK_IMAGE_INTERNAL_H

// Tables and constructors shared by the image operations and the run encoder.

#include <cstdint>
#include <cstring>

#include "qktoolbox.h"

// Bit of pixel x mod 8 within its byte: 128 >> (x mod 8); clearing uses the complement.
inline constexpr unsigned char qk_pixel_mask[8] = {128, 64, 32, 16, 8, 4, 2, 1};

// The two byte tables of binary pixel access, one entry per byte value.
struct QkByteTables {
    unsigned char leading_clear[256];  // clear pixels before the first set one; 8 for 0
    unsigned char set_count[256];      // set pixels of the byte
};

constexpr QkByteTables make_byte_tables() {
    QkByteTables tables{};
    for (int v = 0; v < 256; ++v) {
        int leading = 0;
        while (leading < 8 && !(v & (0x80 >> leading)))
            ++leading;
        int count = 0;
        for (int bit = 0; bit < 8; ++bit)
            count += (v >> bit) & 1;
        tables.leading_clear[v] = static_cast<unsigned char>(leading);
        tables.set_count[v] = static_cast<unsigned char>(count);
    }
    return tables;
}

inline constexpr QkByteTables qk_byte_tables = make_byte_tables();

// Eight bytes of a binary line as one word whose most significant bit is the leftmost
// pixel, whatever the machine's byte order.
inline std::uint64_t qk_load_be64(const unsigned char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return word;
#else
    return __builtin_bswap64(word);
#endif
}

// Set bits of a word by halves, quarters and bytes: inline, where the compiler's
// builtin becomes a library call on targets without a set-bit count instruction.
inline unsigned int qk_set_bits_portable(std::uint64_t w) {
    w = w - ((w >> 1) & 0x5555555555555555ull);
    w = (w & 0x3333333333333333ull) + ((w >> 2) & 0x3333333333333333ull);
    w = (w + (w >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<unsigned int>((w * 0x0101010101010101ull) >> 56);
}

// The width of a binary line widened to whole bytes: `span` columns, at most 65535.
// A span of 65536 (from the first byte to past column 65528) would wrap to 0 in the
// 16-bit width field; its last column lies past the widened rectangle's own columns
// (padding), so dropping it keeps every pixel. The line still holds all 8192 bytes.
inline unsigned short widened_width(int span) {
    constexpr int kWidestImage = 65535;
    return static_cast<unsigned short>(span < kWidestImage ? span : kWidestImage);
}

// Bytes a line of `width` pixels takes for a pixel type, computed in 16 bits.
unsigned short image_line_bytes(unsigned short width, unsigned char pixel_type);

// A new zero-filled image with the given geometry and `line_bytes` bytes a line, the
// line table pointing into one contiguous buffer; null (nothing kept) on failure.
_qk_image* image_create(unsigned short width, unsigned short height, unsigned char pixel_type,
                        unsigned short line_bytes, unsigned short x_resolution,
                        unsigned short y_resolution);

// Columns that the bit operations may reach in a line: the width, or fewer when the
// line's bytes cannot hold it (a colour line of more than 21845 pixels, whose byte
// count wrapped in 16 bits); columns past them count as outside the image.
inline long long image_line_columns(const _qk_image& image) {
    const long long held = 8LL * image.line_bytes;
    return image.width < held ? image.width : held;
}

#endif
