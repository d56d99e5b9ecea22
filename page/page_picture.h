#ifndef QKPAGE_PAGE_PICTURE_H
#define QKPAGE_PAGE_PICTURE_H

// What the analysis found, drawn over its page for a person to check at a glance: the
// one drawing that the tool's pictures and the demo's share.

#include <cstddef>

#include "analysis.h"
#include "canvas.h"
#include "raster.h"

namespace qkpage {

// The picture's colours, indices of kPicturePalette. A reduced picture keeps the
// highest index of each cell, so they rise in the order of what must stay visible: the
// page's black over the component boxes (the text stays readable), the rules over all.
enum PictureColour : std::uint8_t {
    kPictureWhite,
    kPictureComponent,  // blue
    kPictureBlack,
    kPictureHole,   // orange
    kPictureBlock,  // purple
    kPictureLine,   // green
    kPictureRule,   // red
};

extern const PaletteColour kPicturePalette[];
extern const std::size_t kPictureColours;

// The bitmap page in black on white with, drawn over it, each component's box, the holes
// found (their clear pixels filled), each block's box around its lines, each text line's
// box and the rule lines (their pixels tinted and framed); then `scale` times smaller
// when `scale` is above 1. `bitmap` is a bitmap raster (PixelKind::kBitmap).
PaletteCanvas PaintAnalysis(const Raster& bitmap, const PageAnalysis& analysis, int scale);

}  // namespace qkpage

#endif
