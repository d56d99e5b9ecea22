// Pasting a rectangle of one binary image into another: alignment, OR, clipping.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "handles.h"
#include "helpers/alloc_failure.h"
#include "helpers/picture.h"
#include "image_reference.h"
#include "qktoolbox.h"
#include "random_image.h"

namespace {

using namespace image_reference;

// Random bytes everywhere, the padding bits after the last pixel of a line included.
ImagePtr RandomImage(int width, int height, double density, std::mt19937& rng) {
    return RandomBinaryImage(rng, width, height, density, Padding::kLikePixels);
}

TEST(ImageCopy, MatchesThePerPixelRuleAtEveryBitOffset) {
    // The fixed seed makes a failure repeatable. The standard fixes the output of mt19937 but not
    // that of uniform_int_distribution, so the widths drawn may differ between standard libraries.
    std::mt19937 rng(21);
    ImagePtr source = RandomImage(157, 9, 0.5, rng);
    std::uniform_int_distribution<int> width_of(1, 150);
    for (int source_bit = 0; source_bit < 8; ++source_bit) {
        for (int target_bit = 0; target_bit < 8; ++target_bit) {
            for (int trial = 0; trial < 6; ++trial) {
                const int left = 8 * (trial % 2) + source_bit;
                // Trials 0 and 1 force the narrow widths 1 and 6, which can begin and end within
                // one byte. The others draw 1 to 150, so with left up to 15 and x up to 23 a
                // rectangle can run past the 157 source columns or the 170 target columns.
                const int width = trial < 2 ? 1 + trial * 5 : width_of(rng);
                const _qk_rect rect = Rect(left, trial % 3, left + width, 9);
                const int x = 8 * (trial % 3) + target_bit;
                // Rows never need clipping here: trial 3 has top 0 and y = 3, so its 9 rows end
                // exactly at the target's 12, and the other trials end higher.
                const int y = trial % 4;
                ImagePtr actual = RandomImage(170, 12, 0.3, rng);
                // The expected image starts with the same random background, so the byte
                // comparison also catches a paste that disturbs pixels outside the rectangle.
                ImagePtr expected(QKImageGenerateEmpty(170, 12, QK_PIXEL_BINARY, 0, 0));
                std::vector<unsigned char> before = Bytes(actual.get());
                for (int row = 0; row < 12; ++row)
                    std::copy(before.begin() + row * actual->line_bytes,
                              before.begin() + (row + 1) * actual->line_bytes,
                              expected->line_table[row]);
                // The paste takes a pointer to a non-const rectangle, so it gets a copy, and the
                // check after the paste shows that the caller's rectangle comes back unchanged.
                _qk_rect kept = rect;
                QKImageQKImageSet(actual.get(), x, y, source.get(), &kept);
                ReferencePaste(expected.get(), x, y, source.get(), &rect);
                ASSERT_EQ(Bytes(actual.get()), Bytes(expected.get()))
                    << "rect (" << rect.left << ", " << rect.top << ", " << rect.right << ", "
                    << rect.bottom << ") at (" << x << ", " << y << ")";
                EXPECT_TRUE(QKRectEqu(&kept, const_cast<_qk_rect*>(&rect)));
            }
        }
    }
}

TEST(ImageCopy, ClipsAtEveryEdgeOfBothImages) {
    // Positions left of, above, right of and below the target, and rectangles that
    // reach past the source: only the pixels inside both images are pasted.
    struct Case {
        // With x = -5 source columns 5 to 39 land on 0 to 34. With x = -13 and y = -3 the corner
        // (3, 1) lies off the target, and source pixel (16, 4) is the one that lands on (0, 0). At
        // (5, 5) the rectangle shrinks to the 13 columns and 7 rows that the source still has.
        int x, y;
        // Reversed rectangles, such as left 20 with right 10, hold no pixels. The last two cases
        // sit at the ends of int: negating the first x or adding 40 to the second overflows, so
        // clipping cannot rely on plain int sums.
        _qk_rect rect;
    } cases[] = {
        {-5, 0, Rect(0, 0, 40, 10)},
        {-13, -3, Rect(3, 1, 40, 10)},
        {0, -20, Rect(0, 0, 40, 30)},
        {60, 4, Rect(2, 0, 40, 10)},
        {33, 27, Rect(0, 0, 40, 10)},
        {5, 5, Rect(30, 5, 90, 70)},
        {-100, 0, Rect(0, 0, 40, 10)},
        {70, 0, Rect(0, 0, 40, 10)},
        {0, 30, Rect(0, 0, 40, 10)},
        {3, 2, Rect(45, 0, 60, 10)},
        {3, 2, Rect(20, 0, 10, 10)},
        {3, 2, Rect(0, 9, 40, 3)},
        {-2147483647 - 1, -2147483647 - 1, Rect(0, 0, 65535, 65535)},
        {2147483647, 0, Rect(0, 0, 40, 10)},
    };
    std::mt19937 rng(5);
    ImagePtr source = RandomImage(43, 12, 0.6, rng);
    for (const Case& c : cases) {
        ImagePtr actual = RandomImage(70, 30, 0.2, rng);
        ImagePtr expected(QKImageGenerateEmpty(70, 30, QK_PIXEL_BINARY, 0, 0));
        std::vector<unsigned char> before = Bytes(actual.get());
        std::copy(before.begin(), before.end(), expected->buffer);
        _qk_rect rect = c.rect;
        QKImageQKImageSet(actual.get(), c.x, c.y, source.get(), &rect);
        ReferencePaste(expected.get(), c.x, c.y, source.get(), &c.rect);
        EXPECT_EQ(Bytes(actual.get()), Bytes(expected.get())) << c.x << ", " << c.y;
    }
}

TEST(ImageCopy, AlignmentCases) {
    // Source row 1111 0000 in columns 0 to 7.
    ImagePtr source(QKImageGenerateEmpty(16, 1, QK_PIXEL_BINARY, 0, 0));
    // The highest bit of a byte is its leftmost pixel. Four set pixels pasted at x = 6 therefore
    // fill the two low bits of byte 0 (0x03) and the two high bits of byte 1 (0xC0).
    source->line_table[0][0] = 0xF0;
    struct Case {
        _qk_rect rect;
        int x;
        std::vector<unsigned char> expected;
    } cases[] = {
        {Rect(0, 0, 4, 1), 6, {0x03, 0xC0, 0x00}},  // straddles target bytes 0 and 1
        {Rect(2, 0, 6, 1), 0, {0xC0, 0x00, 0x00}},  // shift left by 2
        {Rect(0, 0, 8, 1), 16, {0x00, 0x00, 0xF0}},
        {Rect(1, 0, 4, 1), 23, {0x00, 0x00, 0x01}},  // cut at the target's right edge
    };
    for (const Case& c : cases) {
        ImagePtr target(QKImageGenerateEmpty(24, 1, QK_PIXEL_BINARY, 0, 0));
        _qk_rect rect = c.rect;
        QKImageQKImageSet(target.get(), c.x, 0, source.get(), &rect);
        EXPECT_EQ(Bytes(target.get()), c.expected) << c.x;
    }
}

TEST(ImageCopy, PasteIsAnOrThatNeverClears) {
    ImagePtr source(QKImageGenerateEmpty(8, 1, QK_PIXEL_BINARY, 0, 0));
    source->line_table[0][0] = 0xA0;
    ImagePtr target(QKImageGenerateEmpty(8, 1, QK_PIXEL_BINARY, 0, 0));
    target->line_table[0][0] = 0x5F;
    // 0xA0 and 0x5F are complements, so the old bits have to survive to reach 0xFF; a plain copy
    // would leave 0xA0.
    QKImageQKImageSet(target.get(), 0, 0, source.get(), nullptr);
    EXPECT_EQ(target->line_table[0][0], 0xFF);
}

TEST(ImageCopy, RightEdgeCutsTheRectangle) {
    ImagePtr source(QKImageGenerateEmpty(16, 2, QK_PIXEL_BINARY, 0, 0));
    QKImageSet(source.get(), 0xFF);
    ImagePtr target(QKImageGenerateEmpty(13, 2, QK_PIXEL_BINARY, 0, 0));
    // Ten columns from x = 6 reach three past the edge: columns 6 to 12 are written
    // and the padding bits of the last byte stay clear.
    _qk_rect rect = Rect(0, 0, 10, 2);
    QKImageQKImageSet(target.get(), 6, 0, source.get(), &rect);
    EXPECT_EQ(Bytes(target.get()), (std::vector<unsigned char>{0x03, 0xF8, 0x03, 0xF8}));
    // At x = width nothing is written.
    ImagePtr untouched(QKImageGenerateEmpty(13, 2, QK_PIXEL_BINARY, 0, 0));
    QKImageQKImageSet(untouched.get(), 13, 0, source.get(), &rect);
    EXPECT_EQ(Bytes(untouched.get()), std::vector<unsigned char>(4, 0));
}

TEST(ImageCopy, NullRectanglePastesTheWholeSource) {
    std::mt19937 rng(8);
    ImagePtr source = RandomImage(21, 7, 0.5, rng);
    ImagePtr actual(QKImageGenerateEmpty(40, 20, QK_PIXEL_BINARY, 0, 0));
    ImagePtr expected(QKImageGenerateEmpty(40, 20, QK_PIXEL_BINARY, 0, 0));
    QKImageQKImageSet(actual.get(), 11, 5, source.get(), nullptr);
    ReferencePaste(expected.get(), 11, 5, source.get(), nullptr);
    EXPECT_EQ(Bytes(actual.get()), Bytes(expected.get()));
}

TEST(ImageCopy, OverlappingPasteWithinOneImageGoesRowByRow) {
    std::mt19937 rng(4);
    for (int dx : {-9, -1, 0, 3, 17}) {
        for (int dy : {-2, 0, 1, 3}) {
            ImagePtr actual = RandomImage(80, 20, 0.3, rng);
            ImagePtr expected(QKImageGenerateEmpty(80, 20, QK_PIXEL_BINARY, 0, 0));
            std::vector<unsigned char> before = Bytes(actual.get());
            std::copy(before.begin(), before.end(), expected->buffer);
            const _qk_rect rect = Rect(10, 4, 60, 15);
            _qk_rect copy = rect;
            QKImageQKImageSet(actual.get(), 10 + dx, 4 + dy, actual.get(), &copy);
            // The reference also pastes its image onto itself, so the order of rows counts on both
            // sides: with dy = 1, row 5 receives row 4 and is itself the source for row 6. The
            // offsets keep the rectangle inside the image, so clipping plays no part.
            ReferencePaste(expected.get(), 10 + dx, 4 + dy, expected.get(), &rect);
            EXPECT_EQ(Bytes(actual.get()), Bytes(expected.get())) << dx << ", " << dy;
        }
    }
}

TEST(ImageCopy, NullImagesDoNothing) {
    ImagePtr image(QKImageGenerateEmpty(8, 1, QK_PIXEL_BINARY, 0, 0));
    QKImageSet(image.get(), 0xFF);
    QKImageQKImageSet(nullptr, 0, 0, image.get(), nullptr);
    ImagePtr target(QKImageGenerateEmpty(8, 1, QK_PIXEL_BINARY, 0, 0));
    QKImageQKImageSet(target.get(), 0, 0, nullptr, nullptr);
    EXPECT_EQ(target->line_table[0][0], 0);
}

TEST(ImageCopy, AllocationFailureCopiesNothing) {
    std::mt19937 rng(2);
    ImagePtr source = RandomImage(50, 5, 0.5, rng);
    ImagePtr target(QKImageGenerateEmpty(60, 8, QK_PIXEL_BINARY, 0, 0));
    ExpectFailureAtEveryAllocation([&] {
        // The paste only sets bits, so pixels left by an earlier run have to go first; otherwise
        // the lambda would report a copy for a run that made none.
        QKImageSet(target.get(), 0);
        QKImageQKImageSet(target.get(), 3, 1, source.get(), nullptr);
        for (unsigned char byte : Bytes(target.get()))
            if (byte) return true;
        return false;
    });
}

TEST(ImageCopy, WrappedColourLinesAreNeverOverrun) {
    // A colour image of 21846 pixels a line keeps 3 * 21846 = 65538 bytes a line as 2 in
    // 16 bits: only its first 16 columns lie in its lines, as pixel access finds, and the
    // paste neither reads nor writes past them.
    ImagePtr full(QKImageGenerateEmpty(64, 2, QK_PIXEL_BINARY, 0, 0));
    QKImageSet(full.get(), 0xFF);
    ImagePtr wrapped(QKImageGenerateEmpty(21846, 2, QK_PIXEL_COLOUR, 0, 0));
    ASSERT_EQ(wrapped->line_bytes, 2);
    // From x = 5 only columns 5 to 15 exist in a two-byte line, hence 0x07 and 0xFF on both lines.
    QKImageQKImageSet(wrapped.get(), 5, 0, full.get(), nullptr);
    EXPECT_EQ(Bytes(wrapped.get()), (std::vector<unsigned char>{0x07, 0xFF, 0x07, 0xFF}));

    ImagePtr target(QKImageGenerateEmpty(64, 2, QK_PIXEL_BINARY, 0, 0));
    QKImageQKImageSet(target.get(), 3, 1, wrapped.get(), nullptr);
    EXPECT_EQ(Bytes(target.get()), (std::vector<unsigned char>{0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xFF,
                                                               0xE0, 0, 0, 0, 0, 0}));
}

}  // namespace
