// The readers on generated files of every format: the page that comes out, once
// binarised, is the page that went in; several pages come out in order; bad files give
// a short reason.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "page_files.h"
#include "read_image.h"

namespace {

using qkpage::Raster;

struct FormatCase {
    const char* name;
    std::function<std::string(const PbmPage&)> write;
    const char* format;
    const char* compression;
    int resolution;  // what the file says, 0 for nothing
};

const FormatCase kFormats[] = {
    {"pbm_plain", [](const PbmPage& p) { return NetpbmBytes(p, Netpbm::kPlainBitmap); }, "pbm",
     "plain", 0},
    {"pbm_raw", [](const PbmPage& p) { return NetpbmBytes(p, Netpbm::kRawBitmap); }, "pbm", "raw",
     0},
    {"pgm_plain", [](const PbmPage& p) { return NetpbmBytes(p, Netpbm::kPlainGrey); }, "pgm",
     "plain", 0},
    {"pgm_raw", [](const PbmPage& p) { return NetpbmBytes(p, Netpbm::kRawGrey); }, "pgm", "raw", 0},
    {"pgm_raw_16bit", [](const PbmPage& p) { return NetpbmBytes(p, Netpbm::kRawGrey16); }, "pgm",
     "raw", 0},
    {"ppm_plain", [](const PbmPage& p) { return NetpbmBytes(p, Netpbm::kPlainColour); }, "ppm",
     "plain", 0},
    {"ppm_raw", [](const PbmPage& p) { return NetpbmBytes(p, Netpbm::kRawColour); }, "ppm", "raw",
     0},
    {"png_bitmap", [](const PbmPage& p) { return PngBytes(p, PngKind::kBitmap); }, "png", "deflate",
     300},
    {"png_grey", [](const PbmPage& p) { return PngBytes(p, PngKind::kGrey); }, "png", "deflate",
     300},
    {"png_grey_16bit", [](const PbmPage& p) { return PngBytes(p, PngKind::kGrey16); }, "png",
     "deflate", 300},
    {"png_colour", [](const PbmPage& p) { return PngBytes(p, PngKind::kColour); }, "png", "deflate",
     300},
    {"png_alpha", [](const PbmPage& p) { return PngBytes(p, PngKind::kColourAlpha); }, "png",
     "deflate", 300},
    {"png_palette", [](const PbmPage& p) { return PngBytes(p, PngKind::kPalette); }, "png",
     "deflate", 300},
    {"png_interlaced", [](const PbmPage& p) { return PngBytes(p, PngKind::kInterlacedGrey); },
     "png", "deflate", 300},
    {"jpeg_grey", [](const PbmPage& p) { return JpegBytes(p, JpegKind::kGrey); }, "jpeg", "jpeg",
     300},
    {"jpeg_colour", [](const PbmPage& p) { return JpegBytes(p, JpegKind::kColour); }, "jpeg",
     "jpeg", 300},
    {"jpeg_cmyk", [](const PbmPage& p) { return JpegBytes(p, JpegKind::kCmyk); }, "jpeg", "jpeg",
     300},
    {"jpeg_progressive", [](const PbmPage& p) { return JpegBytes(p, JpegKind::kProgressiveGrey); },
     "jpeg", "jpeg-progressive", 300},
    {"tiff_bitmap", [](const PbmPage& p) { return TiffBytes({p}, TiffKind::kBitmapNone); }, "tiff",
     "none", 300},
    {"tiff_g4", [](const PbmPage& p) { return TiffBytes({p}, TiffKind::kBitmapG4); }, "tiff",
     "ccitt-g4", 300},
    {"tiff_g3", [](const PbmPage& p) { return TiffBytes({p}, TiffKind::kBitmapG3); }, "tiff",
     "ccitt-g3", 300},
    {"tiff_packbits", [](const PbmPage& p) { return TiffBytes({p}, TiffKind::kBitmapPackBits); },
     "tiff", "packbits", 300},
    {"tiff_min_is_black",
     [](const PbmPage& p) { return TiffBytes({p}, TiffKind::kBitmapMinIsBlack); }, "tiff", "none",
     300},
    {"tiff_tiled", [](const PbmPage& p) { return TiffBytes({p}, TiffKind::kBitmapTiled); }, "tiff",
     "none", 300},
    {"tiff_grey_lzw", [](const PbmPage& p) { return TiffBytes({p}, TiffKind::kGreyLzw); }, "tiff",
     "lzw", 300},
    {"tiff_grey_16bit", [](const PbmPage& p) { return TiffBytes({p}, TiffKind::kGrey16); }, "tiff",
     "none", 300},
    {"tiff_colour_deflate",
     [](const PbmPage& p) { return TiffBytes({p}, TiffKind::kColourDeflate); }, "tiff", "deflate",
     300},
};

void PrintTo(const FormatCase& format, std::ostream* out) {
    *out << format.name;
}

class ReaderFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(ReaderFormat, GivesBackThePageThatWasWritten) {
    const FormatCase& format = GetParam();
    const PbmPage page = TestPage();
    const std::string bytes = format.write(page);
    ASSERT_FALSE(bytes.empty());
    std::vector<Raster> pages;
    std::string error;
    ASSERT_TRUE(DecodeBitmaps(bytes, pages, &error)) << error;
    ASSERT_EQ(pages.size(), 1u);
    const Raster& read = pages[0];
    EXPECT_EQ(read.width, page.width);
    EXPECT_EQ(read.height, page.height);
    EXPECT_EQ(read.stride, static_cast<std::size_t>(page.stride));
    EXPECT_EQ(read.format, format.format);
    EXPECT_EQ(read.compression, format.compression);
    EXPECT_EQ(read.x_resolution, format.resolution);
    EXPECT_EQ(read.y_resolution, format.resolution);
    EXPECT_TRUE(read.pixels == page.bits) << "the pixels differ";
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, ReaderFormat, testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

// The page with pixel (x, y) taken from (y, x), or mirrored.
PbmPage Transposed(const PbmPage& page) {
    PbmPage out;
    out.width = page.height;
    out.height = page.width;
    out.stride = (out.width + 7) / 8;
    out.bits.assign(static_cast<std::size_t>(out.stride) * out.height, 0);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            if (page.pixel(y, x)) out.bits[y * out.stride + x / 8] |= 0x80 >> (x % 8);
    return out;
}

PbmPage Mirrored(const PbmPage& page, bool left_right) {
    PbmPage out = page;
    std::fill(out.bits.begin(), out.bits.end(), 0);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            const int from_x = left_right ? page.width - 1 - x : x;
            const int from_y = left_right ? y : page.height - 1 - y;
            if (page.pixel(from_x, from_y)) out.bits[y * out.stride + x / 8] |= 0x80 >> (x % 8);
        }
    return out;
}

// A camera stores the page as it was held and tags how to turn it; the reader gives the
// page as it is meant to be seen, as viewers and browsers show it.
TEST(ReaderJpeg, TheExifOrientationTurnsThePageUpright) {
    const PbmPage upright = TestPage();
    const auto left_right = [](const PbmPage& p) { return Mirrored(p, true); };
    const auto top_bottom = [](const PbmPage& p) { return Mirrored(p, false); };
    // What the camera stored for each tag, made from the upright page.
    const PbmPage stored[] = {
        upright,                                      // 1: as stored
        left_right(upright),                          // 2: mirrored
        left_right(top_bottom(upright)),              // 3: upside down
        top_bottom(upright),                          // 4: mirrored upside down
        Transposed(upright),                          // 5: transposed
        Transposed(left_right(upright)),              // 6: held turned anticlockwise
        left_right(top_bottom(Transposed(upright))),  // 7: transversed
        left_right(Transposed(upright)),              // 8: held turned clockwise
    };
    for (int orientation = 1; orientation <= 8; ++orientation) {
        std::vector<Raster> pages;
        std::string error;
        ASSERT_TRUE(DecodeBitmaps(JpegBytes(stored[orientation - 1], JpegKind::kGrey, orientation),
                                  pages, &error))
            << error;
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].width, upright.width) << "orientation " << orientation;
        EXPECT_EQ(pages[0].height, upright.height) << "orientation " << orientation;
        EXPECT_TRUE(pages[0].pixels == upright.bits) << "orientation " << orientation;
    }
}

