#ifndef QK_SUPPORT_SYNTHETIC_PAGE_H
#define QK_SUPPORT_SYNTHETIC_PAGE_H

// Synthetic pages: bitmaps drawn from simple shapes (bars, rings, glyph-like letters in
// text lines, rule lines, specks), the same for the same arguments on every machine, for
// the demo, the tests and the benchmarks.

#include <random>

#include "pbm.h"

// Draws shapes into a blank page; every shape is clipped to the page.
class PageDrawing {
  public:
    PageDrawing(int width, int height);

    // Sets pixel (x, y), when it lies on the page.
    void set(int x, int y);
    // Fills [left, right) x [top, bottom).
    void box(int left, int top, int right, int bottom);
    // The rectangular ring just inside the box, `stroke` pixels thick.
    void box_ring(int left, int top, int right, int bottom, int stroke);
    // The elliptic ring just inside the box, `stroke` pixels thick.
    void ring(int left, int top, int right, int bottom, int stroke);
    // One glyph-like shape of seven kinds (o, l, i, n, e, u, x), chosen by `random`, in a
    // cell `width` wide whose x-height starts at `top` and whose baseline is `base`.
    void glyph(std::mt19937& random, int x, int top, int base, int width, int stroke);
    // `lines` text lines of words of glyphs `size` pixels high between the columns `left`
    // and `right`, the first line's top at `top`, the last line two thirds long.
    void text_block(std::mt19937& random, int left, int right, int top, int lines, int size);
    // Specks of one to three pixels anywhere on the page.
    void noise(std::mt19937& random, int specks);

    const PbmPage& page() const { return page_; }
    // The page drawn so far; the drawing is blank and of no size afterwards.
    PbmPage take();

  private:
    PbmPage page_;
};

// The seed of the page that SyntheticPage() gives.
constexpr unsigned int kSyntheticPageSeed = 2009;

// A 300-dpi A4 page, 2480 x 3508 pixels: a title with a rule under it, two columns of 24
// text lines with a vertical rule between them, a rule across the page, 18 lines across
// the page, and 400 specks of noise. Other seeds give other glyphs and specks in the
// same places.
PbmPage SyntheticPage(unsigned int seed = kSyntheticPageSeed);

// A small 317 x 200 page for tests (its width not a whole number of bytes, so rows end in
// padding bits): three lines of 18 letter-like shapes (bars, and rectangular rings with a
// hole) in words of six, a horizontal rule under them, a vertical rule at the right, a
// large ring with a hole, and a speck of one pixel at (12, 5).
PbmPage TestPage();

#endif
