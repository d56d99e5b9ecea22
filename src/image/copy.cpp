// Pasting a rectangle of one binary image into another at any bit offset (an OR).

#include <cstdint>
#include <cstring>

#include "frame/frame_internal.h"
#include "image/image_internal.h"

namespace {

// Zero bytes kept before the copied source bytes in the scratch row, so that a target
// byte starting up to 7 pixels left of the source rectangle reads clear pixels.
constexpr long long kLeadingPad = 8;
// Zero bytes kept after them, so that 64-bit reads past the last byte stay inside.
constexpr long long kTrailingPad = 16;

void or_be64(unsigned char* bytes, std::uint64_t word) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    std::uint64_t old;
    std::memcpy(&old, bytes, sizeof old);
    old |= word;
    std::memcpy(bytes, &old, sizeof old);
}

long long min_ll(long long a, long long b) {
    return a < b ? a : b;
}

}  // namespace

void QKImageQKImageSet(_qk_image* target, int x, int y, _qk_image* source, _qk_rect* rect) {
    if (!target || !source) return;
    long long left = rect ? rect->left : 0;
    long long top = rect ? rect->top : 0;
    long long right = rect ? rect->right : image_line_columns(*source);
    long long bottom = rect ? rect->bottom : source->height;

    // Clip so that nothing outside either image is read or written; what remains lands
    // where it would have landed without clipping.
    right = min_ll(right, image_line_columns(*source));
    bottom = min_ll(bottom, source->height);
    long long tx = x;
    long long ty = y;
    if (tx < 0) {
        left -= tx;
        tx = 0;
    }
    if (ty < 0) {
        top -= ty;
        ty = 0;
    }
    const long long width = min_ll(right - left, image_line_columns(*target) - tx);
    const long long height = min_ll(bottom - top, target->height - ty);
    if (width <= 0 || height <= 0) return;

    const long long source_byte = left / 8;
    const long long source_bytes = (left + width + 7) / 8 - source_byte;
    const long long target_byte = tx / 8;
    const long long target_bytes = (tx + width + 7) / 8 - target_byte;
    QkScratch<unsigned char> scratch(
        static_cast<std::size_t>(kLeadingPad + source_bytes + kTrailingPad));
    if (!scratch.ok()) return;
    unsigned char* row = scratch.get();

    // Target byte i starts at scratch bit 8 * kLeadingPad + shift + 8 * i.
    const int shift = static_cast<int>(left % 8 - tx % 8);
    const int bit = shift & 7;
    const long long first_read = kLeadingPad + (shift < 0 ? -1 : 0);
    // Edge masks, as bit counts from the top of the first and last target byte.
    const int skip_head = static_cast<int>(tx % 8);
    const int keep_tail = static_cast<int>(8 - (8 - (tx + width) % 8) % 8);

    for (long long i = 0; i < height; ++i) {
        std::memcpy(row + kLeadingPad, source->line_table[top + i] + source_byte,
                    static_cast<std::size_t>(source_bytes));
        unsigned char* out = target->line_table[ty + i] + target_byte;
        for (long long j = 0; j < target_bytes; j += 8) {
            const unsigned char* in = row + first_read + j;
            std::uint64_t word = qk_load_be64(in) << bit;
            if (bit) word |= static_cast<std::uint64_t>(in[8]) >> (8 - bit);
            if (j == 0) word &= ~std::uint64_t{0} >> skip_head;
            const long long kept_bits = (target_bytes - 1 - j) * 8 + keep_tail;
            if (kept_bits < 64) word &= ~(~std::uint64_t{0} >> kept_bits);
            if (j + 8 <= target_bytes) {
                or_be64(out + j, word);
            } else {
                for (long long b = 0; j + b < target_bytes; ++b)
                    out[j + b] |= static_cast<unsigned char>(word >> (56 - 8 * b));
            }
        }
    }
}