// Three different pages: the second and third are the first shifted down.
std::vector<PbmPage> ThreePages() {
    std::vector<PbmPage> pages(3, TestPage());
    for (int k = 1; k < 3; ++k) {
        PbmPage& page = pages[k];
        page.bits.insert(page.bits.begin(), page.stride * 7 * k, 0);
        page.bits.resize(page.stride * page.height);
    }
    return pages;
}

TEST(ReaderPages, EveryPageOfAMultiPageTiffInOrder) {
    const std::vector<PbmPage> written = ThreePages();
    for (TiffKind kind : {TiffKind::kBitmapG4, TiffKind::kGreyLzw}) {
        std::vector<Raster> pages;
        std::string error;
        ASSERT_TRUE(DecodeBitmaps(TiffBytes(written, kind), pages, &error)) << error;
        ASSERT_EQ(pages.size(), 3u);
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(pages[k].pixels == written[k].bits) << "page " << k + 1;
    }
}

TEST(ReaderPages, NetpbmImagesOneAfterAnother) {
    const std::vector<PbmPage> written = ThreePages();
    const std::string bytes = NetpbmBytes(written[0], Netpbm::kRawBitmap) +
                              NetpbmBytes(written[1], Netpbm::kPlainGrey) + "\n" +
                              NetpbmBytes(written[2], Netpbm::kRawColour);
    std::vector<Raster> pages;
    std::string error;
    ASSERT_TRUE(DecodeBitmaps(bytes, pages, &error)) << error;
    ASSERT_EQ(pages.size(), 3u);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(pages[k].pixels == written[k].bits) << "page " << k + 1;
}

