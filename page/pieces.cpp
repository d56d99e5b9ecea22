#include "pieces.h"

#include <algorithm>

namespace qkpage {
namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

Level::Level(double skew_degrees, int width, int height)
    : degrees_(skew_degrees),
      cos_(std::cos(skew_degrees * kPi / 180)),
      sin_(std::sin(skew_degrees * kPi / 180)),
      cx_(width / 2.0),
      cy_(height / 2.0) {}

LevelBox Level::box_to_level(const Box& box) const {
    double x = 0, y = 0;
    to_level((box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0, x, y);
    // A w0 x h0 rectangle turned by a has a box of w0 c + h0 s by h0 c + w0 s; solved for
    // w0 and h0, each kept at least a pixel.
    const double c = cos_, s = std::abs(sin_);
    const double w = box.right - box.left, h = box.bottom - box.top;
    const double det = c * c - s * s;
    const double w0 = std::max(1.0, std::min(w, (w * c - h * s) / det));
    const double h0 = std::max(1.0, std::min(h, (h * c - w * s) / det));
    return LevelBox{static_cast<float>(x - w0 / 2), static_cast<float>(y - h0 / 2),
                    static_cast<float>(x + w0 / 2), static_cast<float>(y + h0 / 2)};
}

}  // namespace qkpage
