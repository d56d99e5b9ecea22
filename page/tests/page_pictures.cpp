/*
 * Draws one-bit test pages from filled rectangles and looks up lines in the analysis made of them.
 * Every shape goes through Fill to set, which only turns pixels on, so shapes merge where they
 * overlap and their order does not matter. Words, lines and specks take their choices from a
 * generator started by the caller's seed. Once drawn, a page goes through Raster to Analyse, and
 * LineAt or LineNear then gives an index into the analysis's lines.
 */
#include "page_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A small deterministic generator, so that every run draws the same pages.
class Draw {
  public:
    explicit Draw(unsigned seed) : state_(seed * 2654435761u + 1) {}
    // The result is in [0, n), and n must be positive. It comes from the state's upper bits,
    // because the low bits of such a generator repeat after few steps. Adding, dropping or
    // reordering calls changes every later draw, and so the picture a seed gives.
    int below(int n) {
        state_ = state_ * 1103515245u + 12345u;
        return static_cast<int>((state_ >> 16) % static_cast<unsigned>(n));
    }

  private:
    unsigned state_;
};

// The leftmost pixel of a byte is its highest bit: x = 10 falls in byte 1 under the mask 0x80 >> 2
// = 0x20.
void set(PbmPage& page, int x, int y) {
    if (x >= 0 && y >= 0 && x < page.width && y < page.height)
        page.bits[y * page.stride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
}

}  // namespace

Sketch::Sketch(int width, int height) {
    page_.width = width;
    page_.height = height;
    page_.stride = (width + 7) / 8;
    page_.bits.assign(static_cast<std::size_t>(page_.stride) * height, 0);
}

void Sketch::Fill(int left, int top, int right, int bottom) {
    for (int y = std::max(top, 0); y < std::min(bottom, page_.height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, page_.width); ++x)
            set(page_, x, y);
}

void Sketch::Ring(int left, int top, int right, int bottom, int stroke) {
    Fill(left, top, right, top + stroke);
    Fill(left, bottom - stroke, right, bottom);
    Fill(left, top, left + stroke, bottom);
    Fill(right - stroke, top, right, bottom);
}

// The width returned leaves out the gap to the next glyph. The dot of the i spans b - 29 to b -
// 23, three clear rows above its stem, so it is a component of its own yet stays within kAscender.
int Sketch::Glyph(int kind, int x, int b) {
    const int s = kStroke;
    switch (kind % 7) {
        case 0:  // o
            Ring(x, b - kXHeight, x + 16, b, s);
            return 16;
        case 1:  // n
            Fill(x, b - kXHeight, x + s, b);
            Fill(x, b - kXHeight, x + 16, b - kXHeight + s);
            Fill(x + 16 - s, b - kXHeight, x + 16, b);
            return 16;
        case 2:  // l
            Fill(x + 1, b - kAscender, x + 1 + s, b);
            return 6;
        case 3:  // p
            Fill(x, b - kXHeight, x + s, b + kDescender);
            Ring(x, b - kXHeight, x + 15, b - 2, s);
            return 15;
        case 4:  // i, with a dot larger than the stroke, as printed ones are
            Fill(x + 1, b - kXHeight, x + 1 + s, b);
            Fill(x, b - kXHeight - 9, x + 6, b - kXHeight - 3);
            return 6;
        case 5:  // a
            Ring(x, b - 12, x + 14, b, s);
            Fill(x + 14 - s, b - kXHeight, x + 14, b);
            Fill(x, b - kXHeight, x + 14, b - kXHeight + s);
            return 14;
        default:  // d
            Ring(x, b - kXHeight, x + 14, b, s);
            Fill(x + 14 - s, b - kAscender, x + 14, b);
            return 14;
    }
}

int Sketch::Word(int x, int baseline, int letters, unsigned seed) {
    Draw draw(seed);
    for (int k = 0; k < letters; ++k)
        x += Glyph(draw.below(7), x, baseline) + kLetterGap;
    // The loop adds a gap after the last glyph too, which is taken off here.
    return x - kLetterGap;
}

// The box's top and bottom come from the ascender and descender sizes, whichever glyphs are drawn.
// The first word is drawn even when it passes `right`.
qkpage::Box Sketch::Line(int left, int baseline, int right, unsigned seed) {
    Draw draw(seed);
    int x = left;
    qkpage::Box box{left, baseline - kAscender, left, baseline + kDescender};
    for (int word = 0;; ++word) {
        // Two to nine letters. Five reserve 100 pixels, while five of the widest glyphs with their
        // gaps take 5 * 16 + 4 * 4 = 96.
        const int letters = 2 + draw.below(8);
        // A word is at most 16 pixels a letter wide.
        if (x + letters * 20 > right && word > 0) break;
        box.right = Word(x, baseline, letters, seed * 31 + word);
        x = box.right + kWordGap;
    }
    return box;
}

