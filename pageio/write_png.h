#ifndef QKPAGE_WRITE_PNG_H
#define QKPAGE_WRITE_PNG_H

// Pictures of pages as PNG files, through libpng.

#include <cstdio>
#include <string>

#include "canvas.h"

namespace qkpage {

// Writes the picture as an 8-bit palette PNG with the `count` colours of `palette`,
// compressed for speed (large flat areas compress well at the fastest level), under a
// temporary name renamed into place once complete (atomic_file.h). False with `error`
// set ("cannot write PATH: <system's reason>") when the file cannot be written.
bool WritePalettePng(const std::string& path, const PaletteCanvas& canvas,
                     const PaletteColour* palette, int count, std::string* error);

// The same PNG written to an open file, which the caller closes. False with `error` set
// to the system's reason when a write fails.
bool WritePalettePng(std::FILE* file, const PaletteCanvas& canvas, const PaletteColour* palette,
                     int count, std::string* error);

}  // namespace qkpage

#endif
