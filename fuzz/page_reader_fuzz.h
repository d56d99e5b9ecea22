#ifndef QK_FUZZ_PAGE_READER_FUZZ_H
#define QK_FUZZ_PAGE_READER_FUZZ_H

// The body of the page tool's reader targets: any bytes either fail with a reason or
// give pages whose buffers hold exactly their rows, and that binarise into bitmaps of
// the same size. Pages are kept small so that each input stays quick.

#include <cstddef>
#include <cstdint>
#include <string>

#include "binarise.h"
#include "read_image.h"

namespace page_reader_fuzz {

inline void check(bool condition) {
    if (!condition) __builtin_trap();
}

inline bool CheckPage(qkpage::Raster&& page, int) {
    check(page.width > 0 && page.height > 0 && page.width <= qkpage::kMaxSide &&
          page.height <= qkpage::kMaxSide);
    const std::size_t bytes = page.kind == qkpage::PixelKind::kBitmap ? (page.width + 7) / 8
                              : page.kind == qkpage::PixelKind::kGrey ? page.width
                                                                      : page.width * 3;
    check(page.stride == bytes && page.pixels.size() == bytes * page.height);
    qkpage::Binarise(page, -1);
    check(page.kind == qkpage::PixelKind::kBitmap &&
          page.pixels.size() == page.stride * page.height);
    return true;
}

template <typename Decode>
int Run(Decode decode, const std::uint8_t* data, std::size_t size) {
    qkpage::DecodeLimits limits;
    limits.max_pixels = 1 << 22;
    limits.max_pages = 8;
    std::string error;
    const bool decoded = decode(data, size, limits, CheckPage, &error);
    check(decoded || (!error.empty() && error.find('\n') == std::string::npos));
    // Read on past damaged pages: each is handed over once, in page order, with a reason.
    int last = -1;
    qkpage::DecodePages(data, size, limits, CheckPage, &error,
                        [&](int index, const std::string& why) {
                            check(index > last && index < limits.max_pages + 1);
                            check(!why.empty() && why.find('\n') == std::string::npos);
                            last = index;
                        });
    return 0;
}

}  // namespace page_reader_fuzz

#endif
