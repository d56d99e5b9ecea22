#ifndef QKPAGE_TESTS_PAGE_FILES_H
#define QKPAGE_TESTS_PAGE_FILES_H

// Pages for the tool's tests: a small page with text-like lines, rule lines and a ring,
// and writers of every format the tool reads, through libpng and libtiff.

#include <cstdint>
#include <string>
#include <vector>

#include "pbm.h"
#include "raster.h"

// A 317 x 200 page: three lines of letter-like shapes (bars and rings), a horizontal rule
// under them, a vertical rule at the right, a large ring with a hole and a speck of one
// pixel at (12, 5).
PbmPage TestPage();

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

// The pages as one G4 TIFF file in which page `damaged` (from 0) holds bytes that are
// no G4 data, so that it cannot be decoded while its directory is sound.
std::string TiffWithDamagedPage(const std::vector<PbmPage>& pages, int damaged);

// A TIFF file whose one directory claims a page of width x height pixels of that kind
// (kBitmapG4, kGreyLzw or kGrey16, uncompressed), with a single strip of 16 bytes.
std::string TiffClaimingSize(int width, int height, TiffKind kind);

// A PNG file of about 70 bytes whose header claims an 8-bit grey page of width x height
// pixels, followed by a few bytes of compressed data and its end.
std::string PngClaimingSize(int width, int height);

// Writes bytes to a file; false when it cannot.
bool WriteBytes(const std::string& path, const std::string& bytes);

#endif
