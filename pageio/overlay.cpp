#include "overlay.h"

#include <cstdint>

#include "canvas.h"
#include "write_png.h"

namespace qkpage {
namespace {

// In rising order of importance, which a reduced picture keeps: the page's black over
// the component boxes, so that text stays readable.
enum Colour : std::uint8_t { kWhite, kComponent, kBlack, kHole, kLine, kRule };

const PaletteColour kPalette[] = {{255, 255, 255}, {70, 130, 255}, {0, 0, 0},
                                  {255, 150, 0},   {0, 170, 60},   {230, 20, 20}};

void paint(PaletteCanvas& canvas, const PageAnalysis& analysis) {
    for (const Component& component : analysis.components)
        canvas.frame(component.box, 1, 1, kComponent);
    for (const ComponentHoles& entry : analysis.holes)
        for (const Component& hole : entry.holes)
            canvas.fill_clear(hole.box, kHole);
    for (const TextLine& line : analysis.lines)
        canvas.frame(line.box, 3, 2, kLine);
    for (const auto* rules : {&analysis.horizontal_rules, &analysis.vertical_rules})
        for (const Box& rule : *rules) {
            canvas.tint(rule, kRule);
            canvas.frame(rule, 2, 2, kRule);
        }
}

}  // namespace

bool WriteOverlay(const std::string& path, const Raster& bitmap, const PageAnalysis& analysis,
                  int scale, std::string* error) {
    PaletteCanvas canvas(bitmap.width, bitmap.height, bitmap.stride, bitmap.pixels.data(), kBlack);
    paint(canvas, analysis);
    canvas.reduce(scale);
    return WritePalettePng(path, canvas, kPalette, sizeof kPalette / sizeof kPalette[0], error);
}

bool WriteOverlay(std::FILE* file, const Raster& bitmap, const PageAnalysis& analysis, int scale,
                  std::string* error) {
    PaletteCanvas canvas(bitmap.width, bitmap.height, bitmap.stride, bitmap.pixels.data(), kBlack);
    paint(canvas, analysis);
    canvas.reduce(scale);
    return WritePalettePng(file, canvas, kPalette, sizeof kPalette / sizeof kPalette[0], error);
}

}  // namespace qkpage