TEST(ReaderPages, DecodingStopsWhenTheSinkSaysSo) {
    const std::string bytes = TiffBytes(ThreePages(), TiffKind::kBitmapG4);
    int seen = 0;
    EXPECT_TRUE(qkpage::DecodePages(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), qkpage::DecodeLimits(),
        [&](Raster&&, int) { return ++seen < 2; }, nullptr));
    EXPECT_EQ(seen, 2);
}

struct BadCase {
    const char* name;
    std::function<std::string()> bytes;
    const char* reason;  // a part of the error
};

std::string Cut(std::string bytes, double share) {
    bytes.resize(static_cast<std::size_t>(bytes.size() * share));
    return bytes;
}

// A TIFF whose strips claim more bytes than the file has: cut inside the pixel data.
std::string CutTiff() {
    return Cut(TiffBytes({TestPage()}, TiffKind::kBitmapNone), 0.5);
}

// A TIFF whose header promises a size past the library's coordinates.
std::string WideTiff() {
    PbmPage wide;
    wide.width = 70000;
    wide.height = 2;
    wide.stride = (wide.width + 7) / 8;
    wide.bits.assign(wide.stride * wide.height, 0);
    return TiffBytes({wide}, TiffKind::kBitmapG4);
}

std::string WidePng() {
    PbmPage wide;
    wide.width = 65536;
    wide.height = 1;
    wide.stride = (wide.width + 7) / 8;
    wide.bits.assign(wide.stride, 0);
    return PngBytes(wide, PngKind::kBitmap);
}

