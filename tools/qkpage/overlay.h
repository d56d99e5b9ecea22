#ifndef QKPAGE_OVERLAY_H
#define QKPAGE_OVERLAY_H

// A picture of what was found on a page, for a person to check at a glance.

#include <string>

#include "analysis.h"
#include "raster.h"

namespace qkpage {

// Writes `path` as a PNG: the page in black on white, each component's box in blue,
// each text line's box in green, rule lines in red (their pixels and a frame) and the
// holes found in orange.
bool WriteOverlay(const std::string& path, const Raster& bitmap, const PageAnalysis& analysis,
                  std::string* error);

}  // namespace qkpage

#endif
