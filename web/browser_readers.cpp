// The page readers that the browser build leaves to others: PNG and JPEG pages come
// decoded by the browser (qktoolbox.js takes their pixels), and TIFF is not read here. The netpbm
// reader and the choice by signature are the tool's own (pageio/read_image.cpp).

#include "read_image.h"
#include "read_internal.h"

namespace qkpage {

bool DecodePngPages(const std::uint8_t*, std::size_t, const DecodeLimits&, const PageSink&,
                    std::string* error) {
    if (error) *error = "PNG is decoded by the browser here: pass its pixels to analyzePage";
    return false;
}

bool DecodeJpegPages(const std::uint8_t*, std::size_t, const DecodeLimits&, const PageSink&,
                     std::string* error) {
    if (error) *error = "JPEG is decoded by the browser here: pass its pixels to analyzePage";
    return false;
}

bool DecodeTiffFile(const std::uint8_t*, std::size_t, const DecodeLimits&, const PageSink&,
                    std::string* error, const PageErrorSink&) {
    if (error)
        *error = "TIFF is not read in the browser: convert the page to PNG or PBM, or use qkpage";
    return false;
}

}  // namespace qkpage