qkpage::Box Sketch::JoinedWord(int right, int baseline, int width, unsigned seed) {
    Draw draw(seed);
    const int left = right - width;
    Fill(left, baseline - kStroke, right, baseline);
    // Steps of 16 to 29 pixels leave at least two clear columns after a loop, which is 14 wide;
    // the baseline stroke alone joins the shapes.
    for (int x = left; x + kStroke <= right; x += 16 + draw.below(14)) {
        if (draw.below(3) == 0) {
            Ring(x, baseline - 14, x + 14, baseline, kStroke);
        } else {
            // Teeth are 10 to 29 pixels tall, so they end seven rows below the upper dots, which
            // start at baseline - 42 and are 6 high.
            Fill(x, baseline - 10 - draw.below(20), x + kStroke, baseline);
        }
        // Dots above or below, apart from the word's strokes.
        const int dot = draw.below(4);
        if (dot == 1) Fill(x + 2, baseline - 42, x + 8, baseline - 36);
        if (dot == 2) Fill(x + 2, baseline + 8, x + 8, baseline + 14);
        if (dot == 3) {
            Fill(x, baseline - 42, x + 6, baseline - 36);
            Fill(x + 9, baseline - 42, x + 15, baseline - 36);
        }
    }
    return qkpage::Box{left, baseline - 42, right, baseline + 14};
}

void Sketch::Speckle(int count, int side, unsigned seed) {
    Draw draw(seed);
    for (int k = 0; k < count; ++k) {
        const int x = draw.below(page_.width), y = draw.below(page_.height);
        const int s = 1 + draw.below(side);
        Fill(x, y, x + s, y + s);
    }
}

// With y growing downwards, positive degrees turn clockwise: on a 100 by 100 page, 90 degrees
// takes (100, 50) to (50, 100).
void TurnPoint(double degrees, int width, int height, double x, double y, double& tx, double& ty) {
    const double a = degrees * kPi / 180, cx = width / 2.0, cy = height / 2.0;
    tx = cx + std::cos(a) * (x - cx) - std::sin(a) * (y - cy);
    ty = cy + std::sin(a) * (x - cx) + std::cos(a) * (y - cy);
}

qkpage::Raster Sketch::Raster(double degrees) const {
    PbmPage turned = page_;
    if (degrees != 0) {
        std::fill(turned.bits.begin(), turned.bits.end(), 0);
        // Each pixel of the turned page takes the upright pixel that turns onto it.
        for (int y = 0; y < turned.height; ++y)
            for (int x = 0; x < turned.width; ++x) {
                double sx = 0, sy = 0;
                // Turning back from each target pixel's centre leaves no holes, as moving the
                // black pixels forward would. Targets whose source lies off the page stay white,
                // and ink turned past the edge is lost.
                TurnPoint(-degrees, turned.width, turned.height, x + 0.5, y + 0.5, sx, sy);
                const int px = static_cast<int>(std::floor(sx)),
                          py = static_cast<int>(std::floor(sy));
                if (px >= 0 && py >= 0 && px < page_.width && py < page_.height &&
                    page_.pixel(px, py))
                    set(turned, x, y);
            }
    }
    return RasterFromPbm(turned);
}

qkpage::PageAnalysis Analyse(const qkpage::Raster& bitmap, qkpage::Direction direction) {
    qkpage::PageAnalysis analysis;
    qkpage::AnalysisOptions options;
    options.direction = direction;
    std::string error;
    // A failed expectation does not stop the test, so the caller still gets the analysis as the
    // failed call left it.
    EXPECT_TRUE(qkpage::AnalysePage(bitmap, options, analysis, &error)) << error;
    return analysis;
}

// Where several lines' boxes hold the centre, the one with the lowest index is returned.
int LineAt(const qkpage::PageAnalysis& analysis, const qkpage::Box& box) {
    const int x = (box.left + box.right) / 2, y = (box.top + box.bottom) / 2;
    for (std::size_t i = 0; i < analysis.lines.size(); ++i) {
        const qkpage::Box& line = analysis.lines[i].box;
        if (line.left <= x && x < line.right && line.top <= y && y < line.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

int LineNear(const qkpage::PageAnalysis& analysis, double x, double y, double reach) {
    int best = -1;
    double nearest = reach * reach;
    for (std::size_t i = 0; i < analysis.lines.size(); ++i)
        for (const qkpage::Box& c : analysis.lines[i].characters) {
            const double dx = (c.left + c.right) / 2.0 - x, dy = (c.top + c.bottom) / 2.0 - y;
            // Squared distances are compared, so no root is needed. A centre exactly at `reach`
            // counts, and of two equally near the later one wins.
            if (dx * dx + dy * dy <= nearest) {
                nearest = dx * dx + dy * dy;
                best = static_cast<int>(i);
            }
        }
    return best;
}
