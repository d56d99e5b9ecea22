/*
 * Turns a colour or grey page into a packed bitmap in place. Colour is first reduced to one grey
 * byte a pixel, since both the histogram and the packing loop read grey rows; the threshold is
 * then the caller's or comes from the histogram. The page's pixels, stride and kind change
 * together at each stage.
 */
#include "binarise.h"

#include <vector>

namespace qkpage {
namespace {

// Colour to grey in place: the page keeps one byte a pixel.
void make_grey(Raster& page) {
    // Pixel i is written at or before the bytes it is read from, so no unread colour is
    // overwritten. The index i * 3 takes colour rows to be packed without padding.
    const std::size_t count = static_cast<std::size_t>(page.width) * page.height;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* rgb = &page.pixels[i * 3];
        page.pixels[i] = Luma(rgb[0], rgb[1], rgb[2]);
    }
    page.pixels.resize(count);
    page.pixels.shrink_to_fit();
    page.stride = page.width;
    page.kind = PixelKind::kGrey;
}

std::array<std::uint64_t, 256> histogram_of(const Raster& page) {
    std::array<std::uint64_t, 256> histogram{};
    for (int y = 0; y < page.height; ++y) {
        const std::uint8_t* row = &page.pixels[y * page.stride];
        for (int x = 0; x < page.width; ++x)
            ++histogram[row[x]];
    }
    return histogram;
}

}  // namespace

std::uint8_t Luma(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // The weights add up to 1000 and 500 rounds to nearest, so white gives 255500 / 1000 = 255 and
    // fits the byte.
    return static_cast<std::uint8_t>((299 * red + 587 * green + 114 * blue + 500) / 1000);
}

int OtsuThreshold(const std::array<std::uint64_t, 256>& histogram) {
    double total = 0, sum = 0;
    for (int i = 0; i < 256; ++i) {
        total += static_cast<double>(histogram[i]);
        sum += static_cast<double>(i) * static_cast<double>(histogram[i]);
    }
    double below = 0, below_sum = 0, best = -1;
    int first = -1, last = -1;
    for (int t = 0; t < 255; ++t) {
        below += static_cast<double>(histogram[t]);
        below_sum += static_cast<double>(t) * static_cast<double>(histogram[t]);
        const double above = total - below;
        // With one side empty its mean would divide by zero; a page of one value skips every t and
        // leaves `first` at -1.
        if (below == 0 || above == 0) continue;
        const double difference = below_sum / below - (sum - below_sum) / above;
        const double variance = below * above * difference * difference;
        // Equal maxima (empty bins between two values) differ only by rounding.
        if (variance > best * (1 + 1e-12)) {
            best = variance;
            first = last = t;
        } else if (variance >= best * (1 - 1e-12)) {
            last = t;
        }
    }
    // With only the values 10 and 20 present, thresholds 10 to 19 tie, and the result is 14.
    return first < 0 ? 127 : (first + last) / 2;
}

Binarisation Binarise(Raster& page, int fixed_threshold) {
    Binarisation result;
    if (page.kind == PixelKind::kBitmap) return result;
    if (page.kind == PixelKind::kColour) make_grey(page);
    if (fixed_threshold >= 0) {
        result.method = "fixed";
        result.threshold = fixed_threshold;
    } else {
        result.method = "otsu";
        result.threshold = OtsuThreshold(histogram_of(page));
    }
    const std::size_t stride = (page.width + 7) / 8;
    std::vector<std::uint8_t> bits(stride * page.height, 0);
    for (int y = 0; y < page.height; ++y) {
        const std::uint8_t* row = &page.pixels[y * page.stride];
        std::uint8_t* out = &bits[y * stride];
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. Padding bits stay 0,
        // white.
        for (int x = 0; x < page.width; ++x)
            if (row[x] <= result.threshold)
                out[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    page.pixels = std::move(bits);
    page.stride = stride;
    page.kind = PixelKind::kBitmap;
    return result;
}

}  // namespace qkpage
