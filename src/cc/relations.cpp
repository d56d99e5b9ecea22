// Shape-following relations of two components: the left-of and above tests and the
// distances built on them, to one component or to the nearest of a list.

#include <algorithm>

#include "cc/cc_internal.h"

namespace {

// The union's length along the axis, as a signed 16-bit value.
template <typename Axis>
short union_length(const _qk_rect& a, const _qk_rect& b) {
    return static_cast<short>(std::max(Axis::hi(a), Axis::hi(b)) -
                              std::min(Axis::lo(a), Axis::lo(b)));
}

// A component with its region along the axis, built (or tried) at most once in one
// call: a component whose regions cannot be had reads as one without pixels for the
// whole call, even where a later attempt might succeed.
template <typename Axis>
class Shape {
  public:
    explicit Shape(_qk_cc* cc) : cc_(cc) {}
    const _qk_rect& rect() const { return cc_->rect; }
    const _qk_run_region* region() {
        if (!tried_) region_ = QKCCRunRegionGet(cc_, Axis::kRegion);
        tried_ = true;
        return region_;
    }

  private:
    _qk_cc* cc_;
    const _qk_run_region* region_ = nullptr;
    bool tried_ = false;
};

// Calls gap(g) for each line the two share across the axis, g being `far`'s first
// minus `near`'s last there, until gap returns false. The regions are built only
// when there is such a line.
template <typename Axis, typename Gap>
void for_each_gap(Shape<Axis>& near, Shape<Axis>& far, Gap gap) {
    const unsigned int from = std::max(Axis::cross_lo(near.rect()), Axis::cross_lo(far.rect()));
    const unsigned int to = std::min(Axis::cross_hi(near.rect()), Axis::cross_hi(far.rect()));
    if (from >= to) return;
    const _qk_run_region* near_region = near.region();
    const _qk_run_region* far_region = far.region();
    const unsigned int near_base = Axis::cross_lo(near.rect());
    const unsigned int far_base = Axis::cross_lo(far.rect());
    for (unsigned int line = from; line < to; ++line) {
        const int g = cc_region_line(far_region, line - far_base).first -
                      cc_region_line(near_region, line - near_base).last;
        if (!gap(g)) return;
    }
}

// 0 when a's box ends before b's begins along the axis; the smallest gap when a lies
// before b on every line they share; -1 otherwise.
template <typename Axis>
short side_test(Shape<Axis>& a, Shape<Axis>& b) {
    if (Axis::hi(a.rect()) <= Axis::lo(b.rect())) return 0;
    if (Axis::lo(a.rect()) >= Axis::hi(b.rect())) return -1;
    // The minimum is kept wide, so that a gap below the 16-bit range cannot turn it
    // positive; a positive result fits, being at most the union's length.
    int r = union_length<Axis>(a.rect(), b.rect());
    bool shared = false;
    for_each_gap<Axis>(a, b, [&](int g) {
        shared = true;
        r = std::min(r, g);
        return r > 0;
    });
    return shared && r > 0 ? static_cast<short>(r) : -1;
}

template <typename Axis>
unsigned short distance(Shape<Axis>& a, Shape<Axis>& b) {
    const short t = side_test<Axis>(a, b);
    if (t > 0) return static_cast<unsigned short>(t);
    Shape<Axis>* near = &a;
    Shape<Axis>* far = &b;
    if (t < 0) {
        const short t2 = side_test<Axis>(b, a);
        if (t2 != 0) return t2 == -1 ? 0 : static_cast<unsigned short>(t2);
        near = &b;
        far = &a;
    }
    // The boxes are apart: the smallest gap on the lines they share, or the union's
    // length when they share none.
    int d = union_length<Axis>(a.rect(), b.rect());
    for_each_gap<Axis>(*near, *far, [&](int g) {
        d = std::min(d, g);
        return true;
    });
    const int box_gap = Axis::lo(far->rect()) - Axis::hi(near->rect());
    int result = std::max<int>(box_gap, d);
    if (result == -1) result = 0;
    return static_cast<unsigned short>(result);
}

// The measure on the shapes of a and b, a component given twice read once.
template <typename Axis, typename Measure>
auto on_shapes(_qk_cc* a, _qk_cc* b, Measure measure) {
    Shape<Axis> first(a), second(b);
    return measure(first, a == b ? first : second);
}

}  // namespace

short QKCCLeftCC(_qk_cc* a, _qk_cc* b) {
    if (!a || !b) return -1;
    return on_shapes<CCAlongRows>(a, b, side_test<CCAlongRows>);
}

short QKCCAboveCC(_qk_cc* a, _qk_cc* b) {
    if (!a || !b) return -1;
    return on_shapes<CCAlongColumns>(a, b, side_test<CCAlongColumns>);
}

unsigned short QKCCDistance(_qk_cc* a, _qk_cc* b, unsigned char axis) {
    if (!a || !b) return 0;
    switch (axis) {
        case QK_CC_DISTANCE_HORIZONTAL:
            return on_shapes<CCAlongRows>(a, b, distance<CCAlongRows>);
        case QK_CC_DISTANCE_VERTICAL:
            return on_shapes<CCAlongColumns>(a, b, distance<CCAlongColumns>);
        default:
            return 0;
    }
}

// Horizontally the boxes alone are compared: the sum of their horizontal and vertical
// gaps, 0 for boxes that touch or overlap. Vertically `cc` is read once for the whole
// list.
unsigned short QKCCLineDistance(_qk_cc* cc, _qk_cc_line* list, unsigned char vertical) {
    if (!cc || !list) return kCCNoDistance;
    Shape<CCAlongColumns> shape(cc);
    int nearest = kCCNoDistance;
    for (_qk_cc* other = list->head; other; other = other->next) {
        short v;
        if (vertical) {
            Shape<CCAlongColumns> other_shape(other);
            v = static_cast<short>(
                distance<CCAlongColumns>(shape, other == cc ? shape : other_shape));
        } else {
            int horizontal = 0, vertical_gap = 0;
            v = static_cast<short>(
                QKRectDistance(&cc->rect, &other->rect, &horizontal, &vertical_gap, nullptr));
        }
        nearest = std::min<int>(nearest, std::max<short>(v, 0));
        if (nearest == 0) return 0;
    }
    return static_cast<unsigned short>(nearest);
}
