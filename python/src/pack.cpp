// Packing rows of bytes into bits: 64 pixels a step through SSE2 (every x86-64) or AVX2
// where the processor has it, the end of a row through the same step from a padded copy;
// the same rule a pixel on other machines.

#include "pack.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QK_PACK_AVX2 1
#endif

namespace qkpy {
namespace {

// Pixels a step of the wide kernels: one 64-bit word of bits.
constexpr std::size_t kBlock = 64;

enum class Rule { kNonZero, kAtOrBelow };

bool is_ink(std::uint8_t value, Rule rule, std::uint8_t threshold) {
    return rule == Rule::kNonZero ? value != 0 : value <= threshold;
}

// Packs pixels from `x` to `width` one at a time (a comparison compiled without a branch).
void pack_each(const std::uint8_t* bytes, std::size_t x, std::size_t width, std::uint8_t* bits,
               Rule rule, std::uint8_t threshold) {
    for (; x < width; x += 8) {
        unsigned byte = 0;
        const std::size_t count = width - x < 8 ? width - x : 8;
        for (std::size_t i = 0; i < count; ++i)
            byte |= static_cast<unsigned>(is_ink(bytes[x + i], rule, threshold)) << (7 - i);
        bits[x >> 3] = static_cast<std::uint8_t>(byte);
    }
}

#if defined(__SSE2__)
// Reverses the bits of each byte of a word (three swaps: halves, pairs, neighbours). A
// movemask gives the first pixel in the lowest bit, and x86 stores the lowest byte first;
// rows want the first pixel in the highest bit of their first byte.
std::uint64_t reverse_bits_of_bytes(std::uint64_t word) {
    word = ((word >> 4) & 0x0F0F0F0F0F0F0F0FULL) | ((word & 0x0F0F0F0F0F0F0F0FULL) << 4);
    word = ((word >> 2) & 0x3333333333333333ULL) | ((word & 0x3333333333333333ULL) << 2);
    return ((word >> 1) & 0x5555555555555555ULL) | ((word & 0x5555555555555555ULL) << 1);
}

std::size_t pack_blocks_sse2(const std::uint8_t* bytes, std::size_t width, std::uint8_t* bits,
                             Rule rule, std::uint8_t threshold) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i limit = _mm_set1_epi8(static_cast<char>(threshold));
    std::size_t x = 0;
    for (; x + kBlock <= width; x += kBlock) {
        std::uint64_t mask = 0;
        for (int part = 0; part < 4; ++part) {
            const __m128i v =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + x + 16 * part));
            // min(v, limit) == v exactly where v <= limit, unsigned.
            const __m128i lanes = rule == Rule::kAtOrBelow
                                      ? _mm_cmpeq_epi8(_mm_min_epu8(v, limit), v)
                                      : _mm_cmpeq_epi8(v, zero);
            mask |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(lanes)))
                    << (16 * part);
        }
        if (rule == Rule::kNonZero) mask = ~mask;
        mask = reverse_bits_of_bytes(mask);
        std::memcpy(bits + (x >> 3), &mask, sizeof mask);
    }
    return x;
}
#endif

#if defined(QK_PACK_AVX2)
// The same, 32 bytes an instruction, on processors with AVX2 (chosen when the module
// runs, so that it still loads on those without). Each group of eight lanes is reversed
// before the movemask, which then gives the bits in the rows' order.
__attribute__((target("avx2"))) std::size_t pack_blocks_avx2(const std::uint8_t* bytes,
                                                             std::size_t width, std::uint8_t* bits,
                                                             Rule rule, std::uint8_t threshold) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i limit = _mm256_set1_epi8(static_cast<char>(threshold));
    const __m256i reverse_eights =
        _mm256_set_epi8(8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13,
                        14, 15, 0, 1, 2, 3, 4, 5, 6, 7);
    std::size_t x = 0;
    for (; x + kBlock <= width; x += kBlock) {
        for (std::size_t half = 0; half < kBlock; half += 32) {
            const __m256i v = _mm256_shuffle_epi8(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + x + half)),
                reverse_eights);
            const __m256i lanes = rule == Rule::kAtOrBelow
                                      ? _mm256_cmpeq_epi8(_mm256_min_epu8(v, limit), v)
                                      : _mm256_cmpeq_epi8(v, zero);
            std::uint32_t mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(lanes));
            if (rule == Rule::kNonZero) mask = ~mask;
            std::memcpy(bits + ((x + half) >> 3), &mask, sizeof mask);
        }
    }
    return x;
}

// QKTOOLBOX_NO_AVX2 set to anything chooses the SSE2 kernel, so that it can be checked
// (and compared) on a processor with AVX2 too.
bool has_avx2() {
    static const bool available =
        __builtin_cpu_supports("avx2") && !std::getenv("QKTOOLBOX_NO_AVX2");
    return available;
}
#endif

// Packs the whole blocks of a row; returns the pixels packed (0 without a wide kernel).
std::size_t pack_blocks(const std::uint8_t* bytes, std::size_t width, std::uint8_t* bits, Rule rule,
                        std::uint8_t threshold) {
#if defined(QK_PACK_AVX2)
    if (has_avx2()) return pack_blocks_avx2(bytes, width, bits, rule, threshold);
#endif
#if defined(__SSE2__)
    return pack_blocks_sse2(bytes, width, bits, rule, threshold);
#else
    return 0;
#endif
}

void pack(const std::uint8_t* bytes, std::size_t width, std::uint8_t* bits, Rule rule,
          std::uint8_t threshold) {
    std::size_t x = pack_blocks(bytes, width, bits, rule, threshold);
    if (x == 0 && width >= kBlock) return pack_each(bytes, 0, width, bits, rule, threshold);
    const std::size_t rest = width - x;
    if (rest == 0) return;
    // The end of the row through one more step, from a copy padded to a whole block;
    // the padding's bits are cleared afterwards.
    std::uint8_t block[kBlock] = {};
    std::uint8_t packed[kBlock / 8];
    std::memcpy(block, bytes + x, rest);
    if (pack_blocks(block, kBlock, packed, rule, threshold) == 0)
        return pack_each(bytes, x, width, bits, rule, threshold);
    std::memcpy(bits + (x >> 3), packed, (rest + 7) / 8);
    if (rest % 8) bits[(width - 1) >> 3] &= static_cast<std::uint8_t>(0xFF << (8 - rest % 8));
}

}  // namespace

void PackNonZero(const std::uint8_t* bytes, std::size_t width, std::uint8_t* bits) {
    pack(bytes, width, bits, Rule::kNonZero, 0);
}

void PackAtOrBelow(const std::uint8_t* bytes, std::size_t width, std::uint8_t threshold,
                   std::uint8_t* bits) {
    pack(bytes, width, bits, Rule::kAtOrBelow, threshold);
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
