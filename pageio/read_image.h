#ifndef QKPAGE_READ_IMAGE_H
#define QKPAGE_READ_IMAGE_H

// Reading page files: PBM, PGM and PPM (plain and raw), PNG and TIFF (multi-page and
// CCITT-compressed bitonal pages included), recognised by their first bytes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "raster.h"

namespace qkpage {

// Limits a decoder enforces before it takes memory for pixels.
struct DecodeLimits {
    int max_side = kMaxSide;
    std::uint64_t max_pixels = std::uint64_t{1} << 32;  // per page
    int max_pages = 100000;
};

// Receives each decoded page with its index from 0; returning false stops decoding.
using PageSink = std::function<bool(Raster&& page, int index)>;

// The message for a page whose sides do not fit the library.
std::string TooLargeMessage(std::uint64_t width, std::uint64_t height);

// Decodes every page of a PBM, PGM or PPM file held in memory.
bool DecodePnmPages(const std::uint8_t* data, std::size_t size, const DecodeLimits& limits,
                    const PageSink& sink, std::string* error);

// Decodes a PNG file held in memory (one page).
bool DecodePngPages(const std::uint8_t* data, std::size_t size, const DecodeLimits& limits,
                    const PageSink& sink, std::string* error);

// Decodes every page (directory) of a TIFF file held in memory.
bool DecodeTiffPages(const std::uint8_t* data, std::size_t size, const DecodeLimits& limits,
                     const PageSink& sink, std::string* error);

// Decodes a file of any of the formats above, chosen by its signature. On failure
// `error` says what is wrong in a few words ("not an image ...", "truncated", ...); the
// pages before the failure were delivered.
bool DecodePages(const std::uint8_t* data, std::size_t size, const DecodeLimits& limits,
                 const PageSink& sink, std::string* error);

// Reads the file at `path` and decodes it as DecodePages does; an unreadable file gives
// "cannot read: <reason>".
bool ReadPages(const std::string& path, const DecodeLimits& limits, const PageSink& sink,
               std::string* error);

}  // namespace qkpage

#endif
