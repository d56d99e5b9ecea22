// Fuzz target for the binary resize: a random source (padding bits included) resized to
// random sizes with a random threshold and both flags, against the cell-by-cell rule;
// grey and colour sources must be refused.

#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "image_reference.h"
#include "qktoolbox.h"

namespace ref = image_reference;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const int width = in.in(0, 48), height = in.in(0, 48);
    const auto new_width = static_cast<unsigned short>(in.in(0, 70));
    const auto new_height = static_cast<unsigned short>(in.in(0, 70));
    const float thresholds[] = {0.0f, 0.25f, 0.5f, 0.75f, 0.999f, -0.5f};
    const uint8_t pick = in.byte();
    // Three quarters of the byte values pick a table entry; 192 to 255 spread evenly over 0 to 1,
    // so 223 gives 31/63, about 0.49, and 255 gives exactly 1.
    const float threshold = pick < 192 ? thresholds[pick % 6] : (pick - 192) / 63.0f;
    const unsigned char uniform = in.byte() & 1, allow_enlarge = in.byte() & 1;
    const auto resolution = static_cast<unsigned short>(in.word());

    _qk_image* source = in.image(width, height);
    // The two resolutions differ unless the word is 0, for example 300 and 100, so a result that
    // swapped them would fail the comparison below.
    QKImageResSet(source, resolution, static_cast<unsigned short>(resolution / 3));
    _qk_image* result =
        QKImageResize(source, new_width, new_height, threshold, uniform, allow_enlarge);
    // The reference result is owned by its ImagePtr and goes away at scope end, while the
    // library's result is a raw pointer that has to be freed by hand.
    ImagePtr expected =
        ref::ReferenceResize(source, new_width, new_height, threshold, uniform, allow_enlarge);
    check(result != nullptr);
    check(result->width == expected->width && result->height == expected->height &&
          result->pixel_type == QK_PIXEL_BINARY && result->line_bytes == expected->line_bytes);
    check(result->x_resolution == expected->x_resolution &&
          result->y_resolution == expected->y_resolution);
    check(ref::Bytes(result) == ref::Bytes(expected.get()));
    QKImageFree(result);

    // Only the type field changes, to 1 or 2; the buffer keeps its binary size, so the refusal has
    // to come before pixels are read in the new format.
    source->pixel_type = static_cast<unsigned char>(1 + in.byte() % 2);
    check(QKImageResize(source, new_width, new_height, threshold, uniform, allow_enlarge) ==
          nullptr);
    QKImageFree(source);
    return 0;
}
