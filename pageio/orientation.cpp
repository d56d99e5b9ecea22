// The Exif orientation of camera and phone pictures: read from the tag, and applied to
// the decoded page, as picture viewers and browsers show it.

#include <cstring>
#include <utility>
#include <vector>

#include "read_internal.h"

namespace qkpage {
namespace {

constexpr unsigned kOrientationTag = 0x0112;
constexpr unsigned kShortType = 3;
constexpr std::size_t kEntryBytes = 12;

// A reader of the TIFF structure inside the Exif block, in its own byte order.
struct ExifBytes {
    const std::uint8_t* data;
    std::size_t size;
    bool little_endian;

    bool has(std::size_t offset, std::size_t length) const {
        return offset <= size && length <= size - offset;
    }
    unsigned u16(std::size_t at) const {
        return little_endian ? data[at] | data[at + 1] << 8 : data[at] << 8 | data[at + 1];
    }
    std::uint32_t u32(std::size_t at) const {
        const std::uint32_t low = u16(at + (little_endian ? 0 : 2));
        const std::uint32_t high = u16(at + (little_endian ? 2 : 0));
        return high << 16 | low;
    }
};

}  // namespace

int ExifOrientation(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kPrefix = 6;  // "Exif\0\0"
    if (size < kPrefix + 8 || std::memcmp(data, "Exif\0\0", kPrefix) != 0) return 1;
    const std::uint8_t* tiff = data + kPrefix;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
    const ExifBytes bytes{tiff, size - kPrefix, little};
    if (bytes.u16(2) != 42) return 1;
    const std::uint32_t directory = bytes.u32(4);
    if (!bytes.has(directory, 2)) return 1;
    const unsigned entries = bytes.u16(directory);
    for (unsigned k = 0; k < entries; ++k) {
        const std::size_t entry = directory + 2 + k * kEntryBytes;
        if (!bytes.has(entry, kEntryBytes)) return 1;
        if (bytes.u16(entry) != kOrientationTag) continue;
        if (bytes.u16(entry + 2) != kShortType || bytes.u32(entry + 4) != 1) return 1;
        const unsigned orientation = bytes.u16(entry + 8);
        return orientation >= 1 && orientation <= 8 ? static_cast<int>(orientation) : 1;
    }
    return 1;
}

void ApplyOrientation(Raster& page, int orientation) {
    if (orientation < 2 || orientation > 8 || page.kind == PixelKind::kBitmap) return;
    // Where the stored pixel seen at (x, y) lies: (x, y) exchanged or not, then each
    // counted from the far side or not.
    struct Turn {
        bool exchange, far_x, far_y;
    };
    constexpr Turn kTurns[9] = {
        {},
        {},                    // 0 is no tag; 1 is as stored
        {false, true, false},  // 2: mirrored
        {false, true, true},   // 3: upside down
        {false, false, true},  // 4: mirrored upside down
        {true, false, false},  // 5: transposed
        {true, false, true},   // 6: to be turned clockwise
        {true, true, true},    // 7: transversed
        {true, true, false},   // 8: to be turned anticlockwise
    };
    const Turn turn = kTurns[orientation];
    const std::size_t channels = page.kind == PixelKind::kGrey ? 1 : 3;
    const std::size_t width = static_cast<std::size_t>(page.width);
    const std::size_t height = static_cast<std::size_t>(page.height);
    const std::size_t out_width = turn.exchange ? height : width;
    const std::size_t out_height = turn.exchange ? width : height;
    std::vector<std::uint8_t> out(out_width * out_height * channels);
    for (std::size_t y = 0; y < out_height; ++y) {
        for (std::size_t x = 0; x < out_width; ++x) {
            std::size_t sx = turn.exchange ? y : x;
            std::size_t sy = turn.exchange ? x : y;
            if (turn.far_x) sx = width - 1 - sx;
            if (turn.far_y) sy = height - 1 - sy;
            const std::uint8_t* in = &page.pixels[sy * page.stride + sx * channels];
            std::uint8_t* to = &out[(y * out_width + x) * channels];
            for (std::size_t c = 0; c < channels; ++c)
                to[c] = in[c];
        }
    }
    page.pixels = std::move(out);
    page.width = static_cast<int>(out_width);
    page.height = static_cast<int>(out_height);
    page.stride = out_width * channels;
    if (turn.exchange) std::swap(page.x_resolution, page.y_resolution);
}

}  // namespace qkpage
