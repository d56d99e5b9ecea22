// The image record: creation, geometry, pixel and byte access, byte properties.

#include <gtest/gtest.h>

#include <vector>

#include "handles.h"
#include "helpers/alloc_failure.h"
#include "qktoolbox.h"

namespace {

// Takes the bytes straight from line_table, so stored data can be checked without going through
// the accessors under test.
std::vector<unsigned char> Line(const _qk_image* image, int y) {
    return std::vector<unsigned char>(image->line_table[y],
                                      image->line_table[y] + image->line_bytes);
}

struct LayoutCase {
    unsigned short width;
    unsigned short height;
    unsigned char pixel_type;
    unsigned short line_bytes;
};

TEST(ImageRecord, LineBytesFollowThePixelType) {
    // Binary lines take (width + 7) / 8 bytes, so 16 pixels need 2 and 17 need 3. Grey takes one
    // byte per pixel, colour three, and the unlisted type 7 is laid out like grey. In the last
    // case 3 * 21846 = 65538 does not fit 16 bits and becomes 2. A height of 0 leaves the line
    // size as it is.
    const LayoutCase cases[] = {
        {10, 3, QK_PIXEL_BINARY, 2},
        {16, 3, QK_PIXEL_BINARY, 2},
        {17, 1, QK_PIXEL_BINARY, 3},
        {10, 3, QK_PIXEL_GREY, 10},
        {10, 3, QK_PIXEL_COLOUR, 30},
        {10, 3, 7, 10},
        {0, 4, QK_PIXEL_BINARY, 0},
        {5, 0, QK_PIXEL_GREY, 5},
        {21846, 1, QK_PIXEL_COLOUR, static_cast<unsigned short>(3 * 21846)},  // wraps
    };
    for (const LayoutCase& c : cases) {
        ImagePtr image(QKImageGenerateEmpty(c.width, c.height, c.pixel_type, 300, 200));
        ASSERT_NE(image, nullptr);
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " type " << int(c.pixel_type));
        EXPECT_EQ(QKImageWidthGet(image.get()), c.width);
        EXPECT_EQ(QKImageHeightGet(image.get()), c.height);
        EXPECT_EQ(QKImageLineBytesGet(image.get()), c.line_bytes);
        EXPECT_EQ(image->pixel_type, c.pixel_type);
        unsigned char** lines = QKImageLineArrayGet(image.get());
        for (unsigned short y = 0; y < c.height; ++y) {
            // Lines lie back to back in one buffer with no gap, so line y starts at y times the
            // line size.
            EXPECT_EQ(lines[y], image->buffer + y * c.line_bytes);
            EXPECT_EQ(QKImageLineNGet(image.get(), y), lines[y]);
            for (unsigned short b = 0; b < c.line_bytes; ++b)
                ASSERT_EQ(QKImageByteGet(image.get(), b, y), 0);
        }
        EXPECT_EQ(QKImageLineNGet(image.get(), c.height), nullptr);
    }
}

TEST(ImageRecord, ReservedBlockIsZero) {
    ImagePtr image(QKImageGenerateEmpty(4, 4, QK_PIXEL_BINARY, 0, 0));
    for (unsigned char byte : image->reserved)
        ASSERT_EQ(byte, 0);
}

TEST(ImageRecord, CreationFailsCleanlyAtEveryAllocation) {
    ExpectNullAtEveryAllocationFailure(
        [] { return QKImageGenerateEmpty(40, 30, QK_PIXEL_BINARY, 300, 300); }, QKImageFree);
}

TEST(ImageRecord, Resolutions) {
    ImagePtr image(QKImageGenerateEmpty(4, 4, QK_PIXEL_GREY, 300, 200));
    // Starting from 1 makes a value left unwritten visible, as the expected results are 300 and
    // 200.
    unsigned short x = 1, y = 1;
    QKImageResGet(image.get(), &x, &y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 200);
    QKImageResSet(image.get(), 600, 150);
    QKImageResGet(image.get(), &x, nullptr);
    EXPECT_EQ(x, 600);
    // Overwriting y ensures that the 150 comes from the call that follows. Either output pointer
    // may be null when just the other value is wanted.
    y = 9;
    QKImageResGet(image.get(), nullptr, &y);
    EXPECT_EQ(y, 150);
}