const BadCase kBadFiles[] = {
    {"empty", [] { return std::string(); }, "empty file"},
    {"text", [] { return std::string("hello, world\n"); }, "not an image"},
    // Formats people hand over are named, with what to do.
    {"pdf", [] { return std::string("%PDF-1.7\n%\xe2\xe3\xcf\xd3\n1 0 obj\n"); },
     "not an image this reads but a PDF document: render its pages first"},
    {"gif", [] { return std::string("GIF89a\x10\0\x10\0\x80\0\0", 13); },
     "not an image this reads but a GIF picture: convert it to PNG or TIFF first (PBM, PGM, PPM, "
     "PNG, JPEG or TIFF expected)"},
    {"webp", [] { return std::string("RIFF\x24\0\0\0WEBPVP8 ", 16); }, "a WebP picture"},
    {"bmp", [] { return std::string("BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 18); },
     "a BMP picture"},
    {"text_starting_like_bmp", [] { return std::string("BMW cars and other words\n"); },
     "not an image (PBM"},
    {"jpeg_marker_past_the_end",
     [] { return std::string("\xFF\xD8\xFF\xE0", 4) + std::string(100, 'x'); }, "truncated"},
    {"jpeg_without_image", [] { return std::string("\xFF\xD8\xFF\xD9", 4); }, "no image"},
    {"jpeg_truncated", [] { return Cut(JpegBytes(TestPage(), JpegKind::kGrey), 0.5); },
     "truncated"},
    {"jpeg_progressive_truncated",
     [] { return Cut(JpegBytes(TestPage(), JpegKind::kProgressiveGrey), 0.5); }, "truncated"},
    {"jpeg_header_claiming_a_huge_page", [] { return JpegClaimingSize(20000, 20000); },
     "20000 x 20000 pixels cannot be held in"},
    {"pbm_truncated", [] { return Cut(NetpbmBytes(TestPage(), Netpbm::kRawBitmap), 0.7); },
     "truncated"},
    {"pbm_plain_truncated", [] { return Cut(NetpbmBytes(TestPage(), Netpbm::kPlainBitmap), 0.7); },
     "truncated"},
    {"pgm_truncated", [] { return Cut(NetpbmBytes(TestPage(), Netpbm::kRawGrey), 0.99); },
     "truncated"},
    {"pbm_bad_header", [] { return std::string("P4\n12 x\n"); }, "bad header"},
    {"pbm_bad_pixel", [] { return std::string("P1\n2 2\n0 1\n2 0\n"); }, "bad pixel"},
    {"pgm_sample_above_maxval", [] { return std::string("P2\n2 1\n10\n5 11\n"); }, "bad sample"},
    {"pgm_maxval_too_deep", [] { return std::string("P5\n2 1\n70000\n") + std::string(8, 'x'); },
     "unsupported depth"},
    {"pbm_too_wide", [] { return std::string("P4\n70000 1\n") + std::string(8750, '\0'); },
     "too large for 16-bit coordinates"},
    {"pbm_empty_image", [] { return std::string("P4\n0 5\n"); }, "empty image"},
    {"png_truncated", [] { return Cut(PngBytes(TestPage(), PngKind::kGrey), 0.5); }, "truncated"},
    {"png_header_only", [] { return std::string("\x89PNG\r\n\x1a\n", 8); }, "truncated"},
    {"png_too_wide", WidePng, "too large for 16-bit coordinates"},
    {"tiff_truncated", CutTiff, "truncated"},
    {"tiff_header_only", [] { return std::string("II*\0", 4); }, "truncated"},
    {"tiff_bad_directory", [] { return std::string("II*\0\x08\0\0\0\xFF\xFF", 10); }, "TIFF"},
    {"tiff_too_wide", WideTiff, "too large for 16-bit coordinates"},
    {"tiff_float_samples", [] { return TiffBytes({TestPage()}, TiffKind::kGreyFloat32); },
     "unsupported depth (32-bit floating-point samples)"},
};

void PrintTo(const BadCase& bad, std::ostream* out) {
    *out << bad.name;
}

class ReaderBadFile : public testing::TestWithParam<BadCase> {};

TEST_P(ReaderBadFile, FailsWithAOneLineReason) {
    std::vector<Raster> pages;
    std::string error;
    EXPECT_FALSE(DecodeBitmaps(GetParam().bytes(), pages, &error));
    EXPECT_TRUE(pages.empty());
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Reasons, ReaderBadFile, testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReaderLimits, APageWithMorePixelsThanAllowedIsRefusedInEveryFormat) {
    qkpage::DecodeLimits limits;
    limits.max_pixels = 1000;
    for (const std::string& bytes :
         {PngBytes(TestPage(), PngKind::kGrey), JpegBytes(TestPage(), JpegKind::kGrey),
          TiffBytes({TestPage()}, TiffKind::kBitmapG4),
          NetpbmBytes(TestPage(), Netpbm::kRawGrey)}) {
        std::string error;
        EXPECT_FALSE(qkpage::DecodePages(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), limits,
            [](Raster&&, int) { return true; }, &error));
        EXPECT_NE(error.find("too large (1 megapixel; --max-megapixels raises the limit)"),
                  std::string::npos)
            << error;
    }
}

TEST(ReaderFile, AMissingFileSaysWhy) {
    std::string error;
    EXPECT_FALSE(qkpage::ReadPages(
        "/nonexistent/page.png", qkpage::DecodeLimits(), [](Raster&&, int) { return true; },
        &error));
    EXPECT_EQ(error, "cannot read: No such file or directory");
}

}  // namespace
