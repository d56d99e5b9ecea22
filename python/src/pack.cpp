// Packing rows of bytes into bits: sixteen pixels an instruction where SSE2 is there
// (every x86-64), and the same rule a pixel for the rest of a row and other machines.

#include "pack.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qkpy {
namespace {

// A byte with its bits in the opposite order: a movemask gives the first pixel in the
// lowest bit, a packed row holds it in the highest.
constexpr std::array<std::uint8_t, 256> kReversed = [] {
    std::array<std::uint8_t, 256> table{};
    for (int value = 0; value < 256; ++value)
        for (int bit = 0; bit < 8; ++bit)
            if (value & (1 << bit)) table[value] |= static_cast<std::uint8_t>(0x80 >> bit);
    return table;
}();

// Packs pixels from `x` to the end of the row, eight a byte, by `ink` (a comparison
// compiled without a branch).
template <typename Ink>
void pack_tail(const std::uint8_t* bytes, std::size_t x, std::size_t width, std::uint8_t* bits,
               Ink ink) {
    for (; x < width; x += 8) {
        unsigned byte = 0;
        const std::size_t count = width - x < 8 ? width - x : 8;
        for (std::size_t i = 0; i < count; ++i)
            byte |= static_cast<unsigned>(ink(bytes[x + i])) << (7 - i);
        bits[x >> 3] = static_cast<std::uint8_t>(byte);
    }
}

#if defined(__SSE2__)
void store_mask(unsigned mask, std::uint8_t* bits) {
    bits[0] = kReversed[mask & 0xFF];
    bits[1] = kReversed[(mask >> 8) & 0xFF];
}
#endif

}  // namespace

void PackNonZero(const std::uint8_t* bytes, std::size_t width, std::uint8_t* bits) {
    std::size_t x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; x + 16 <= width; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + x));
        const unsigned zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
        store_mask(~zeros, bits + (x >> 3));
    }
#endif
    pack_tail(bytes, x, width, bits, [](std::uint8_t value) { return value != 0; });
}

void PackAtOrBelow(const std::uint8_t* bytes, std::size_t width, std::uint8_t threshold,
                   std::uint8_t* bits) {
    std::size_t x = 0;
#if defined(__SSE2__)
    const __m128i limit = _mm_set1_epi8(static_cast<char>(threshold));
    for (; x + 16 <= width; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + x));
        // min(v, limit) == v exactly where v <= limit, unsigned.
        const __m128i at_or_below = _mm_cmpeq_epi8(_mm_min_epu8(v, limit), v);
        store_mask(static_cast<unsigned>(_mm_movemask_epi8(at_or_below)), bits + (x >> 3));
    }
#endif
    pack_tail(bytes, x, width, bits,
              [threshold](std::uint8_t value) { return value <= threshold; });
}

void AddToHistograms(const std::uint8_t* bytes, std::size_t width, Histograms& histograms) {
    std::size_t x = 0;
    for (; x + 4 <= width; x += 4) {
        ++histograms[0][bytes[x]];
        ++histograms[1][bytes[x + 1]];
        ++histograms[2][bytes[x + 2]];
        ++histograms[3][bytes[x + 3]];
    }
    for (; x < width; ++x)
        ++histograms[0][bytes[x]];
}

}  // namespace qkpy
