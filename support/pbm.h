#ifndef QK_SUPPORT_PBM_H
#define QK_SUPPORT_PBM_H

// Reading and writing portable bitmaps (PBM, plain P1 and raw P4) for the code around
// the library (examples, tests, benchmarks, the tool). Rows are packed most significant
// bit first, 1 = black, which is exactly the library's binary line layout.

#include <cstdint>
#include <string>
#include <vector>

struct PbmPage {
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes per row: (width + 7) / 8
    std::vector<std::uint8_t> bits;

    bool pixel(int x, int y) const { return bits[y * stride + x / 8] & (0x80 >> (x % 8)); }
};

// Reads a P1 or P4 file; returns false (with `error` set) when it cannot.
bool ReadPbm(const std::string& path, PbmPage& page, std::string* error = nullptr);

// Writes a raw P4 file; returns false when the file cannot be written.
bool WritePbm(const std::string& path, const PbmPage& page);

#endif
