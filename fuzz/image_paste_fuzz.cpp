// Fuzz target for the paste: random source and target images (padding bits included),
// a random rectangle (inside, across or outside the source, or inverted, or null) and a
// random position (negative, inside, past the far edges), against the pixel rule: every
// set source pixel of the rectangle sets the pixel it lands on, and nothing else of the
// target changes, its padding bits included.

#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "image_reference.h"
#include "qktoolbox.h"

namespace ref = image_reference;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const int source_width = in.in(0, 150), source_height = in.in(0, 12);
    const int target_width = in.in(0, 150), target_height = in.in(0, 12);
    const bool whole = in.byte() % 8 == 0;
    _qk_rect rect;
    rect.left = static_cast<unsigned short>(in.near(source_width));
    rect.top = static_cast<unsigned short>(in.near(source_height));
    rect.right = static_cast<unsigned short>(in.near(source_width));
    rect.bottom = static_cast<unsigned short>(in.near(source_height));
    const int x = in.near(target_width), y = in.near(target_height);
    const bool same = in.byte() % 8 == 0;  // a paste within one image

    _qk_image* source = in.image(source_width, source_height);
    _qk_image* target = same ? source : in.image(target_width, target_height);
    _qk_image* expected = QKImageGenerateEmpty(target->width, target->height, 0, 0, 0);
    check(expected != nullptr);
    const std::vector<unsigned char> before = ref::Bytes(target);
    std::copy(before.begin(), before.end(), expected->buffer);

    const _qk_rect kept = rect;
    if (same) {
        // The reference reads each row whole before writing it, as the library does.
        ref::ReferencePaste(expected, x, y, expected, whole ? nullptr : &rect);
    } else {
        ref::ReferencePaste(expected, x, y, source, whole ? nullptr : &rect);
    }
    QKImageQKImageSet(target, x, y, source, whole ? nullptr : &rect);
    check(ref::Bytes(target) == ref::Bytes(expected));
    check(rect.left == kept.left && rect.top == kept.top && rect.right == kept.right &&
          rect.bottom == kept.bottom);
    QKImageFree(expected);
    if (!same) QKImageFree(target);
    QKImageFree(source);
    return 0;
}
