#include "read_image.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "pnm.h"

namespace qkpage {

std::string TooLargeMessage(std::uint64_t width, std::uint64_t height) {
    return "too large for 16-bit coordinates (" + std::to_string(width) + " x " +
           std::to_string(height) + " pixels), at most " + std::to_string(kMaxSide) + " a side";
}

bool DecodePnmPages(const std::uint8_t* data, std::size_t size, const DecodeLimits& limits,
                    const PageSink& sink, std::string* error) {
    return DecodePnm(
        data, size, limits.max_side,
        [&](PnmImage&& image, int index) {
            if (index >= limits.max_pages) return false;
            Raster page;
            page.kind = image.channels == 0   ? PixelKind::kBitmap
                        : image.channels == 1 ? PixelKind::kGrey
                                              : PixelKind::kColour;
            page.width = image.width;
            page.height = image.height;
            page.stride = image.channels == 0
                              ? (image.width + 7) / 8
                              : static_cast<std::size_t>(image.width) * image.channels;
            page.pixels = std::move(image.samples);
            page.format = image.channels == 0 ? "pbm" : image.channels == 1 ? "pgm" : "ppm";
            page.compression = image.plain ? "plain" : "raw";
            page.bits_per_sample = image.maxval == 1 ? 1 : image.maxval > 255 ? 16 : 8;
            page.samples_per_pixel = image.channels == 3 ? 3 : 1;
            return sink(std::move(page), index);
        },
        error);
}

bool DecodePages(const std::uint8_t* data, std::size_t size, const DecodeLimits& limits,
                 const PageSink& sink, std::string* error) {
    const auto starts = [&](const char* signature, std::size_t length) {
        return size >= length && std::memcmp(data, signature, length) == 0;
    };
    try {
        if (size >= 2 && data[0] == 'P' && data[1] >= '1' && data[1] <= '6')
            return DecodePnmPages(data, size, limits, sink, error);
        if (starts("\x89PNG\r\n\x1a\n", 8)) return DecodePngPages(data, size, limits, sink, error);
        if (starts("II*\0", 4) || starts("MM\0*", 4) || starts("II+\0", 4) || starts("MM\0+", 4))
            return DecodeTiffPages(data, size, limits, sink, error);
    } catch (const std::bad_alloc&) {
        if (error) *error = "out of memory";
        return false;
    }
    if (error)
        *error = size == 0 ? "empty file" : "not an image (PBM, PGM, PPM, PNG or TIFF expected)";
    return false;
}

bool ReadPages(const std::string& path, const DecodeLimits& limits, const PageSink& sink,
               std::string* error) {
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    std::vector<std::uint8_t> data;
    bool read = file != nullptr;
    if (read) {
        std::uint8_t block[1 << 16];
        std::size_t got = 0;
        while ((got = std::fread(block, 1, sizeof block, file.get())) > 0)
            data.insert(data.end(), block, block + got);
        read = !std::ferror(file.get());
    }
    if (!read) {
        if (error) *error = std::string("cannot read: ") + std::strerror(errno);
        return false;
    }
    return DecodePages(data.data(), data.size(), limits, sink, error);
}

}  // namespace qkpage
