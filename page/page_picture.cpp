/*
 * Draws the findings of the analysis over the page on one canvas of palette indices. Components go
 * down first, then holes, blocks, lines and rules, and the finished drawing is reduced last.
 */
#include "page_picture.h"

namespace qkpage {

// Entries stand in the order of PictureColour, whose values index them: kPictureRule is 6, the red
// at the end. A change to one needs the same change in the other.
const PaletteColour kPicturePalette[] = {{255, 255, 255}, {70, 130, 255}, {0, 0, 0},
                                         {255, 150, 0},   {190, 0, 190},  {0, 170, 60},
                                         {230, 20, 20}};
// Counted here because the header declares the array without a size.
const std::size_t kPictureColours = sizeof kPicturePalette / sizeof kPicturePalette[0];

PaletteCanvas PaintAnalysis(const Raster& bitmap, const PageAnalysis& analysis, int scale) {
    PaletteCanvas canvas(bitmap.width, bitmap.height, bitmap.stride, bitmap.pixels.data(),
                         kPictureBlack);
    for (const Component& component : analysis.components)
        canvas.frame(component.box, 1, 1, kPictureComponent);
    for (const ComponentHoles& entry : analysis.holes)
        for (const Component& hole : entry.holes)
            canvas.fill_clear(hole.box, kPictureHole);
    for (const TextBlock& block : analysis.blocks)
        canvas.frame(block.box, 8, 2, kPictureBlock);
    for (const TextLine& line : analysis.lines)
        canvas.frame(line.box, 3, 2, kPictureLine);
    for (const auto* rules : {&analysis.horizontal_rules, &analysis.vertical_rules})
        for (const Box& rule : *rules) {
            canvas.tint(rule, kPictureRule);
            canvas.frame(rule, 2, 2, kPictureRule);
        }
    canvas.reduce(scale);
    return canvas;
}

}  // namespace qkpage