TEST(ImageRecord, NullImageGivesZeroAndNull) {
    EXPECT_EQ(QKImageWidthGet(nullptr), 0);
    EXPECT_EQ(QKImageHeightGet(nullptr), 0);
    EXPECT_EQ(QKImageLineBytesGet(nullptr), 0);
    EXPECT_EQ(QKImageLineArrayGet(nullptr), nullptr);
    EXPECT_EQ(QKImageLineNGet(nullptr, 0), nullptr);
    EXPECT_EQ(QKImagePixelGet(nullptr, 0, 0), 0);
    EXPECT_EQ(QKImageByteGet(nullptr, 0, 0), 0);
    EXPECT_EQ(QKImageByteAddressGet(nullptr, 0, 0), nullptr);
    // With no image the outputs are still written: they must drop from 5 to 0 instead of keeping
    // what the caller had.
    unsigned short x = 5, y = 5;
    QKImageResGet(nullptr, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    x = 5;
    QKImageResGet(nullptr, &x, nullptr);
    EXPECT_EQ(x, 0);
    // These calls return nothing to compare; the test passes if they come back without touching
    // the null image.
    QKImageResSet(nullptr, 1, 1);
    QKImagePixelSet(nullptr, 0, 0, 1);
    QKImageSet(nullptr, 255);
    QKImageFree(nullptr);
}

TEST(ImagePixels, SetAndGetFollowTheBitLayout) {
    ImagePtr image(QKImageGenerateEmpty(10, 3, QK_PIXEL_BINARY, 300, 300));
    // Pixel x is bit 0x80 >> (x % 8) of byte x / 8. For x = 9 that is byte 1 with mask 0x80 >> 1 =
    // 64, and for x = 0 it is mask 128.
    QKImagePixelSet(image.get(), 9, 0, 1);
    EXPECT_EQ(QKImagePixelGet(image.get(), 9, 0), 1);
    EXPECT_EQ(QKImageByteGet(image.get(), 1, 0), 64);
    QKImagePixelSet(image.get(), 0, 2, 1);
    EXPECT_EQ(QKImageByteGet(image.get(), 0, 2), 128);
    // A value of 1 sets the pixel, but 2 and 255 clear it just as 0 does, so a caller must not
    // pass an arbitrary non-zero value. The pixel is set again on each pass so that there is
    // something to clear.
    for (unsigned char clearing : {0, 2, 255}) {
        QKImagePixelSet(image.get(), 9, 0, 1);
        QKImagePixelSet(image.get(), 9, 0, clearing);
        EXPECT_EQ(QKImagePixelGet(image.get(), 9, 0), 0) << "value " << int(clearing);
    }
}

TEST(ImagePixels, OutOfRangeIsIgnored) {
    ImagePtr image(QKImageGenerateEmpty(10, 3, QK_PIXEL_BINARY, 300, 300));
    const int outside[][2] = {{10, 0}, {-1, 0}, {0, -1}, {0, 3}, {70000, 1}};
    for (const auto& p : outside)
        QKImagePixelSet(image.get(), p[0], p[1], 1);
    for (unsigned short y = 0; y < 3; ++y)
        for (unsigned short b = 0; b < 2; ++b)
            EXPECT_EQ(QKImageByteGet(image.get(), b, y), 0);
    // The fill sets the padding bits too, so the 0 expected for column 10 must come from the width
    // check and not from the stored bit.
    QKImageSet(image.get(), 255);
    EXPECT_EQ(QKImagePixelGet(image.get(), 10, 0), 0) << "the padding bit is not a pixel";
    EXPECT_EQ(QKImagePixelGet(image.get(), 0, 3), 0);
    EXPECT_EQ(QKImageByteGet(image.get(), 2, 0), 0);
    EXPECT_EQ(QKImageByteGet(image.get(), 0, 3), 0);
    EXPECT_EQ(QKImageByteAddressGet(image.get(), 2, 0), nullptr);
    EXPECT_EQ(QKImageByteAddressGet(image.get(), 1, 2), image->line_table[2] + 1);
}

TEST(ImagePixels, ImageSetFillsEveryByteOfEveryType) {
    for (unsigned char type : {QK_PIXEL_BINARY, QK_PIXEL_GREY, QK_PIXEL_COLOUR}) {
        ImagePtr image(QKImageGenerateEmpty(10, 3, type, 0, 0));
        // The same image is refilled for each value, so the last fill, with 0, has to replace 0x5A
        // and cannot pass on freshly cleared memory.
        for (unsigned char value : {255, 0x5A, 0}) {
            QKImageSet(image.get(), value);
            for (unsigned short y = 0; y < 3; ++y)
                for (unsigned short b = 0; b < image->line_bytes; ++b)
                    ASSERT_EQ(QKImageByteGet(image.get(), b, y), value);
        }
    }
}

TEST(ImagePixels, PixelAccessIgnoresThePixelType) {
    // On a grey image the pixel operations address bits of the line as if binary.
    ImagePtr image(QKImageGenerateEmpty(10, 1, QK_PIXEL_GREY, 0, 0));
    // A grey pixel 9 would be byte 9; here bit 9 of the line is set, which is the value 64 in byte
    // 1.
    QKImagePixelSet(image.get(), 9, 0, 1);
    EXPECT_EQ(QKImageByteGet(image.get(), 1, 0), 64);
    EXPECT_EQ(QKImagePixelGet(image.get(), 9, 0), 1);
}

TEST(ImagePixels, PixelsPastAWrappedLineAreIgnored) {
    // 3 * 21846 wraps to 2 bytes a line: columns whose byte lies past the line's
    // bytes must not be reached, although they are below the width.
    ImagePtr image(QKImageGenerateEmpty(21846, 2, QK_PIXEL_COLOUR, 0, 0));
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->line_bytes, 2);
    for (int x : {16, 100, 21845})
        for (int y : {0, 1}) {
            QKImagePixelSet(image.get(), x, y, 1);
            EXPECT_EQ(QKImagePixelGet(image.get(), x, y), 0) << x << "," << y;
        }
    // Column 15 is the last one within the 2 bytes and must still work: it is the lowest bit of
    // byte 1, hence the 1 in the expected line.
    QKImagePixelSet(image.get(), 15, 1, 1);
    EXPECT_EQ(QKImagePixelGet(image.get(), 15, 1), 1);
    EXPECT_EQ(Line(image.get(), 0), (std::vector<unsigned char>{0, 0}));
    EXPECT_EQ(Line(image.get(), 1), (std::vector<unsigned char>{0, 1}));
}

