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

#endif
