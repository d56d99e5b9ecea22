#ifndef QKPAGE_WRITE_PNG_H
#define QKPAGE_WRITE_PNG_H

// Pictures of pages as PNG files, through libpng.

#include <string>

#include "canvas.h"

namespace qkpage {

// Writes the picture as an 8-bit palette PNG with the `count` colours of `palette`,
// compressed for speed (large flat areas compress well at the fastest level). False with
// `error` set when the file cannot be written.
bool WritePalettePng(const std::string& path, const PaletteCanvas& canvas,
                     const PaletteColour* palette, int count, std::string* error);

}  // namespace qkpage

#endif
