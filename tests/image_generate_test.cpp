// Images from caller rasters: format conversions, inversion, line tables, transposition.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "handles.h"
#include "helpers/alloc_failure.h"
#include "helpers/picture.h"
#include "qktoolbox.h"

namespace {

// Reading through line_table and line_bytes means a comparison also checks the line's length and
// its padding bits. The image must be non-null and y below its height, as nothing is checked here.
std::vector<unsigned char> Line(const _qk_image* image, int y) {
    return std::vector<unsigned char>(image->line_table[y],
                                      image->line_table[y] + image->line_bytes);
}

// A contiguous binary source of 2 lines, 4 bytes each.
const unsigned char kBinarySource[2][4] = {{0xE5, 0x3F, 0x81, 0x00}, {0x1B, 0xC7, 0xFF, 0x00}};

TEST(ImageGenerate, BinaryCopiesWholeSourceBytes) {
    // Right and bottom edges are exclusive, so this covers columns 3 to 12. They touch bytes 0 and
    // 1, which are copied whole and unshifted: the result is 16 pixels wide, not 10, and its pixel
    // 3 is the rectangle's first column.
    _qk_rect rect = Rect(3, 0, 13, 2);
    ImagePtr image(QKImageGenerate(&rect, QK_CONVERT_BINARY,
                                   const_cast<unsigned char*>(&kBinarySource[0][0]), 4, 0, 300,
                                   200));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixel_type, QK_PIXEL_BINARY);
    EXPECT_EQ(image->width, 16);
    EXPECT_EQ(image->line_bytes, 2);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->x_resolution, 300);
    EXPECT_EQ(image->y_resolution, 200);
    EXPECT_EQ(Line(image.get(), 0), (std::vector<unsigned char>{0xE5, 0x3F}));
    EXPECT_EQ(Line(image.get(), 1), (std::vector<unsigned char>{0x1B, 0xC7}));
}

TEST(ImageGenerate, BinaryInversionClearsColumnsPastTheRightEdge) {
    _qk_rect rect = Rect(3, 0, 13, 2);
    ImagePtr image(QKImageGenerate(&rect, QK_CONVERT_BINARY,
                                   const_cast<unsigned char*>(&kBinarySource[0][0]), 4, 1, 0, 0));
    ASSERT_NE(image, nullptr);
    // Complemented, then source columns 13 to 15 (the 3 low bits of byte 1) cleared;
    // columns 0 to 2 stay complemented.
    EXPECT_EQ(Line(image.get(), 0), (std::vector<unsigned char>{0x1A, 0xC0}));
    EXPECT_EQ(Line(image.get(), 1), (std::vector<unsigned char>{0xE4, 0x38}));
}

TEST(ImageGenerate, LineTableSourceStartsAtTheRectangle) {
    unsigned char rows[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    // A line size of 0 in the call below marks the source as an array of row pointers, hence the
    // cast. The table is indexed from the top of the raster, so the first result line comes from
    // table[1], starting at byte 9 / 8 = 1.
    unsigned char* table[3] = {rows[0], rows[1], rows[2]};
    _qk_rect rect = Rect(9, 1, 20, 3);  // bytes 1 and 2 of rows 1 and 2
    ImagePtr image(QKImageGenerate(&rect, QK_CONVERT_BINARY,
                                   reinterpret_cast<unsigned char*>(table), 0, 0, 0, 0));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 16);
    EXPECT_EQ(Line(image.get(), 0), (std::vector<unsigned char>{5, 6}));
    EXPECT_EQ(Line(image.get(), 1), (std::vector<unsigned char>{8, 9}));
}

