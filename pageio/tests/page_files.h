#ifndef QKPAGE_TESTS_PAGE_FILES_H
#define QKPAGE_TESTS_PAGE_FILES_H

// Page files for the tool's tests: writers of every format the tool reads, through libpng
// and libtiff, of pages such as the support layer's TestPage().

#include <cstdint>
#include <string>
#include <vector>

#include "pbm.h"
#include "raster.h"
#include "synthetic_page.h"  // TestPage(), the page most tests write

// The page as the bitmap the tool hands to its analysis, at 300 dpi.
qkpage::Raster RasterFromPbm(const PbmPage& page);

// The same page as grey samples: black pixels `dark`, the others `light`, each moved by
// up to `noise` (deterministic).
std::vector<std::uint8_t> GreySamples(const PbmPage& page, int dark, int light, int noise);

enum class Netpbm {
    kPlainBitmap,
    kRawBitmap,
    kPlainGrey,
    kRawGrey,
    kRawGrey16,
    kPlainColour,
    kRawColour
};

// The page as a PBM, PGM or PPM file (grey and colour with black 30 and white 230).
std::string NetpbmBytes(const PbmPage& page, Netpbm kind);

enum class PngKind { kBitmap, kGrey, kGrey16, kColour, kColourAlpha, kPalette, kInterlacedGrey };

// The page as a PNG of that kind at 300 dpi. kColourAlpha draws black on a transparent
// background.
std::string PngBytes(const PbmPage& page, PngKind kind);

enum class TiffKind {
    kBitmapNone,
    kBitmapG4,
    kBitmapG3,
    kBitmapPackBits,
    kBitmapMinIsBlack,
    kBitmapTiled,
    kGreyLzw,
    kGrey16,
    kColourDeflate,
    kGreyFloat32,  // not readable: the tool takes at most 16 bits a sample
};

// The pages as one TIFF file of that kind at 300 dpi, one directory each.
std::string TiffBytes(const std::vector<PbmPage>& pages, TiffKind kind);

// Writes bytes to a file; false when it cannot.
bool WriteBytes(const std::string& path, const std::string& bytes);

#endif
