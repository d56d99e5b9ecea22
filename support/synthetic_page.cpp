/*
 * Turns simple shapes into set bits of a page. Boxes and rings go pixel by pixel through set,
 * which alone checks the bounds, letters are made of boxes and rings, and text lines of letters.
 * The random shapes draw from the generator passed in, in drawing order, so one more or one fewer
 * draw changes the random shapes that follow. take ends a drawing by handing its page over.
 */
#include "synthetic_page.h"

#include <cstddef>
#include <cstdint>
#include <utility>

PageDrawing::PageDrawing(int width, int height) {
    page_.width = width;
    page_.height = height;
    // A row takes whole bytes: 317 pixels need (317 + 7) / 8 = 40 bytes, which leaves 3 padding
    // bits.
    page_.stride = (width + 7) / 8;
    page_.bits.assign(static_cast<std::size_t>(page_.stride) * height, 0);
}

void PageDrawing::set(int x, int y) {
    // Tested against the width, not the stride, so padding bits stay clear: on a 317-pixel page x
    // = 317 would still fall into byte 39.
    if (x < 0 || y < 0 || x >= page_.width || y >= page_.height) return;
    // Bits are only ever turned on, so overlapping shapes merge. For x = 12 this is byte 1, mask
    // 0x80 >> 4 = 0x08.
    page_.bits[static_cast<std::size_t>(y) * page_.stride + x / 8] |=
        static_cast<std::uint8_t>(0x80 >> (x % 8));
}

void PageDrawing::box(int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            set(x, y);
}

// The four bars overlap at the corners, which does no harm. A box no wider or no higher than two
// strokes comes out filled, without a hole.
void PageDrawing::box_ring(int left, int top, int right, int bottom, int stroke) {
    box(left, top, right, top + stroke);
    box(left, bottom - stroke, right, bottom);
    box(left, top, left + stroke, bottom);
    box(right - stroke, top, right, bottom);
}

void PageDrawing::ring(int left, int top, int right, int bottom, int stroke) {
    // The centre lies between pixel indices because right and bottom are exclusive: columns 0 to 9
    // have their centre at 4.5 and a radius of 5.
    const double cx = (left + right - 1) / 2.0, cy = (top + bottom - 1) / 2.0;
    const double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const double dx = (x - cx) / rx, dy = (y - cy) / ry;
            const double outer = dx * dx + dy * dy;
            // The inner ellipse has radii shorter by the stroke, so the stroke must be less than
            // both outer radii.
            const double ix = (x - cx) / (rx - stroke), iy = (y - cy) / (ry - stroke);
            if (outer <= 1.0 && ix * ix + iy * iy >= 1.0) set(x, y);
        }
}

void PageDrawing::glyph(std::mt19937& random, int x, int top, int base, int width, int stroke) {
    // Tall letters rise half the x-height above it: with top 515 and base 545 the ascender is 500.
    const int ascender = top - (base - top) / 2;
    switch (std::uniform_int_distribution<int>(0, 6)(random)) {
        case 0:  // o
            ring(x, top, x + width, base, stroke);
            break;
        case 1:  // l
            // Halving the stroke both ways keeps its full width when odd: 11 gives 5 to the left
            // and 6 to the right.
            box(x + width / 2 - stroke / 2, ascender, x + width / 2 + (stroke + 1) / 2, base);
            break;
        case 2:  // i: a stem and a dot, two components
            box(x + width / 3, top, x + width / 3 + stroke, base);
            box(x + width / 3, ascender, x + width / 3 + stroke, ascender + stroke);
            break;
        case 3:  // n: two stems and a bar
            box(x, top, x + stroke, base);
            box(x + width - stroke, top + stroke, x + width, base);
            box(x, top, x + width - stroke, top + stroke);
            break;
        case 4:  // e: a ring with a bar
            ring(x, top, x + width, base, stroke);
            box(x + 1, (top + base) / 2, x + width - 1, (top + base) / 2 + stroke);
            break;
        case 5:  // u: a cup
            box(x, top, x + stroke, base);
            box(x + width - stroke, top, x + width, base);
            box(x, base - stroke, x + width, base);
            break;
        default:  // x: two diagonals
            for (int k = 0; k < base - top; ++k) {
                // Multiplying before dividing keeps the slope: with width 20, stroke 6 and height
                // 30, dx runs from 0 to 29 * 14 / 30 = 13.
                const int dx = k * (width - stroke) / (base - top);
                box(x + dx, top + k, x + dx + stroke, top + k + 1);
                box(x + width - stroke - dx, top + k, x + width - dx, top + k + 1);
            }
            break;
    }
}