TEST(ImageGenerate, GreyToBinaryPacksNonZeroBytes) {
    // The size of a non-zero value does not matter: 7, 255 and 1 at pixels 1, 4 and 8 give one set
    // bit apiece. Byte 0 is 0x40 + 0x08 = 72 and byte 1 is 0x80 = 128.
    unsigned char grey[10] = {0, 7, 0, 0, 255, 0, 0, 0, 1, 0};
    _qk_rect rect = Rect(0, 0, 10, 1);
    ImagePtr image(QKImageGenerate(&rect, QK_CONVERT_GREY_TO_BINARY, grey, 10, 0, 0, 0));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixel_type, QK_PIXEL_BINARY);
    EXPECT_EQ(image->width, 10);
    EXPECT_EQ(Line(image.get(), 0), (std::vector<unsigned char>{72, 128}));

    ImagePtr inverted(QKImageGenerate(&rect, QK_CONVERT_GREY_TO_BINARY, grey, 10, 1, 0, 0));
    // Complemented, then the 6 bits after the last pixel cleared.
    EXPECT_EQ(Line(inverted.get(), 0), (std::vector<unsigned char>{0xB7, 0x40}));

    // The bits cleared after the complement are counted from the source's right edge
    // to its next byte boundary (16 - 13 = 3), as for binary sources, whatever the
    // left edge: here the three bits after pixel 9 stay complemented (set).
    unsigned char wide[16] = {9, 9, 9, 1, 0, 0, 0, 0, 0, 0, 0, 0, 5, 9, 9, 9};
    // A grey source has one byte per pixel, so the result starts exactly at column 3 and is 10
    // wide. wide[3] and wide[12] become pixels 0 and 9; the 9s on both sides lie outside and would
    // show as extra set bits.
    _qk_rect shifted = Rect(3, 0, 13, 1);
    ImagePtr offset(QKImageGenerate(&shifted, QK_CONVERT_GREY_TO_BINARY, wide, 16, 0, 0, 0));
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->width, 10);
    EXPECT_EQ(Line(offset.get(), 0), (std::vector<unsigned char>{0x80, 0x40}));
    ImagePtr offset_inverted(
        QKImageGenerate(&shifted, QK_CONVERT_GREY_TO_BINARY, wide, 16, 1, 0, 0));
    // 0x40 complements to 0xBF, and clearing the 3 low bits leaves 0xB8 (10111000).
    EXPECT_EQ(Line(offset_inverted.get(), 0), (std::vector<unsigned char>{0x7F, 0xB8}));
}

TEST(ImageGenerate, CopyCodesAndTheirOffsets) {
    struct Case {
        unsigned char conversion;
        _qk_rect rect;
        unsigned char pixel_type;
        unsigned short width, line_bytes;
        unsigned char first_byte;  // the source byte the copy starts at
    };
    // Codes 6 and 200 must act as a grey copy instead of failing. In colour the start is the left
    // edge times 3, so column 2 begins at byte 6.
    const Case cases[] = {
        {QK_CONVERT_GREY, {2, 0, 5, 1}, QK_PIXEL_GREY, 3, 3, 2},
        {QK_CONVERT_COLOUR, {2, 0, 4, 1}, QK_PIXEL_COLOUR, 2, 6, 6},
        {6, {1, 0, 4, 1}, QK_PIXEL_GREY, 3, 3, 1},
        {200, {4, 0, 9, 1}, QK_PIXEL_GREY, 5, 5, 4},
    };
    unsigned char source[32];
    for (int i = 0; i < 32; ++i)
        source[i] = static_cast<unsigned char>(i);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.conversion));
        _qk_rect rect = c.rect;
        ImagePtr image(QKImageGenerate(&rect, c.conversion, source, 32, 0, 0, 0));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->pixel_type, c.pixel_type);
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->line_bytes, c.line_bytes);
        for (int k = 0; k < c.line_bytes; ++k)
            EXPECT_EQ(image->line_table[0][k], c.first_byte + k);

        ImagePtr inverted(QKImageGenerate(&rect, c.conversion, source, 32, 1, 0, 0));
        // The operand is promoted to int before the complement, so ~2 is -3, and the cast brings
        // it back to 253. No trailing bits are cleared in these copies.
        for (int k = 0; k < c.line_bytes; ++k)
            EXPECT_EQ(inverted->line_table[0][k], static_cast<unsigned char>(~(c.first_byte + k)));
    }
}

