#ifndef QK_GEOMETRY_INTERNAL_H
#define QK_GEOMETRY_INTERNAL_H

// Rectangle helpers shared inside the library.

#include "qktoolbox.h"

// The start value of every bounding box.
inline constexpr unsigned short kQkEmptyLeft = 0x7FFF;
inline constexpr unsigned short kQkEmptyTop = 0x7FFF;

inline _qk_rect qk_empty_rect() {
    return _qk_rect{kQkEmptyLeft, kQkEmptyTop, 0, 0};
}

inline unsigned short rect_width(const _qk_rect& r) {
    return static_cast<unsigned short>(r.right - r.left);
}
inline unsigned short rect_height(const _qk_rect& r) {
    return static_cast<unsigned short>(r.bottom - r.top);
}

// Overlap of [a_start, a_end) and [b_start, b_end): the smaller end minus the larger
// start, taken as a signed 16-bit value and raised to 0 when negative. Every relation
// of two rectangles is built on this one definition.
inline unsigned short qk_interval_overlap(unsigned short a_start, unsigned short a_end,
                                          unsigned short b_start, unsigned short b_end) {
    const int end = a_end < b_end ? a_end : b_end;
    const int start = a_start > b_start ? a_start : b_start;
    const short overlap = static_cast<short>(end - start);
    return overlap < 0 ? 0 : static_cast<unsigned short>(overlap);
}

// Centre of an interval, halves rounded up.
inline int qk_interval_centre(unsigned short start, unsigned short end) {
    return (start + end + 1) / 2;
}

#endif
