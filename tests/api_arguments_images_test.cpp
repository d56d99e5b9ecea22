// Wrong arguments to the image operations: null images, records and buffers,
// coordinates and rectangles outside the image or inverted, unknown codes and modes.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <vector>

#include "handles.h"
#include "helpers/api_table.h"
#include "helpers/cc_lists.h"
#include "qktoolbox.h"
#include "random_image.h"

namespace {

// Builds tables of ApiCase rows, each pairing a function name and a description with a lambda that
// calls the image function and checks the outcome. The lambdas make their own images when they
// run, so building a table touches no image and no case sees the drawing of another. Calls that
// must leave an image alone go through Unchanged, which compares the sample before and after.
// Pointer arguments go through EachPointerNull, whose mask tells the lambda which of them to
// replace by null. The row functions join such lists, and QK_API_TABLE at the end takes the four
// joined tables.
constexpr int kWidth = 20;
constexpr int kHeight = 6;

// A binary kWidth x kHeight image with random pixels and padding, the same every time.
ImagePtr Sample(unsigned char pixel_type = QK_PIXEL_BINARY) {
    std::mt19937 rng(7);
    if (pixel_type == QK_PIXEL_BINARY)
        return RandomBinaryImage(rng, kWidth, kHeight, 0.5, Padding::kRandom);
    // Grey and colour samples are filled here byte by byte. The loop goes by line_bytes rather
    // than the width, so it covers the whole buffer whatever number of bytes a pixel takes.
    ImagePtr image(QKImageGenerateEmpty(kWidth, kHeight, pixel_type, 300, 300));
    for (int i = 0; i < image->height * image->line_bytes; ++i)
        image->buffer[i] = static_cast<unsigned char>(rng());
    return image;
}

// Copies the pixels together with the padding bits, treating the buffer as height * line_bytes
// bytes in one block. For the binary sample that is 6 * 3 = 18 bytes. The image must not be null.
std::vector<unsigned char> Bytes(const _qk_image* image) {
    return std::vector<unsigned char>(image->buffer,
                                      image->buffer + image->height * image->line_bytes);
}

// Runs `draw` on a sample image and expects every byte and the geometry to stay.
void ExpectUnchanged(const std::function<void(_qk_image*)>& draw) {
    // The image is made afresh for each run, so a draw that fails its case cannot spoil the next
    // one.
    ImagePtr image = Sample();
    // This has to be a copy taken before the draw; a pointer into the buffer would show the
    // changed bytes on both sides of the comparison.
    const std::vector<unsigned char> before = Bytes(image.get());
    draw(image.get());
    // The height has no check of its own: with line_bytes held at 3 below, another height would
    // give a vector of another length and fail here.
    EXPECT_EQ(Bytes(image.get()), before);
    EXPECT_EQ(image->width, kWidth);
    // For the sample this is (20 + 7) / 8 = 3. The geometry checks matter for calls such as
    // QKImageLeftRightCut, which could change the width while leaving bytes as they were.
    EXPECT_EQ(image->line_bytes, (kWidth + 7) / 8);
}

// Wraps a draw into a table row. The draw runs only when the case does, long after this call has
// returned.
ApiCase Unchanged(const std::string& function, const std::string& what,
                  std::function<void(_qk_image*)> draw) {
    // The callable is captured by value because the parameter is gone by the time the case runs.
    return {function, what, [draw] { ExpectUnchanged(draw); }};
}

// A component of two runs in rows 1 and 2 of the sample's columns 2 to 9.
CCPtr SampleCC() {
    // The box is half open: columns 2 up to but not including 10, rows 1 up to but not including
    // 3. The last argument, 12, equals the 6 + 6 pixels of the two runs appended below, so
    // changing a run means changing the box and this number too.
    CCPtr cc(MakeCC(2, 1, 10, 3, 12));
    // Start, end and row, with the end left out: columns 2 to 7 of row 1, and in the next call
    // columns 4 to 9 of row 2.
    AppendRun(cc.get(), 2, 8, 1);
    AppendRun(cc.get(), 4, 10, 2);
    return cc;
}

// Creation, read-out and single pixel cases. Zero sizes are accepted and give an image record,
// whereas indices outside the image give 0 or null from the getters and leave the image alone in
// the setters.
std::vector<ApiCase> RecordRows() {
    return Rows({
        {
            {"QKImageGenerateEmpty", "width 0 gives lines of 0 bytes",
             [] {
                 ImagePtr image(QKImageGenerateEmpty(0, 3, QK_PIXEL_BINARY, 0, 0));
                 // ASSERT rather than EXPECT: on failure it returns from the lambda, so the reads
                 // through the pointer below are not reached with a null image.
                 ASSERT_NE(image, nullptr);
                 EXPECT_EQ(image->line_bytes, 0);
                 EXPECT_EQ(image->height, 3);
             }},
            {"QKImageGenerateEmpty", "height 0 gives no lines",
             [] {
                 ImagePtr image(QKImageGenerateEmpty(9, 0, QK_PIXEL_BINARY, 0, 0));
                 ASSERT_NE(image, nullptr);
                 EXPECT_EQ(QKImageLineNGet(image.get(), 0), nullptr);
             }},
            {"QKImageGenerateEmpty", "unknown pixel type 7 takes width bytes a line",
             [] {
                 ImagePtr image(QKImageGenerateEmpty(9, 2, 7, 0, 0));
                 ASSERT_NE(image, nullptr);
                 EXPECT_EQ(image->pixel_type, 7);
                 // A binary line of 9 pixels would need only 2 bytes, so 9 shows that the unknown
                 // type is sized at one byte a pixel.
                 EXPECT_EQ(image->line_bytes, 9);
             }},
            {"QKImageFree", "null image does nothing", [] { QKImageFree(nullptr); }},
            {"QKImageWidthGet", "null image gives 0",
             [] { EXPECT_EQ(QKImageWidthGet(nullptr), 0); }},
            {"QKImageHeightGet", "null image gives 0",
             [] { EXPECT_EQ(QKImageHeightGet(nullptr), 0); }},
            {"QKImageLineBytesGet", "null image gives 0",
             [] { EXPECT_EQ(QKImageLineBytesGet(nullptr), 0); }},
            {"QKImageLineArrayGet", "null image gives null",
             [] { EXPECT_EQ(QKImageLineArrayGet(nullptr), nullptr); }},
            {"QKImageLineNGet", "null image gives null",
             [] { EXPECT_EQ(QKImageLineNGet(nullptr, 0), nullptr); }},
            {"QKImageLineNGet", "line at the height gives null",
             [] { EXPECT_EQ(QKImageLineNGet(Sample().get(), kHeight), nullptr); }},
            {"QKImageLineNGet", "line 65535 gives null",
             [] { EXPECT_EQ(QKImageLineNGet(Sample().get(), 65535), nullptr); }},
            {"QKImageResSet", "null image does nothing", [] { QKImageResSet(nullptr, 1, 2); }},
            {"QKImagePixelSet", "null image does nothing",
             [] { QKImagePixelSet(nullptr, 0, 0, 1); }},
            Unchanged("QKImagePixelSet", "column -1 does nothing",
                      [](_qk_image* image) { QKImagePixelSet(image, -1, 0, 1); }),
            Unchanged("QKImagePixelSet", "row -1 does nothing",
                      [](_qk_image* image) { QKImagePixelSet(image, 0, -1, 1); }),
            Unchanged("QKImagePixelSet", "column at the width does nothing",
                      [](_qk_image* image) {
                          // Column 20 falls in the padding of the third byte, memory that exists,
                          // so a check against the bytes of the line would let it through. Both
                          // values are written because a random padding bit may already equal one
                          // of them and hide the change.
                          QKImagePixelSet(image, kWidth, 0, 1);
                          QKImagePixelSet(image, kWidth, 0, 0);
                      }),
            Unchanged("QKImagePixelSet", "row at the height does nothing",
                      [](_qk_image* image) { QKImagePixelSet(image, 0, kHeight, 0); }),
            Unchanged("QKImagePixelSet", "most negative column does nothing",
                      [](_qk_image* image) { QKImagePixelSet(image, INT_MIN, INT_MIN, 0); }),
            {"QKImagePixelGet", "null image gives 0",
             [] { EXPECT_EQ(QKImagePixelGet(nullptr, 0, 0), 0); }},
            {"QKImagePixelGet", "column at the width gives 0 even over set padding",
             [] {
                 ImagePtr image = Sample();
                 // Filling with 255 sets the padding bits as well. A read of column 20 without a
                 // check against the width would find a set bit and give 1.
                 QKImageSet(image.get(), 255);
                 EXPECT_EQ(QKImagePixelGet(image.get(), kWidth, 0), 0);
             }},
            {"QKImagePixelGet", "row at the height gives 0",
             [] { EXPECT_EQ(QKImagePixelGet(Sample().get(), 0, kHeight), 0); }},
            {"QKImageByteGet", "null image gives 0",
             [] { EXPECT_EQ(QKImageByteGet(nullptr, 0, 0), 0); }},
            {"QKImageByteGet", "byte at line_bytes gives 0",
             [] { EXPECT_EQ(QKImageByteGet(Sample().get(), (kWidth + 7) / 8, 0), 0); }},
            {"QKImageByteGet", "line at the height gives 0",
             [] { EXPECT_EQ(QKImageByteGet(Sample().get(), 0, kHeight), 0); }},
            {"QKImageByteAddressGet", "null image gives null",
             [] { EXPECT_EQ(QKImageByteAddressGet(nullptr, 0, 0), nullptr); }},
            {"QKImageByteAddressGet", "byte at line_bytes gives null",
             [] {
                 EXPECT_EQ(QKImageByteAddressGet(Sample().get(), (kWidth + 7) / 8, 0), nullptr);
             }},
            {"QKImageByteAddressGet", "line at the height gives null",
             [] { EXPECT_EQ(QKImageByteAddressGet(Sample().get(), 0, kHeight), nullptr); }},
            {"QKImageSet", "null image does nothing", [] { QKImageSet(nullptr, 255); }},
            {"ImageBytePropertyGet", "null byte gives 0",
             [] {
                 // A known property and the value 0 are both tried, since the null check has to
                 // come before the property is looked at.
                 EXPECT_EQ(ImageBytePropertyGet(nullptr, QK_BYTE_SET_COUNT), 0);
                 EXPECT_EQ(ImageBytePropertyGet(nullptr, 0), 0);
             }},
            {"ImageBytePropertyGet", "unknown property 3 gives the byte",
             [] {
                 // The value has a mixture of set and clear bits, so a count of bits or a plain 0
                 // could not be taken for the byte itself.
                 unsigned char byte = 0x5A;
                 EXPECT_EQ(ImageBytePropertyGet(&byte, 3), 0x5A);
             }},
            {"ImageBytePropertyGet", "unknown property 255 gives the byte",
             [] {
                 unsigned char byte = 0x81;
                 EXPECT_EQ(ImageBytePropertyGet(&byte, 255), 0x81);
             }},
        },
        EachPointerNull("QKImageResGet", {"image", "x resolution", "y resolution"},
                        [](unsigned mask) {
                            // The two resolutions differ so that swapped outputs would show. In
                            // the mask, bit 0 stands for the image, bit 1 for x and bit 2 for y,
                            // and a set bit means that Or passes null in place of the pointer.
                            ImagePtr image(QKImageGenerateEmpty(1, 1, 0, 300, 200));
                            // The start value 7 is neither 0 nor a resolution of the image, which
                            // tells an output that was never written from one that was set to 0.
                            unsigned short x = 7, y = 7;
                            QKImageResGet(Or(mask, 0, image.get()), Or(mask, 1, &x),
                                          Or(mask, 2, &y));
                            const bool has = !(mask & 1);
                            // An output passed as null keeps its 7, whatever the image is.
                            // Otherwise a null image gives 0 and a real one its resolution: mask 1
                            // expects 0 and 0, mask 2 expects x = 7 and y = 200.
                            EXPECT_EQ(x, mask & 2 ? 7 : has ? 300 : 0);
                            EXPECT_EQ(y, mask & 4 ? 7 : has ? 200 : 0);
                        }),
    });
}

// Makes a row that expects QKImageGenerateTrans to return null for the given rectangle and
// conversion. The data is valid in each case, so the refusal has to come from one of those two
// arguments.
ApiCase TransposeRefused(const std::string& what, _qk_rect rect, unsigned char conversion) {
    // Captured by value, since the parameters do not outlive this function and the case runs
    // later.
    return {"QKImageGenerateTrans", what, [=] {
                static unsigned char rows[2][4] = {{0xF0, 0x0F}, {0xAA, 0x55}};
                // The function takes its input as a table of row pointers passed through an
                // unsigned char pointer, hence the cast below. QKImageGenerate gets the bytes
                // themselves instead.
                unsigned char* table[2] = {rows[0], rows[1]};
                // Captured values are const inside the lambda, and the call needs the address of a
                // rectangle that it may change.
                _qk_rect r = rect;
                EXPECT_EQ(QKImageGenerateTrans(&r, conversion,
                                               reinterpret_cast<unsigned char*>(table), 0, 0, 0, 0),
                          nullptr);
            }};
}

// Cases for making images from raw bytes and for resizing. An empty rectangle or a size of 0 still
// gives an image, while an inverted rectangle, a null argument that is needed or a source that is
// not binary gives null.
std::vector<ApiCase> ConstructionRows() {
    // Static because the lambdas use it without capturing it and run after this function has
    // returned. The first 4 bytes are given and the rest are 0.
    static unsigned char raster[4 * kHeight] = {0xF0, 0x0F, 0xAA, 0x55};
    return Rows({
        EachPointerNull("QKImageGenerate", {"rect", "data"},
                        [](unsigned mask) {
                            _qk_rect rect{0, 0, 16, 2};
                            EXPECT_EQ(QKImageGenerate(Or(mask, 0, &rect), 0, Or(mask, 1, raster), 4,
                                                      0, 0, 0),
                                      nullptr);
                        }),
        EachPointerNull("QKImageGenerateTrans", {"rect", "data"},
                        [](unsigned mask) {
                            // The two rows start 4 bytes apart in the raster. The table can be
                            // local, as it is used only during the call below.
                            unsigned char* table[2] = {raster, raster + 4};
                            _qk_rect rect{0, 0, 16, 2};
                            EXPECT_EQ(QKImageGenerateTrans(
                                          Or(mask, 0, &rect), 0,
                                          Or(mask, 1, reinterpret_cast<unsigned char*>(table)), 0,
                                          0, 0, 0),
                                      nullptr);
                        }),
        {
            {"QKImageGenerate", "null data for a rectangle without rows gives an image",
             [] {
                 // Top and bottom are both 3, so there are no rows to read and the null data is
                 // accepted. The same null with a rectangle of two rows is refused in the rows
                 // above.
                 _qk_rect rect{0, 3, 16, 3};
                 ImagePtr image(QKImageGenerate(&rect, 0, nullptr, 4, 1, 0, 0));
                 ASSERT_NE(image, nullptr);
                 EXPECT_EQ(image->height, 0);
             }},
            {"QKImageGenerate", "inverted columns give null",
             [] {
                 // Only the columns are inverted, from 9 back to 3; the rows 0 to 2 are fine. The
                 // next case inverts only the rows, so each direction needs a check of its own.
                 _qk_rect rect{9, 0, 3, 2};
                 EXPECT_EQ(QKImageGenerate(&rect, 1, raster, 4, 0, 0, 0), nullptr);
             }},
            {"QKImageGenerate", "inverted rows give null",
             [] {
                 _qk_rect rect{0, 2, 4, 1};
                 EXPECT_EQ(QKImageGenerate(&rect, 0, raster, 4, 0, 0, 0), nullptr);
             }},
            {"QKImageGenerate", "unknown conversion 200 copies as grey",
             [] {
                 // Columns 1 and 2 of row 0, since the right edge 3 is left out. At one byte a
                 // pixel they are the raster bytes 0x0F and 0xAA expected below.
                 _qk_rect rect{1, 0, 3, 1};
                 ImagePtr image(QKImageGenerate(&rect, 200, raster, 4, 0, 0, 0));
                 ASSERT_NE(image, nullptr);
                 EXPECT_EQ(image->pixel_type, QK_PIXEL_GREY);
                 EXPECT_EQ(image->line_table[0][0], 0x0F);
                 EXPECT_EQ(image->line_table[0][1], 0xAA);
             }},
            TransposeRefused("inverted rectangle gives null", {8, 2, 0, 0}, 0),
            TransposeRefused("conversion 1 gives null", {0, 0, 8, 2}, 1),
            TransposeRefused("conversion 5 gives null", {0, 0, 8, 2}, 5),
            {"QKImageResize", "null image gives null",
             [] { EXPECT_EQ(QKImageResize(nullptr, 5, 5, 0, 0, 0), nullptr); }},
            {"QKImageResize", "grey image gives null",
             [] { EXPECT_EQ(QKImageResize(Sample(QK_PIXEL_GREY).get(), 5, 5, 0, 0, 0), nullptr); }},
            {"QKImageResize", "colour image gives null",
             [] {
                 EXPECT_EQ(QKImageResize(Sample(QK_PIXEL_COLOUR).get(), 5, 5, 0, 0, 0), nullptr);
             }},
            {"QKImageResize", "width 0 gives an image without columns",
             [] {
                 ImagePtr image(QKImageResize(Sample().get(), 0, 5, 0, 1, 1));
                 ASSERT_NE(image, nullptr);
                 // Only the width collapses: the 5 rows asked for must still be there, each
                 // without pixels.
                 EXPECT_EQ(image->width, 0);
                 EXPECT_EQ(image->height, 5);
             }},
            {"QKImageResize", "height 0 gives an image without rows",
             [] {
                 ImagePtr image(QKImageResize(Sample().get(), 5, 0, 0, 0, 0));
                 ASSERT_NE(image, nullptr);
                 EXPECT_EQ(image->height, 0);
             }},
            {"QKImageResize", "negative threshold sets every pixel whose cell is sampled",
             [] {
                 // The source has no set pixels, so the set pixel checked below can come only from
                 // the threshold of -1. Going from 10 x 10 to 5 x 5 gives each target pixel a cell
                 // of 2 x 2 source pixels.
                 ImagePtr blank(QKImageGenerateEmpty(10, 10, QK_PIXEL_BINARY, 0, 0));
                 ImagePtr image(QKImageResize(blank.get(), 5, 5, -1.0f, 0, 0));
                 ASSERT_NE(image, nullptr);
                 // Column 4, row 4 is the last pixel of the result, so the sampling has to reach
                 // the far corner.
                 EXPECT_EQ(QKImagePixelGet(image.get(), 4, 4), 1);
             }},
            {"QKImageResize", "threshold NaN sets nothing",
             [] {
                 ImagePtr full = Sample();
                 // With every source pixel set, an ordinary threshold could be passed everywhere.
                 // Ordered comparisons with NaN are false, so the result must still be empty.
                 QKImageSet(full.get(), 255);
                 ImagePtr image(QKImageResize(full.get(), 5, 5, std::nanf(""), 0, 0));
                 ASSERT_NE(image, nullptr);
                 // Five pixels fit in one byte, so comparing byte 0 of each line covers the whole
                 // result including its 3 padding bits.
                 for (int y = 0; y < 5; ++y)
                     EXPECT_EQ(image->line_table[y][0], 0);
             }},
        },
    });
}

// Read-outs of rectangles reaching past the image (nothing done) or inverted (nothing
// copied): the output is never written.
std::vector<ApiCase> RectGetRows() {
    struct Bad {
        const char* what;
        _qk_rect rect;
    };
    // Each entry breaks one edge and keeps the others valid. The first asks for 21 columns of 20
    // and the second for 7 rows of 6; both must be refused whole, not cut down to the part inside.
    const Bad bad[] = {
        {"right past the width does nothing", {0, 0, kWidth + 1, 1}},
        {"bottom past the height does nothing", {0, 0, 8, kHeight + 1}},
        {"inverted columns copy nothing", {17, 0, 3, 2}},
        {"inverted rows copy nothing", {0, 4, 8, 1}},
    };
    std::vector<ApiCase> rows;
    // The rectangle is copied into each lambda because the array is local and gone when the cases
    // run.
    for (const Bad& b : bad)
        rows.push_back({"QKImageRectGet", b.what, [rect = b.rect] {
                            ImagePtr image = Sample();
                            _qk_rect r = rect;
                            // 64 bytes leave ample room for the first two rectangles, which would
                            // need 3 and 7 bytes, so an unwanted copy shows up as a changed 9
                            // rather than a write past the buffer.
                            std::vector<unsigned char> out(64, 9);
                            QKImageRectGet(image.get(), &r, out.data());
                            EXPECT_EQ(out, std::vector<unsigned char>(64, 9));
                        }});
    return rows;
}

// Stripes, lines, rectangles, frames, blocks, components, read-outs and cuts. Many of the calls
// draw with value 0, which shows only where the sample has set pixels; the random pixels supply
// those.
std::vector<ApiCase> DrawingRows() {
    return Rows({
        {
            {"ImageStripeSet", "null line does nothing", [] { ImageStripeSet(nullptr, 0, 8, 1); }},
            {"ImageStripeSet", "negative start does nothing",
             [] {
                 unsigned char line[2] = {0, 0};
                 // Four pixels from column -1 would still cover columns 0 to 2. The stripe is
                 // dropped whole, not moved or shortened to fit.
                 ImageStripeSet(line, -1, 4, 1);
                 EXPECT_EQ(line[0] | line[1], 0);
             }},
            {"ImageStripeSet", "length 0 does nothing",
             [] {
                 unsigned char line[2] = {0, 0};
                 ImageStripeSet(line, 3, 0, 1);
                 EXPECT_EQ(line[0] | line[1], 0);
             }},
            {"ImageStripeSet", "negative length does nothing",
             [] {
                 unsigned char line[2] = {0, 0};
                 // The end would be 3 - 5 = -2, before the start. A length handled as unsigned
                 // would turn into a huge one, so the sign has to be checked first.
                 ImageStripeSet(line, 3, -5, 1);
                 EXPECT_EQ(line[0] | line[1], 0);
             }},
            {"QKImageLineSet", "null image does nothing",
             [] { QKImageLineSet(nullptr, 0, 0, 5, 0, 1); }},
            Unchanged("QKImageLineSet", "negative start column draws nothing",
                      [](_qk_image* image) { QKImageLineSet(image, -1, 0, 5, 0, 0); }),
            Unchanged("QKImageLineSet", "start column at the width draws nothing",
                      [](_qk_image* image) { QKImageLineSet(image, kWidth, 0, kWidth, 3, 0); }),
            Unchanged("QKImageLineSet", "start row at the height draws nothing",
                      [](_qk_image* image) { QKImageLineSet(image, 0, kHeight, 5, kHeight, 0); }),
            Unchanged("QKImageLineSet", "end past the width draws nothing",
                      [](_qk_image* image) { QKImageLineSet(image, 0, 1, kWidth + 1, 1, 0); }),
            Unchanged("QKImageLineSet", "end past the height draws nothing",
                      [](_qk_image* image) { QKImageLineSet(image, 2, 0, 2, kHeight + 1, 0); }),
            Unchanged("QKImageLineSet", "end before the start draws nothing",
                      [](_qk_image* image) { QKImageLineSet(image, 9, 1, 3, 1, 0); }),
            Unchanged("QKImageLineSet", "slanted line draws nothing",
                      [](_qk_image* image) { QKImageLineSet(image, 0, 0, 5, 5, 0); }),
            Unchanged("QKImageLineSet", "extreme coordinates draw nothing",
                      [](_qk_image* image) { QKImageLineSet(image, INT_MAX, 0, INT_MIN, 0, 0); }),
            {"QKImageRectSet", "null image does nothing",
             [] {
                 QKImageRectSet(nullptr, _qk_rect{0, 0, 5, 5}, 1);
             }},
            Unchanged("QKImageRectSet", "right past the width draws nothing",
                      [](_qk_image* image) {
                          // The right edge of 21 is one past the width. The 20 columns inside the
                          // image must stay as well, because the rectangle is refused rather than
                          // clipped.
                          QKImageRectSet(image, _qk_rect{0, 0, kWidth + 1, 2}, 0);
                      }),
            Unchanged("QKImageRectSet", "inverted columns draw nothing",
                      [](_qk_image* image) {
                          QKImageRectSet(image, _qk_rect{9, 0, 3, 2}, 0);
                      }),
            Unchanged("QKImageRectSet", "inverted rows draw nothing",
                      [](_qk_image* image) {
                          QKImageRectSet(image, _qk_rect{0, 5, 8, 1}, 0);
                      }),
            Unchanged("QKImageRectSet", "rows below the image draw nothing",
                      [](_qk_image* image) {
                          // The top is at row 6, the first row below the image, and the bottom is
                          // the largest 16-bit value.
                          QKImageRectSet(image, _qk_rect{0, kHeight, 8, 65535}, 0);
                      }),
            {"QKImageRectSet 32 bits", "null image does nothing",
             [] {
                 QKImageRectSet(nullptr, tagRECT{0, 0, 5, 5}, 1);
             }},
            Unchanged("QKImageRectSet 32 bits", "negative left draws nothing",
                      [](_qk_image* image) {
                          // The rectangle overlaps the image in columns 0 to 4, yet nothing is
                          // drawn: a negative left refuses it whole.
                          QKImageRectSet(image, tagRECT{-1, 0, 5, 5}, 0);
                      }),
            Unchanged("QKImageRectSet 32 bits", "rows above and below the image draw nothing",
                      [](_qk_image* image) {
                          // The first rectangle ends before row 0 and the second begins at row 6,
                          // so neither covers a row of the image. The height of the first, 0 -
                          // INT_MIN, does not fit in an int, so the extent cannot be worked out by
                          // plain int subtraction.
                          QKImageRectSet(image, tagRECT{0, INT_MIN, 8, 0}, 0);
                          QKImageRectSet(image, tagRECT{0, kHeight, 8, INT_MAX}, 0);
                      }),
            Unchanged("QKImageRectSet 32 bits", "extreme columns draw nothing",
                      [](_qk_image* image) {
                          // The rows 0 to 2 are valid, so only the columns can stop the draw.
                          // Their distance, INT_MAX - INT_MIN, overflows an int.
                          QKImageRectSet(image, tagRECT{INT_MIN, 0, INT_MAX, 3}, 0);
                      }),
            {"QKImageRectBoundSet 32 bits", "null image does nothing",
             [] {
                 QKImageRectBoundSet(nullptr, tagRECT{0, 0, 5, 5}, 1);
             }},
            {"QKImageRectBoundSet", "null image does nothing",
             [] { QKImageRectBoundSet(nullptr, 0, 0, 5, 5, 1); }},
            {"QKImageRectBoundSet by value", "null image does nothing",
             [] {
                 QKImageRectBoundSet(nullptr, _qk_rect{0, 0, 5, 5}, 1);
             }},
            Unchanged("QKImageRectBoundSet by pointer", "null rectangle does nothing",
                      [](_qk_image* image) {
                          // The typed null selects the overload that takes a pointer, apart from
                          // those that take a rectangle by value.
                          QKImageRectBoundSet(image, static_cast<_qk_rect*>(nullptr), 0);
                      }),
            {"QKImageRectBoundSet by pointer", "null image does nothing",
             [] {
                 _qk_rect rect{0, 0, 5, 5};
                 QKImageRectBoundSet(nullptr, &rect, 1);
             }},
            Unchanged(
                "QKImageRectBoundSet", "frame on the whole image draws nothing",
                [](_qk_image* image) { QKImageRectBoundSet(image, 0, 0, kWidth, kHeight, 0); }),
            Unchanged("QKImageRectBoundSet", "inverted frame draws nothing",
                      [](_qk_image* image) { QKImageRectBoundSet(image, 9, 4, 2, 1, 0); }),
            Unchanged(
                "QKImageRectBoundSet 32 bits", "extreme frame draws nothing",
                [](_qk_image* image) {
                    // All four edges are at the limits of int, so moving an edge outward by one
                    // pixel or subtracting one from another would overflow.
                    QKImageRectBoundSet(image, tagRECT{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 0);
                }),
            Unchanged("QKImageRectBoundSet by value", "frame past the image draws nothing",
                      [](_qk_image* image) {
                          QKImageRectBoundSet(image, _qk_rect{0, 0, 65535, 65535}, 0);
                      }),
            {"QKImageRectSet block", "null image does nothing",
             [] {
                 unsigned char data[2] = {1, 2};
                 QKImageRectSet(nullptr, 0, 0, data, 2, 1, QK_BLOCK_COPY);
             }},
            Unchanged("QKImageRectSet block", "null data with a mode that reads it does nothing",
                      [](_qk_image* image) {
                          // The four modes are tried on one image in turn, and the comparison
                          // comes after the last, so a change by any of them fails the case. The 2
                          // x 2 block fits the image, which leaves the null data as the reason to
                          // do nothing.
                          for (unsigned short mode : {0, 1, 2, 3})
                              QKImageRectSet(image, 0, 0, nullptr, 2, 2, mode);
                      }),
            Unchanged("QKImageRectSet block", "mode 5 does nothing",
                      [](_qk_image* image) {
                          unsigned char data[2] = {0, 0};
                          QKImageRectSet(image, 0, 0, data, 2, 1, 5);
                      }),
            Unchanged("QKImageRectSet block", "mode 65535 does nothing",
                      [](_qk_image* image) {
                          // 65535 is the largest value of an unsigned short mode. The block itself
                          // fits, so the mode alone has to be refused.
                          unsigned char data[2] = {0, 0};
                          QKImageRectSet(image, 0, 0, data, 2, 1, 65535);
                      }),
            Unchanged("QKImageRectSet block", "block past line_bytes does nothing",
                      [](_qk_image* image) {
                          unsigned char data[4] = {};
                          // The block's column and width count bytes, not pixels: 1 + 3 = 4 passes
                          // the 3 bytes of a line.
                          QKImageRectSet(image, 1, 0, data, 3, 1, QK_BLOCK_COPY);
                          // Here 65535 + 2 = 65537, which would wrap to 1 in 16 bits and seem to
                          // fit, so the sum needs a wider type.
                          QKImageRectSet(image, 65535, 0, data, 2, 1, QK_BLOCK_COPY);
                      }),
            Unchanged("QKImageRectSet block", "block past the height does nothing",
                      [](_qk_image* image) {
                          // Holds all 7 rows of 3 bytes that the first call describes, so the data
                          // is long enough even if it were read in full.
                          unsigned char data[3 * 7] = {};
                          QKImageRectSet(image, 0, 0, data, 3, kHeight + 1, QK_BLOCK_COPY);
                          // As with the columns, 65535 + 1 would wrap to 0 in 16 bits and pass a
                          // check against the height.
                          QKImageRectSet(image, 0, 65535, data, 3, 1, QK_BLOCK_COPY);
                      }),
            Unchanged("QKImageRectSet block", "zero rows do nothing",
                      [](_qk_image* image) {
                          // The width is a full line of 3 bytes, so the row count alone makes the
                          // block empty and the null data is not needed.
                          QKImageRectSet(image, 0, 0, nullptr, 3, 0, QK_BLOCK_INVERT);
                      }),
        },
        EachPointerNull("QKImageCCSet", {"image", "cc"},
                        [](unsigned mask) {
                            ImagePtr image = Sample();
                            const std::vector<unsigned char> before = Bytes(image.get());
                            // Without a null argument the component would lie fully inside the
                            // sample at offset 0, so it is the null that keeps the bytes as they
                            // are.
                            CCPtr cc = SampleCC();
                            QKImageCCSet(Or(mask, 0, image.get()), Or(mask, 1, cc.get()), 0, 0);
                            EXPECT_EQ(Bytes(image.get()), before);
                        }),
        EachPointerNull("QKImageCCClear", {"image", "cc"},
                        [](unsigned mask) {
                            ImagePtr image = Sample();
                            const std::vector<unsigned char> before = Bytes(image.get());
                            CCPtr cc = SampleCC();
                            QKImageCCClear(Or(mask, 0, image.get()), Or(mask, 1, cc.get()), 0, 0);
                            EXPECT_EQ(Bytes(image.get()), before);
                        }),
        {
            Unchanged("QKImageCCSet", "offsets that move the component out draw nothing",
                      [](_qk_image* image) {
                          CCPtr cc = SampleCC();
                          // Moving by 100 in either direction takes columns 2 to 9 or rows 1 and 2
                          // out of the 20 x 6 image. The calls share one image, so none of the
                          // four may touch it.
                          QKImageCCClear(image, cc.get(), 100, 0);
                          QKImageCCClear(image, cc.get(), 0, -100);
                          // INT_MIN has no positive counterpart in an int, so an offset that is
                          // negated or subtracted from a coordinate can overflow here.
                          QKImageCCClear(image, cc.get(), INT_MIN, INT_MIN);
                          QKImageCCClear(image, cc.get(), INT_MAX, INT_MAX);
                      }),
            {"QKImageCCSet", "runs past the right edge stop at it",
             [] {
                 // Offsets are subtracted, so -4 moves the component 4 columns to the right. The
                 // run in row 2 goes from columns 4 to 9 to columns 8 to 13, and the width of 12
                 // cuts it to columns 8 to 11.
                 ImagePtr image(QKImageGenerateEmpty(12, 3, QK_PIXEL_BINARY, 0, 0));
                 CCPtr cc = SampleCC();
                 QKImageCCSet(image.get(), cc.get(), -4, 0);
                 // The second byte holds columns 8 to 15 with the leftmost in the highest bit, so
                 // its low 4 bits are the padding columns 12 to 15 that the uncut run would have
                 // reached.
                 EXPECT_EQ(image->line_table[2][1] & 0x0F, 0) << "padding bits stay clear";
                 // Column 11 is the last one inside the image; it shows that the run was shortened
                 // and not dropped.
                 EXPECT_EQ(QKImagePixelGet(image.get(), 11, 2), 1);
             }},
        },
        EachPointerNull("QKImageRectGet", {"image", "rect", "out"},
                        [](unsigned mask) {
                            ImagePtr image = Sample();
                            // Ten columns need 2 bytes a row, so the two rows would exactly fill
                            // the 4 bytes of the output.
                            _qk_rect rect{3, 0, 13, 2};
                            unsigned char out[4] = {9, 9, 9, 9};
                            QKImageRectGet(Or(mask, 0, image.get()), Or(mask, 1, &rect),
                                           Or(mask, 2, out));
                            // The rectangle goes in by pointer and could be changed, so it is
                            // checked along with the output.
                            EXPECT_TRUE(RectIs(rect, 3, 0, 13, 2));
                            EXPECT_EQ(out[0], 9);
                        }),
        RectGetRows(),
        {
            {"QKImageLeftRightCut", "null image does nothing",
             [] { QKImageLeftRightCut(nullptr, 1, 1); }},
            Unchanged("QKImageLeftRightCut", "cuts as wide as the image do nothing",
                      [](_qk_image* image) {
                          // The first call cuts the full 20 columns from one side, the second
                          // reaches 20 only as the sum of both sides. The last sum, 131070, does
                          // not fit in 16 bits.
                          QKImageLeftRightCut(image, kWidth, 0);
                          QKImageLeftRightCut(image, 10, 10);
                          QKImageLeftRightCut(image, 65535, 65535);
                      }),
        },
    });
}

// Cases for pasting one image into another. A null rectangle is a valid request for the whole
// source, unlike a null image, and positions may be negative or past the target without being an
// error.
std::vector<ApiCase> CopyRows() {
    return Rows({
        EachPointerNull("QKImageQKImageSet", {"target", "source"},
                        [](unsigned mask) {
                            ImagePtr target = Sample();
                            ImagePtr source = Sample();
                            // The source becomes fully set because two samples are equal at first:
                            // pasting one onto the other at 0, 0 would change no pixel and the
                            // case could not fail.
                            QKImageSet(source.get(), 255);
                            const std::vector<unsigned char> before = Bytes(target.get());
                            QKImageQKImageSet(Or(mask, 0, target.get()), 0, 0,
                                              Or(mask, 1, source.get()), nullptr);
                            EXPECT_EQ(Bytes(target.get()), before);
                        }),
        {
            {"QKImageQKImageSet", "null rectangle pastes the whole source",
             [] {
                 ImagePtr target(QKImageGenerateEmpty(kWidth, kHeight, QK_PIXEL_BINARY, 0, 0));
                 ImagePtr source = Sample();
                 // The whole source is as large as the target, so at position 0, 0 each pixel has
                 // to arrive at its own coordinates.
                 QKImageQKImageSet(target.get(), 0, 0, source.get(), nullptr);
                 for (int y = 0; y < kHeight; ++y)
                     for (int x = 0; x < kWidth; ++x)
                         EXPECT_EQ(QKImagePixelGet(target.get(), x, y),
                                   QKImagePixelGet(source.get(), x, y));
                 // Bits 0 to 3 of the third byte are columns 20 to 23. The source has random
                 // padding there, which must not be carried into the target's clear bits.
                 EXPECT_EQ(target->line_table[0][2] & 0x0F, 0) << "padding bits stay clear";
             }},
            Unchanged("QKImageQKImageSet", "position at the far corner pastes nothing",
                      [](_qk_image* image) {
                          ImagePtr source = Sample();
                          QKImageSet(source.get(), 255);
                          // Column 20 is the first one past the target, and row 6 in the next call
                          // the first one below it. The third call adds positions where adding the
                          // source size would overflow an int.
                          QKImageQKImageSet(image, kWidth, 0, source.get(), nullptr);
                          QKImageQKImageSet(image, 0, kHeight, source.get(), nullptr);
                          QKImageQKImageSet(image, INT_MAX, INT_MAX, source.get(), nullptr);
                      }),
            Unchanged("QKImageQKImageSet", "position far left and above pastes nothing",
                      [](_qk_image* image) {
                          ImagePtr source = Sample();
                          QKImageSet(source.get(), 255);
                          // The source's right edge lands at -20 + 20 = 0, so it just misses
                          // column 0; one column further right and it would show. The next call
                          // does the same for the rows.
                          QKImageQKImageSet(image, -kWidth, 0, source.get(), nullptr);
                          QKImageQKImageSet(image, 0, -kHeight, source.get(), nullptr);
                          QKImageQKImageSet(image, INT_MIN, INT_MIN, source.get(), nullptr);
                      }),
            Unchanged("QKImageQKImageSet", "rectangle outside the source pastes nothing",
                      [](_qk_image* image) {
                          ImagePtr source = Sample();
                          QKImageSet(source.get(), 255);
                          // The left edge is the first column past the source, while the rows
                          // start inside it. The columns alone leave nothing to copy, however far
                          // the right and bottom edges reach.
                          _qk_rect rect{kWidth, 0, 65535, 65535};
                          QKImageQKImageSet(image, 0, 0, source.get(), &rect);
                      }),
            Unchanged("QKImageQKImageSet", "inverted rectangle pastes nothing",
                      [](_qk_image* image) {
                          ImagePtr source = Sample();
                          QKImageSet(source.get(), 255);
                          // Both directions are inverted, yet all four edges lie inside the
                          // source, so checks against its size alone would not catch it.
                          _qk_rect rect{10, 4, 2, 1};
                          QKImageQKImageSet(image, 0, 0, source.get(), &rect);
                      }),
        },
    });
}

// RectGetRows has no table of its own here, because DrawingRows already takes its rows in.
QK_API_TABLE(ImageRecord, RecordRows());
QK_API_TABLE(ImageConstruction, ConstructionRows());
QK_API_TABLE(ImageDrawing, DrawingRows());
QK_API_TABLE(ImageCopy, CopyRows());

}  // namespace