TEST(ImageGenerate, BinaryToGreyGivesBlackAndWhite) {
    // Pixels from source column 5: 1 0 1 1 0 0 1 1 1.
    unsigned char source[2] = {0x05, 0x9C};  // 00000101 10011100
    // The rectangle may start inside a byte: pixels are unpacked from column 5 on, one byte each,
    // so the width is 14 - 5 = 9. A set bit becomes 0 and a clear bit 255.
    _qk_rect rect = Rect(5, 0, 14, 1);
    ImagePtr image(QKImageGenerate(&rect, QK_CONVERT_BINARY_TO_GREY, source, 2, 0, 0, 0));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixel_type, QK_PIXEL_GREY);
    EXPECT_EQ(image->width, 9);
    EXPECT_EQ(Line(image.get(), 0), (std::vector<unsigned char>{0, 255, 0, 0, 255, 255, 0, 0, 0}));
    ImagePtr inverted(QKImageGenerate(&rect, QK_CONVERT_BINARY_TO_GREY, source, 2, 1, 0, 0));
    EXPECT_EQ(Line(inverted.get(), 0),
              (std::vector<unsigned char>{255, 0, 255, 255, 0, 0, 255, 255, 255}));
}

TEST(ImageGenerate, ColourToGreyUsesLumaWeights) {
    unsigned char source[] = {9, 9, 9, 255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
    // Column 0, the (9, 9, 9) pixel, is left out. Green gives 0.587 * 255 = 149.685 and must come
    // out as 150, which truncation would miss.
    _qk_rect rect = Rect(1, 0, 6, 1);
    ImagePtr image(QKImageGenerate(&rect, QK_CONVERT_COLOUR_TO_GREY, source, 18, 0, 0, 0));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixel_type, QK_PIXEL_GREY);
    EXPECT_EQ(image->width, 5);
    // 299, 587 and 114 thousandths, rounded: white, red, green, blue, (10, 20, 30).
    EXPECT_EQ(Line(image.get(), 0), (std::vector<unsigned char>{255, 76, 150, 29, 18}));
}

TEST(ImageGenerate, EmptyRectanglesGiveEmptyImages) {
    unsigned char source[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    // An empty rectangle still yields an image, which keeps it distinct from a failed call
    // returning null. Inversion is on in both calls, so that step must cope with having no bytes.
    _qk_rect no_rows = Rect(0, 1, 16, 1);
    ImagePtr flat(QKImageGenerate(&no_rows, QK_CONVERT_BINARY, source, 2, 1, 0, 0));
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->height, 0);
    _qk_rect no_columns = Rect(3, 0, 3, 2);
    ImagePtr thin(QKImageGenerate(&no_columns, QK_CONVERT_GREY, source, 2, 1, 0, 0));
    ASSERT_NE(thin, nullptr);
    EXPECT_EQ(thin->line_bytes, 0);
    EXPECT_EQ(thin->height, 2);
}

TEST(ImageGenerate, FailsCleanlyAtEveryAllocation) {
    _qk_rect rect = Rect(3, 0, 13, 2);
    // 64 bytes a line hold the widest read, 13 colour pixels of 3 bytes = 39 bytes.
    unsigned char source[2][64] = {};
    for (unsigned char conversion : {0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE(int(conversion));
        ExpectNullAtEveryAllocationFailure(
            [&] { return QKImageGenerate(&rect, conversion, &source[0][0], 64, 1, 0, 0); },
            QKImageFree);
    }
}

TEST(ImageGenerateTrans, TransposesASmallRaster) {
    // Rows 1 0 1 and 0 1 1, leftmost first.
    unsigned char row0 = 0xA0, row1 = 0x60;
    unsigned char* table[2] = {&row0, &row1};
    // Source column i becomes result line i, and the 2 rows become the first 2 bits of a width
    // rounded up to 8. The resolutions change places along with the axes.
    _qk_rect rect = Rect(0, 0, 3, 2);
    // The 99 and the 1 stand where the line size and inversion flag go, yet the expected bytes are
    // the uncomplemented rows read through the table.
    ImagePtr image(QKImageGenerateTrans(&rect, QK_CONVERT_BINARY,
                                        reinterpret_cast<unsigned char*>(table), 99, 1, 300, 150));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->height, 3);
    EXPECT_EQ(image->width, 8);
    EXPECT_EQ(image->line_bytes, 1);
    EXPECT_EQ(image->x_resolution, 150);
    EXPECT_EQ(image->y_resolution, 300);
    EXPECT_EQ(image->line_table[0][0], 0x80);  // bits 1 0
    EXPECT_EQ(image->line_table[1][0], 0x40);  // bits 0 1
    EXPECT_EQ(image->line_table[2][0], 0xC0);  // bits 1 1
}

