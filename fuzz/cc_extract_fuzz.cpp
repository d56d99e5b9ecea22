// Fuzz target for component extraction: the input gives the image size, the property
// bits, the sub-sampling factors, the region, the small-component limit and then the
// pixels. The list must match the transcription of the row-by-row procedure (order,
// rectangles, pixel counts, chains, the list's summary and option, the option's factors
// and region afterwards), and the flood fill at full resolution.

#include <cstddef>
#include <cstdint>

#include "cc_extract_reference.h"
#include "qktoolbox.h"

namespace {

namespace ref = cc_extract_reference;

constexpr size_t kHeader = 10;
constexpr int kMaxWidth = 72;
constexpr int kMaxHeight = 80;

void check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeader) return 0;
    const int width = data[0] % kMaxWidth + 1;
    const int height = data[1] % kMaxHeight + 1;
    // Property: the low three bits, 4-connectivity, and the two removals.
    const int property = (data[2] & 0x7) | (data[2] & 0x8 ? QK_GETCC_FOUR_CONNECTED : 0) |
                         (data[2] & 0x10 ? QK_GETCC_REMOVE_BORDER : 0) |
                         (data[2] & 0x20 ? QK_GETCC_REMOVE_SMALL : 0);
    const int x_factor = data[3], y_factor = data[4] % 40;
    _qk_rect region;
    QKRectAssign(&region, data[5] % (width + 4), data[6] % (height + 4), data[7] % (width + 12),
                 data[8] % (height + 12));
    const int small_limit = static_cast<int8_t>(data[9]);

    _qk_image* image =
        QKImageGenerateEmpty(static_cast<unsigned short>(width),
                             static_cast<unsigned short>(height), QK_PIXEL_BINARY, 0, 0);
    check(image != nullptr);
    size_t bit = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, ++bit) {
            const size_t at = kHeader + bit / 8;
            if (at < size && (data[at] >> (bit % 8)) & 1) QKImagePixelSet(image, x, y, 1);
        }

    _qk_getcc_option* option = QKGetCCOptionCreate(image, &region, property, x_factor, y_factor);
    QKGetCCOptionRemoveSmallCCSet(option, small_limit);
    _qk_cc_line* list = QKCCLineGet(option);

    check(ref::DiffFromExpected(
              list, option, region,
              ref::ExtractExpected(image, region, property, x_factor, y_factor, small_limit))
              .empty());
    const bool one_pass = !(property & QK_GETCC_COARSE_FIRST) && (property & 0x3);
    const bool full = ref::NormalXFactor(x_factor) == 1 && ref::NormalYFactor(y_factor) == 1;
    if (one_pass && full && !(property & (QK_GETCC_REMOVE_BORDER | QK_GETCC_REMOVE_SMALL))) {
        const ref::Box clamped{std::min<int>(region.left, width), std::min<int>(region.top, height),
                               std::min<int>(region.right, width),
                               std::min<int>(region.bottom, height)};
        if (clamped.left < clamped.right && clamped.top < clamped.bottom)
            check(ref::DiffFromLabelling(list,
                                         ref::FloodFill(image, clamped, property & QK_GETCC_BLACK,
                                                        !(property & QK_GETCC_FOUR_CONNECTED)))
                      .empty());
    }
    QKCCLineFree(list);
    QKGetCCOptionFree(option);
    QKImageFree(image);
    return 0;
}
