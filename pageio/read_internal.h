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

}  // namespace qkpage

#endif
