#ifndef QKPAGE_TESTS_PAGE_TESTING_H
#define QKPAGE_TESTS_PAGE_TESTING_H

// Pages for the tests and benchmarks of the page analysis and of what stands on it (the
// page files, the tool): a PBM page as the bitmap the analysis takes, as grey samples,
// and its components as the library alone finds them.

#include <cstdint>
#include <vector>

#include "analysis.h"
#include "pbm.h"
#include "raster.h"

// The page as the bitmap the analysis takes, at 300 dpi.
qkpage::Raster RasterFromPbm(const PbmPage& page);

// The same page as grey samples: black pixels `dark`, the others `light`, each moved by
// up to `noise` (deterministic).
std::vector<std::uint8_t> GreySamples(const PbmPage& page, int dark, int light, int noise);

// The page's components as the library extracts and orders them (top to bottom, then
// left to right), with exact pixel counts from their run chains.
std::vector<qkpage::Component> LibraryComponents(const PbmPage& page);

#endif
