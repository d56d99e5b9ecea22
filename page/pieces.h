#ifndef QKPAGE_PIECES_H
#define QKPAGE_PIECES_H

// The components of a page as the layout steps see them: each with its box on the page,
// its box in the level frame (the page turned back by its skew) and what it is taken
// for. Internal to the page analysis.

#include <cmath>
#include <vector>

#include "analysis.h"

struct _qk_cc;

namespace qkpage {

// What a component is taken for.
enum class Role : unsigned char {
    kSpeck,  // far below the text's stroke: noise, never in a line
    kMark,   // small but text-like (dots, commas, accents): joins a line, starts none
    kText,   // letters and words: what lines are made of
    kLarge,  // taller than text (big brackets, figures): joins a line it sits in at most
    kRule,   // a rule line, or a grid whose rules were taken out of it
};

// A point or box coordinate in the level frame.
struct LevelBox {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    float width() const { return right - left; }
    float height() const { return bottom - top; }
    float centre_x() const { return (left + right) / 2; }
    float centre_y() const { return (top + bottom) / 2; }
};

inline LevelBox Union(const LevelBox& a, const LevelBox& b) {
    return LevelBox{a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
                    a.right > b.right ? a.right : b.right,
                    a.bottom > b.bottom ? a.bottom : b.bottom};
}

inline Box Union(const Box& a, const Box& b) {
    return Box{a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
               a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}

// The turn that levels the page: page coordinates turned about the page's centre by the
// skew, counter-clockwise, give level coordinates, in which text lines run straight
// across. A skew of 0 leaves coordinates as they are.
class Level {
  public:
    Level() = default;
    Level(double skew_degrees, int width, int height);

    double skew_degrees() const { return degrees_; }
    void to_level(double x, double y, double& lx, double& ly) const {
        const double dx = x - cx_, dy = y - cy_;
        lx = cx_ + cos_ * dx + sin_ * dy;
        ly = cy_ - sin_ * dx + cos_ * dy;
    }
    // The level box of a page box: its centre turned, its sides those of the upright
    // rectangle whose turned box the page box is (exact for rectangles, close for
    // letters, and thin again for a turned rule).
    LevelBox box_to_level(const Box& box) const;

  private:
    double degrees_ = 0;
    double cos_ = 1;
    double sin_ = 0;
    double cx_ = 0;
    double cy_ = 0;
};

struct Piece {
    Box box;  // on the page
    long pixels = 0;
    int width() const { return box.right - box.left; }
    int height() const { return box.bottom - box.top; }
    LevelBox level;  // in the level frame
    Role role = Role::kText;
    bool fraction_bar = false;  // a rule that is the bar of a fraction
    _qk_cc* cc = nullptr;       // the library's component, for its pixels
};

// The sizes that the page's own text sets, which every threshold of the layout is a
// multiple of.
struct TextScale {
    int stroke = 1;    // the most frequent run length (the library's stroke width)
    float height = 1;  // the median height of the text-like components
    bool text = true;  // false when no component is taller than two strokes
};

}  // namespace qkpage

#endif