TEST(ImageGenerateTrans, MatchesPixelTranspositionOnRandomRasters) {
    // The fixed seed repeats the same rasters in each run; adding or reordering draws changes the
    // later ones.
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        const int top = random() % 20, left = random() % 20;
        // Sizes run from 0 to 44. With h = 0 the table is empty and its data() may be null, and an
        // image is still required.
        const int w = random() % 45, h = random() % 45;
        const int row_bytes = (w + 7) / 8 + 1;
        std::vector<std::vector<unsigned char>> rows(h, std::vector<unsigned char>(row_bytes));
        std::vector<unsigned char*> table;
        for (auto& row : rows) {
            for (auto& byte : row)
                byte = static_cast<unsigned char>(random());
            table.push_back(row.data());
        }
        // Unlike the table given to QKImageGenerate, this one begins at the rectangle: table[0] is
        // the row at top, and its first bit the column at left. The check below therefore indexes
        // rows from 0.
        _qk_rect rect = Rect(left, top, left + w, top + h);
        ImagePtr image(QKImageGenerateTrans(
            &rect, QK_CONVERT_BINARY, reinterpret_cast<unsigned char*>(table.data()), 0, 0, 0, 0));
        ASSERT_NE(image, nullptr);
        // The width covers the whole bytes that rows top to top + h touch. With top = 6 and h = 4
        // that is 16 - 0 = 16, although 4 rows would fit in 8 bits.
        const int span = ((top + h + 7) / 8 * 8) - (top / 8 * 8);
        ASSERT_EQ(image->height, w);
        ASSERT_EQ(image->width, span);
        ASSERT_EQ(image->line_bytes, span / 8);
        for (int i = 0; i < w; ++i)
            for (int j = 0; j < span; ++j) {
                // Testing j < h first keeps rows[j] in range, and it makes the bits after the last
                // source row expected to be clear.
                bool expected = j < h && (rows[j][i / 8] & (0x80 >> (i % 8)));
                ASSERT_EQ(QKImagePixelGet(image.get(), j, i), expected ? 1 : 0)
                    << "round " << round << " line " << i << " bit " << j;
            }
    }
}

TEST(ImageGenerateTrans, OnlyBinaryTransposes) {
    unsigned char row = 0xFF;
    unsigned char* table[1] = {&row};
    _qk_rect rect = Rect(0, 0, 8, 1);
    // The table and rectangle are valid, so the code alone accounts for the null. Unknown codes
    // are refused here, while QKImageGenerate accepts 6 and 200.
    for (unsigned char conversion : {1, 2, 3, 4, 5, 9})
        EXPECT_EQ(QKImageGenerateTrans(&rect, conversion, reinterpret_cast<unsigned char*>(table),
                                       0, 0, 0, 0),
                  nullptr)
            << int(conversion);
}

TEST(ImageGenerateTrans, FailsCleanlyAtEveryAllocation) {
    unsigned char rows[2] = {0xA0, 0x60};
    unsigned char* table[2] = {&rows[0], &rows[1]};
    _qk_rect rect = Rect(0, 0, 3, 2);
    ExpectNullAtEveryAllocationFailure(
        [&] {
            return QKImageGenerateTrans(&rect, QK_CONVERT_BINARY,
                                        reinterpret_cast<unsigned char*>(table), 0, 0, 0, 0);
        },
        QKImageFree);
}

}  // namespace
