// The box painter: frames outside their box and clipped, tints and fills that keep apart
// the page's pixels and the background, the reduction that keeps the highest index, and
// the PPM it writes.

#include "canvas.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace {

// The picture as rows of digits, one a pixel.
std::vector<std::string> Rows(const PaletteCanvas& canvas) {
    std::vector<std::string> rows;
    for (int y = 0; y < canvas.height(); ++y) {
        std::string row;
        for (int x = 0; x < canvas.width(); ++x)
            row += static_cast<char>('0' + canvas.at(x, y));
        rows.push_back(row);
    }
    return rows;
}

TEST(PaletteCanvas, AFrameLiesOutsideItsBoxAndIsClipped) {
    PaletteCanvas canvas(8, 6);
    canvas.frame(2, 2, 4, 4, 1, 1, 3);  // the box's pixels stay as they are
    canvas.frame(6, 0, 9, 2, 0, 2, 5);  // two pixels wide, past the right and top edges
    EXPECT_EQ(Rows(canvas), (std::vector<std::string>{"00000555", "03333555", "03003555",
                                                      "03003000", "03333000", "00000000"}));
}

TEST(PaletteCanvas, TintsRecolourThePageAndFillsTheBackground) {
    const std::uint8_t bits[] = {0xA0, 0x50};  // rows "1010" and "0101"
    PaletteCanvas canvas(4, 2, 1, bits, 2);
    canvas.tint(0, 0, 2, 2, 4);
    canvas.fill_clear(1, 0, 4, 1, 7);
    EXPECT_EQ(Rows(canvas), (std::vector<std::string>{"4727", "0402"}));
}

TEST(PaletteCanvas, ThePageIgnoresThePaddingBitsOfItsRows) {
    const std::uint8_t bits[] = {0xFF, 0xFF};  // 3 pixels a row, the rest padding
    PaletteCanvas canvas(3, 2, 1, bits, 1);
    EXPECT_EQ(Rows(canvas), (std::vector<std::string>{"111", "111"}));
}

TEST(PaletteCanvas, AReductionKeepsTheHighestIndexOfEachCell) {
    PaletteCanvas canvas(5, 3);
    canvas.frame(1, 1, 2, 2, 0, 1, 2);  // pixel (1, 1)
    canvas.frame(0, 0, 1, 1, 0, 1, 1);  // pixel (0, 0), same cell, lower index
    canvas.frame(4, 2, 5, 3, 0, 1, 6);  // the last, partial cell
    canvas.reduce(2);
    EXPECT_EQ(Rows(canvas), (std::vector<std::string>{"200", "006"}));
}

TEST(PaletteCanvas, WritesItsColoursAsPpm) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    PaletteCanvas canvas(2, 1);
    canvas.frame(1, 0, 2, 1, 0, 1, 1);
    const PaletteColour palette[] = {{255, 255, 255}, {10, 20, 30}};
    ASSERT_TRUE(WritePalettePpm(dir / "p.ppm", canvas, palette, 2));
    std::ifstream in(dir / "p.ppm", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, std::string("P6\n2 1\n255\n\xFF\xFF\xFF\x0A\x14\x1E", 17));
    // An index without a colour is refused rather than read past the palette.
    EXPECT_FALSE(WritePalettePpm(dir / "q.ppm", canvas, palette, 1));
}

}  // namespace
