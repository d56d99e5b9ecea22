#ifndef QK_PYTHON_PACK_H
#define QK_PYTHON_PACK_H

// Rows of one byte a pixel to rows of packed bits (most significant bit first, 1 = ink),
// several pixels an instruction and without a branch a pixel: the conversion of a page
// must cost little beside its extraction.

#include <array>
#include <cstddef>
#include <cstdint>

namespace qkpy {

// Writes (width + 7) / 8 bytes to `bits`: 1 where the byte of `bytes` is not zero. The
// bits past the width are clear.
void PackNonZero(const std::uint8_t* bytes, std::size_t width, std::uint8_t* bits);

// The same with 1 where the byte is at or below `threshold` (a grey value: 0 is black).
void PackAtOrBelow(const std::uint8_t* bytes, std::size_t width, std::uint8_t threshold,
                   std::uint8_t* bits);

// Counts of each byte value. Each of the four tables counts every fourth byte, so that
// runs of one value do not wait on one counter; the caller adds them up.
using Histograms = std::array<std::array<std::uint32_t, 256>, 4>;
void AddToHistograms(const std::uint8_t* bytes, std::size_t width, Histograms& histograms);

}  // namespace qkpy

#endif