void PageDrawing::text_block(std::mt19937& random, int left, int right, int top, int lines,
                             int size) {
    // Size 30 gives a stroke of 6, letters 20 wide and gaps of 7.
    const int stroke = size / 6 + 1, glyph_width = size * 2 / 3, gap = size / 5 + 1;
    for (int line = 0; line < lines; ++line) {
        // Lines are two sizes apart, with the baseline one and a half sizes down: top 500 and size
        // 30 give 545, then 605.
        const int base = top + line * size * 2 + size * 3 / 2;
        int x = left;
        const int end = line == lines - 1 ? left + (right - left) * 2 / 3 : right;
        while (x + glyph_width < end) {
            const int letters = std::uniform_int_distribution<int>(1, 9)(random);
            // A word is cut off at the line's end, but its first letter fits by the outer test, so
            // x grows on each pass.
            for (int k = 0; k < letters && x + glyph_width < end; ++k) {
                glyph(random, x, base - size, base, glyph_width, stroke);
                x += glyph_width + gap;
            }
            x += glyph_width;  // the space between words
        }
    }
}

void PageDrawing::noise(std::mt19937& random, int specks) {
    // The bounds are inclusive and stop one short of the edge, leaving room for the neighbour
    // pixels set below.
    std::uniform_int_distribution<int> any_x(0, page_.width - 2), any_y(0, page_.height - 2);
    for (int k = 0; k < specks; ++k) {
        const int x = any_x(random), y = any_y(random);
        set(x, y);
        if (k % 3 == 0) set(x + 1, y);
        if (k % 5 == 0) set(x, y + 1);
    }
}

PbmPage PageDrawing::take() {
    PbmPage page = std::move(page_);
    // Moving empties the bits but leaves the copied width and height behind, so a fresh page
    // replaces them.
    page_ = PbmPage();
    return page;
}

PbmPage SyntheticPage(unsigned int seed) {
    const int width = 2480, height = 3508, margin = 240;
    PageDrawing drawing(width, height);
    std::mt19937 random(seed);
    drawing.text_block(random, margin, width - margin, 260, 1, 60);  // a title
    drawing.box(margin, 420, width - margin, 426);                   // a rule under it
    // Two columns of body text with a vertical rule between them.
    const int middle = width / 2;
    // 24 lines at a pitch of 60 fill 500 to 1940, the extent of the vertical rule.
    drawing.text_block(random, margin, middle - 40, 500, 24, 30);
    drawing.text_block(random, middle + 40, width - margin, 500, 24, 30);
    drawing.box(middle - 2, 500, middle + 2, 1940);
    drawing.box(margin, 2000, width - margin, 2004);
    drawing.text_block(random, margin, width - margin, 2060, 18, 30);
    drawing.noise(random, 400);
    return drawing.take();
}

PbmPage TestPage() {
    PageDrawing drawing(317, 200);
    for (int line = 0; line < 3; ++line) {
        const int top = 20 + line * 40;
        for (int k = 0; k < 18; ++k) {
            // Letter 5 starts at 85 and letter 6 at 20 + 78 + 8 = 106, so the step between words
            // is 21 instead of 13.
            const int x = 20 + k * 13 + (k / 6) * 8;  // words of six letters
            if (k % 3 == 1)
                drawing.box_ring(x, top + 6, x + 10, top + 20, 2);
            else
                drawing.box(x + 3, top, x + 6, top + 20);
        }
    }
    drawing.box(20, 140, 280, 143);  // a rule under the text
    drawing.box(300, 10, 303, 190);  // a rule at the right
    drawing.box_ring(40, 150, 120, 195, 4);
    drawing.set(12, 5);  // a speck
    return drawing.take();
}
