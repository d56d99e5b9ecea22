// The scores that order a bag's lists: long rectangles first, weighted towards width
// in the horizontal list and towards height in the vertical one.

#include <cmath>

#include "bag/bag_internal.h"

double bag_horizontal_score(void* rect) {
    const auto* r = static_cast<const _qk_rect*>(rect);
    const int width = r->right - r->left;
    const int height = r->bottom - r->top;
    return static_cast<double>(width) * std::log(static_cast<double>(height + 1));
}

double bag_vertical_score(void* rect) {
    const auto* r = static_cast<const _qk_rect*>(rect);
    const int width = r->right - r->left;
    const int height = r->bottom - r->top;
    return static_cast<double>(height) * std::log(static_cast<double>(width + 1));
}
