// Fuzz target for the bag: random images, rectangles (inside, across the edges,
// inverted), colours, directions and minimum run lengths, filled once and then again;
// every list built must be a consistent chain holding exactly the rectangles of the
// stacking rule in the order of the stable score sort, a list not rebuilt keeps its
// rectangles (sorted again), and a rectangle the encoder refuses leaves no list.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bag_reference.h"
#include "fuzz_input.h"
#include "qktoolbox.h"

namespace {

namespace ref = bag_reference;

std::vector<ref::Box> boxes(const _qk_list* list) {
    std::vector<ref::Box> out;
    const _qk_list_node* prev = nullptr;
    int count = 0;
    for (const _qk_list_node* n = list->first; n; prev = n, n = n->next, ++count) {
        check(n->prev == prev && count < 1000000);
        const auto* r = static_cast<const _qk_rect*>(n->element);
        out.push_back({r->left, r->top, r->right, r->bottom});
    }
    check(list->last == prev && list->element_number == count && list->aside == nullptr);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const int width = in.in(0, 40), height = in.in(0, 20);
    _qk_bag* bag = QKBagCreate();
    check(bag != nullptr);
    bag->color = in.byte() % 4 == 0 ? in.byte() : in.byte() & 1;
    bag->min_h_length = in.in(-2, 6);
    bag->min_v_length = in.in(-2, 6);
    _qk_image* image = in.image(width, height);
    std::vector<ref::Box> kept_h, kept_v;
    for (int fill = 0; fill < 2; ++fill) {
        const int direction = in.byte();
        QKBagSetDirection(bag, direction);
        const bool whole = in.byte() % 4 == 0;
        _qk_rect rect{static_cast<unsigned short>(in.near(width)),
                      static_cast<unsigned short>(in.near(height)),
                      static_cast<unsigned short>(in.near(width)),
                      static_cast<unsigned short>(in.near(height))};
        if (whole)
            rect = {0, 0, static_cast<unsigned short>(width), static_cast<unsigned short>(height)};
        QKBagGet(bag, image, whole ? nullptr : &rect);
        const bool valid = rect.left <= rect.right && rect.top <= rect.bottom &&
                           rect.right <= width && rect.bottom <= height;
        // The transcription reads pixel by pixel: only a rectangle inside the image.
        const ref::Lists expected = valid
                                        ? ref::TranscribedFill(image, rect, bag->color != 0,
                                                               bag->min_h_length, bag->min_v_length)
                                        : ref::Lists{};
        check(bag->image == image && bag->rect.left == rect.left &&
              bag->rect.bottom == rect.bottom);
        if (direction & QK_BAG_HORIZONTAL) {
            check((bag->h_list != nullptr) == valid);
            kept_h = valid ? expected.horizontal : std::vector<ref::Box>{};
        } else if (bag->h_list) {
            kept_h = ref::SortedByScore(kept_h, ref::HorizontalScore);
        }
        if (direction & QK_BAG_VERTICAL) {
            check((bag->v_list != nullptr) == valid);
            kept_v = valid ? expected.vertical : std::vector<ref::Box>{};
        } else if (bag->v_list) {
            kept_v = ref::SortedByScore(kept_v, ref::VerticalScore);
        }
        if (bag->h_list) check(boxes(bag->h_list) == kept_h);
        if (bag->v_list) check(boxes(bag->v_list) == kept_v);
    }
    QKBagFree(bag);
    QKImageFree(image);
    return 0;
}
