#ifndef QKPAGE_OVERLAY_H
#define QKPAGE_OVERLAY_H

// A picture of what was found on a page, for a person to check at a glance.

#include <string>

#include "analysis.h"
#include "raster.h"

namespace qkpage {

// Writes `path` as a PNG: the page in black on white, each component's box in blue,
// each text line's box in green, rule lines in red (their pixels and a frame) and the
// holes found in orange. With `scale` above 1 the picture is that many times smaller,
// each of its pixels showing the most telling colour of its cell (rules, then lines, then
// holes, then the page's black, then boxes), so that thin lines stay solid.
bool WriteOverlay(const std::string& path, const Raster& bitmap, const PageAnalysis& analysis,
                  int scale, std::string* error);

}  // namespace qkpage

#endif
