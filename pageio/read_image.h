#ifndef QKPAGE_READ_IMAGE_H
#define QKPAGE_READ_IMAGE_H

// Reading page files: PBM, PGM and PPM (plain and raw), PNG, JPEG and TIFF (multi-page
// and CCITT-compressed bitonal pages included), recognised by their first bytes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "raster.h"

namespace qkpage {

// The default page size limit: about an A0 page at 600 dots per inch.
constexpr std::uint64_t kDefaultMaxPixels = 600'000'000;

// Limits a decoder enforces from a page's header, before it takes memory for pixels.
struct DecodeLimits {
    int max_side = kMaxSide;
    std::uint64_t max_pixels = kDefaultMaxPixels;  // per page
    int max_pages = 100000;
};

// Receives each decoded page with its index from 0; returning false stops decoding.
using PageSink = std::function<bool(Raster&& page, int index)>;

// Receives a page that cannot be decoded, with its index from 0 and the reason
// (without the page number); decoding goes on with the next page where the file allows.
using PageErrorSink = std::function<void(int index, const std::string& error)>;

// The message for a page whose sides do not fit the library.
std::string TooLargeMessage(std::uint64_t width, std::uint64_t height);

// The message for a page of more pixels than DecodeLimits::max_pixels:
// "too large (N megapixels; --max-megapixels raises the limit)", N rounded up.
std::string TooManyPixelsMessage(std::uint64_t width, std::uint64_t height);

// Whether a page of these sides is within the limits; else false with `error` set to
// the message above that fits.
bool WithinLimits(std::uint64_t width, std::uint64_t height, const DecodeLimits& limits,
                  std::string& error);

// Decodes every page of a PBM, PGM or PPM file held in memory.
bool DecodePnmPages(const std::uint8_t* data, std::size_t size, const DecodeLimits& limits,
                    const PageSink& sink, std::string* error);

// Decodes a PNG file held in memory (one page).
bool DecodePngPages(const std::uint8_t* data, std::size_t size, const DecodeLimits& limits,
                    const PageSink& sink, std::string* error);

// Decodes a JPEG file held in memory (one page).
bool DecodeJpegPages(const std::uint8_t* data, std::size_t size, const DecodeLimits& limits,
                     const PageSink& sink, std::string* error);

// Decodes every page (directory) of a TIFF file held in memory.
bool DecodeTiffPages(const std::uint8_t* data, std::size_t size, const DecodeLimits& limits,
                     const PageSink& sink, std::string* error);

// Decodes a file of any of the formats above, chosen by its signature. On failure
// `error` says what is wrong in a few words ("not an image ...", "truncated", ...); the
// pages before the failure were delivered. With `page_error`, a damaged page is handed
// to it instead, and decoding goes on: with the next directory of a TIFF file (the
// directories after a damaged one are read), and not at all after a damaged image of a
// PNM file but its first (the rest of the stream cannot be found); the result is then
// false only when the file itself cannot be read (not an image, a damaged first PNM
// image, a PNG or JPEG page, a TIFF file without a readable first directory).
bool DecodePages(const std::uint8_t* data, std::size_t size, const DecodeLimits& limits,
                 const PageSink& sink, std::string* error, const PageErrorSink& page_error = {});

// Reads the file at `path` ("-" for standard input) and decodes it as DecodePages
// does; an unreadable file gives "cannot read: <system's reason>".
bool ReadPages(const std::string& path, const DecodeLimits& limits, const PageSink& sink,
               std::string* error, const PageErrorSink& page_error = {});

}  // namespace qkpage

#endif
