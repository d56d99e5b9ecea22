#ifndef QKPAGE_READ_INTERNAL_H
#define QKPAGE_READ_INTERNAL_H

// The decoders of the formats of several pages with damaged pages handed to a sink, as
// DecodePages describes; the public per-format functions stop at the first one.

#include "read_image.h"

namespace qkpage {

bool DecodePnmFile(const std::uint8_t* data, std::size_t size, const DecodeLimits& limits,
                   const PageSink& sink, std::string* error, const PageErrorSink& page_error);

bool DecodeTiffFile(const std::uint8_t* data, std::size_t size, const DecodeLimits& limits,
                    const PageSink& sink, std::string* error, const PageErrorSink& page_error);

// The orientation tag (1 to 8) of an Exif block, the payload of a JPEG APP1 marker that
// starts with "Exif\0\0"; 1 (as stored) when there is none or it cannot be read.
int ExifOrientation(const std::uint8_t* data, std::size_t size);

// Turns a grey or colour page as an Exif orientation tag of 2 to 8 says, so that it
// stands as it is meant to be seen (sides and resolutions exchanged for 5 to 8); other
// values and bitmaps are left alone.
void ApplyOrientation(Raster& page, int orientation);

}  // namespace qkpage

#endif
