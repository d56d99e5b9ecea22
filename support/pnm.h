#ifndef QK_SUPPORT_PNM_H
#define QK_SUPPORT_PNM_H

// Decoding the portable anymap formats from memory: PBM, PGM and PPM, plain (P1, P2, P3)
// and raw (P4, P5, P6), several images one after another in one file included. The
// header is checked against the bytes that follow before any pixel memory is taken, so
// a short or lying file costs no more memory than its own size.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct PnmImage {
    int width = 0;
    int height = 0;
    // 0 for a bitmap (rows packed most significant bit first, (width + 7) / 8 bytes,
    // 1 = black), 1 for grey, 3 for colour (red, green, blue) with one byte a sample.
    int channels = 0;
    int maxval = 1;  // as in the file; samples are scaled to 0..255
    bool plain = false;
    std::vector<std::uint8_t> samples;
};

// Called with each decoded image and its index from 0; returning false stops decoding.
using PnmSink = std::function<bool(PnmImage&& image, int index)>;

// Decodes every image of `data`. Images wider or taller than `max_side` are refused
// before their pixels are read. Returns false with `error` set ("truncated", "bad
// header", ...) when an image cannot be decoded; the images before it were delivered.
bool DecodePnm(const std::uint8_t* data, std::size_t size, int max_side, const PnmSink& sink,
               std::string* error);

#endif
