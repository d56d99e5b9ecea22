#ifndef QKPAGE_TESTS_PAGE_PICTURES_H
#define QKPAGE_TESTS_PAGE_PICTURES_H

// Pages for the layout tests of the page analysis, drawn from boxes: letter-like glyphs set
// in lines and columns as 300-dpi text would be, whose lines' boxes are known, which can
// be turned by an angle and sprinkled with specks.

#include <cstdint>
#include <vector>

#include "analysis.h"
#include "page_testing.h"
#include "pbm.h"
#include "raster.h"

// The sizes of the glyphs, as 10-point text at 300 dpi sets them.
constexpr int kXHeight = 20;
constexpr int kAscender = 29;  // above the baseline
constexpr int kDescender = 9;  // below it
constexpr int kStroke = 4;
constexpr int kLetterGap = 4;
constexpr int kWordGap = 16;
constexpr int kLinePitch = 50;

// A page being drawn. Coordinates are those of the upright page; `Raster` turns it.
class Sketch {
  public:
    Sketch(int width, int height);

    int width() const { return page_.width; }
    int height() const { return page_.height; }

    // Sets the pixels of [left, right) x [top, bottom), clipped to the page.
    void Fill(int left, int top, int right, int bottom);
    // A rectangular ring `stroke` pixels thick.
    void Ring(int left, int top, int right, int bottom, int stroke);

    // One letter-like glyph of a family picked by `kind` (0 to 6: o, n, l, p, i with its
    // dot, a, d), its left side at x, standing on `baseline`; its width.
    int Glyph(int kind, int x, int baseline);
    // A word of `letters` glyphs from x; its right end.
    int Word(int x, int baseline, int letters, unsigned seed);
    // A line of words from `left`, no further than `right`; its box (glyphs' pixels).
    qkpage::Box Line(int left, int baseline, int right, unsigned seed);
    // A joined word of a script like Arabic: a baseline stroke with teeth and loops,
    // `width` wide, ending at `right`, with dots above and below; its box.
    qkpage::Box JoinedWord(int right, int baseline, int width, unsigned seed);

    // Squares of 1 to `side` pixels set at `count` places drawn from `seed`.
    void Speckle(int count, int side, unsigned seed);

    const PbmPage& page() const { return page_; }
    // The page, turned clockwise by `degrees` about its centre (its lines' right ends
    // lower), as a 300-dpi bitmap of the same size.
    qkpage::Raster Raster(double degrees = 0) const;

  private:
    PbmPage page_;
};

// Where a point of the upright page lands when the page is turned as by Sketch::Raster.
void TurnPoint(double degrees, int width, int height, double x, double y, double& tx, double& ty);

// Analyses a bitmap with the given direction option; fails the test on an error.
qkpage::PageAnalysis Analyse(const qkpage::Raster& bitmap,
                             qkpage::Direction direction = qkpage::Direction::kAuto);

// The found line whose box holds the centre of `box`, or -1.
int LineAt(const qkpage::PageAnalysis& analysis, const qkpage::Box& box);

// The found line with the character whose centre is nearest to (x, y), or -1 when no
// character's centre is within `reach`.
int LineNear(const qkpage::PageAnalysis& analysis, double x, double y, double reach);

#endif
