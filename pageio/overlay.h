#ifndef QKPAGE_OVERLAY_H
#define QKPAGE_OVERLAY_H

// A picture of what was found on a page, for a person to check at a glance.

#include <cstdio>
#include <string>

#include "analysis.h"
#include "raster.h"

namespace qkpage {

// Writes `path` as a PNG: the page in black on white, each component's box in blue,
// each text line's box in green, rule lines in red (their pixels and a frame) and the
// holes found in orange. With `scale` above 1 the picture is that many times smaller,
// each of its pixels showing the most telling colour of its cell (rules, then lines, then
// holes, then the page's black, then boxes), so that thin lines stay solid.
// The file is written under a temporary name and renamed into place once complete
// (atomic_file.h). False with `error` set ("cannot write PATH: <reason>") on failure.
bool WriteOverlay(const std::string& path, const Raster& bitmap, const PageAnalysis& analysis,
                  int scale, std::string* error);

// The same picture written to an open file, which the caller closes. False with
// `error` set to the system's reason when a write fails.
bool WriteOverlay(std::FILE* file, const Raster& bitmap, const PageAnalysis& analysis, int scale,
                  std::string* error);

}  // namespace qkpage

#endif