TEST(ImageBytes, PropertiesOfABytePerTable) {
    struct Case {
        unsigned char byte, leading_clear, set_count;
    };
    // Leading clear bits are counted from the highest bit, so 0x10 (00010000) gives 3 and 0x00
    // gives the full 8.
    const Case cases[] = {{0x00, 8, 0}, {0x01, 7, 1}, {0x02, 6, 1}, {0x03, 6, 2}, {0x10, 3, 1},
                          {0x7F, 1, 7}, {0x80, 0, 1}, {0xFF, 0, 8}, {0xA5, 0, 4}};
    for (Case c : cases) {
        SCOPED_TRACE(int(c.byte));
        EXPECT_EQ(ImageBytePropertyGet(&c.byte, QK_BYTE_LEADING_CLEAR), c.leading_clear);
        EXPECT_EQ(ImageBytePropertyGet(&c.byte, QK_BYTE_SET_COUNT), c.set_count);
        // A selector other than the two properties returns the byte itself unchanged.
        EXPECT_EQ(ImageBytePropertyGet(&c.byte, 0), c.byte);
        EXPECT_EQ(ImageBytePropertyGet(&c.byte, 3), c.byte);
    }
    // Recomputes both properties for all 256 byte values. The leading < 8 test ends the loop for v
    // = 0, which has no set bit to stop it. The selectors 1 and 2 are the numeric forms of the two
    // named properties above.
    for (int v = 0; v < 256; ++v) {
        unsigned char byte = static_cast<unsigned char>(v);
        int leading = 0;
        while (leading < 8 && !(v & (0x80 >> leading)))
            ++leading;
        EXPECT_EQ(ImageBytePropertyGet(&byte, 1), leading);
        EXPECT_EQ(ImageBytePropertyGet(&byte, 2), __builtin_popcount(v));
    }
}

}  // namespace
