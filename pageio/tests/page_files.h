#ifndef QKPAGE_PAGEIO_TESTS_PAGE_FILES_H
#define QKPAGE_PAGEIO_TESTS_PAGE_FILES_H

// Page files for the tests of the page file layer and of the tool: writers of every
// format the readers take, through libpng and libtiff, of pages such as the support
// layer's TestPage(), and the readers' pages of such files.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pbm.h"
#include "raster.h"
#include "synthetic_page.h"  // TestPage(), the page most tests write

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

enum class JpegKind { kGrey, kColour, kCmyk, kProgressiveGrey };

// The page as a JPEG of that kind at 300 dpi (a JFIF density per centimetre for
// kColour), at a quality high enough that binarising gives the page back. kCmyk is
// stored inverted with the Adobe marker, as CMYK JPEGs are. An orientation of 1 to 8
// adds an Exif block with that orientation tag.
std::string JpegBytes(const PbmPage& page, JpegKind kind, int orientation = 0);

// A JPEG file of a few hundred bytes whose header claims a grey page of width x height
// pixels: a valid 8 x 8 image with its sides rewritten.
std::string JpegClaimingSize(int width, int height);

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

// Every page of the bytes, each binarised as the tool does with Otsu's threshold. False
// with `error` set when the bytes cannot be decoded.
bool DecodeBitmaps(const std::string& bytes, std::vector<qkpage::Raster>& pages,
                   std::string* error = nullptr);

// The first page of the bytes as decoded, not binarised (an empty raster when there is
// none).
qkpage::Raster DecodeFirstPage(const std::string& bytes);

// The red, green and blue of pixel (x, y) of a colour raster.
std::array<int, 3> ColourAt(const qkpage::Raster& picture, int x, int y);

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
