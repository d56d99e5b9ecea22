// Binary image resize: scale factors, centring, resolutions and area sampling.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "handles.h"
#include "helpers/alloc_failure.h"
#include "image_reference.h"
#include "qktoolbox.h"
#include "random_image.h"

namespace {

using namespace image_reference;

// A binary image whose pixels are set with probability `density`; the padding bits
// after the last pixel of each line are set too, so that reading them would show.
ImagePtr RandomImage(int width, int height, double density, std::mt19937& rng) {
    return RandomBinaryImage(rng, width, height, density, Padding::kSet);
}

// ASSERT_NE leaves this helper, not the calling test, which is enough to keep the lines below from
// reading a null image. The expected image is not checked for null, so the caller must supply a
// valid one.
void ExpectSameImage(const _qk_image* actual, const _qk_image* expected) {
    ASSERT_NE(actual, nullptr);
    EXPECT_EQ(actual->width, expected->width);
    EXPECT_EQ(actual->height, expected->height);
    EXPECT_EQ(actual->pixel_type, expected->pixel_type);
    EXPECT_EQ(actual->line_bytes, expected->line_bytes);
    EXPECT_EQ(actual->x_resolution, expected->x_resolution);
    EXPECT_EQ(actual->y_resolution, expected->y_resolution);
    EXPECT_EQ(Bytes(actual), Bytes(expected));
}

struct ResizeCase {
    int width, height;
    unsigned short new_width, new_height;
};

// Shrinking by whole, odd, fractional and very different factors, enlarging, and
// sizes that make the factors collapse to 1.
const ResizeCase kResizeCases[] = {
    {80, 80, 10, 10}, {81, 77, 10, 10},  {100, 100, 33, 33}, {97, 61, 13, 29},
    {64, 40, 64, 40}, {150, 20, 7, 20},  {20, 150, 20, 7},   {37, 23, 100, 60},
    {13, 11, 40, 33}, {100, 50, 50, 50}, {9, 130, 3, 17},    {123, 45, 46, 17},
    {200, 3, 1, 1},   {3, 200, 70, 1},   {1, 1, 5, 5},       {70, 70, 27, 31},
};

// A result pixel is set when the share of set source pixels in its cell exceeds the threshold, so
// 0 asks for a single set pixel and 0.999 for an almost full cell. A share cannot be negative, so
// -0.5 lies outside the normal range, and the reference decides what is expected.
const float kThresholds[] = {0.0f, 0.25f, 0.5f, 0.75f, 0.999f, -0.5f};

TEST(ImageResize, MatchesThePerPixelRule) {
    // The fixed seed makes the run repeatable. Each of the 16 sizes is tried with 3 densities, and
    // each of those sources with 6 * 2 * 2 = 24 argument sets.
    std::mt19937 rng(7);
    for (const ResizeCase& c : kResizeCases) {
        for (double density : {0.05, 0.5, 0.9}) {
            ImagePtr source = RandomImage(c.width, c.height, density, rng);
            // The two resolutions differ so that scaling one with the other direction's factor, or
            // swapping them, would show in the comparison.
            source->x_resolution = 300;
            source->y_resolution = 200;
            for (float threshold : kThresholds) {
                for (unsigned char uniform : {0, 1}) {
                    for (unsigned char enlarge : {0, 1}) {
                        SCOPED_TRACE(testing::Message()
                                     << c.width << "x" << c.height << " -> " << c.new_width << "x"
                                     << c.new_height << " density " << density << " threshold "
                                     << threshold << " uniform " << int(uniform) << " enlarge "
                                     << int(enlarge));
                        ImagePtr actual(QKImageResize(source.get(), c.new_width, c.new_height,
                                                      threshold, uniform, enlarge));
                        // Both calls must receive the same arguments in the same order, otherwise
                        // a mismatch says nothing about the resize.
                        ImagePtr expected = ReferenceResize(source.get(), c.new_width, c.new_height,
                                                            threshold, uniform, enlarge);
                        ExpectSameImage(actual.get(), expected.get());
                    }
                }
            }
        }
    }
}

TEST(ImageResize, MatchesThePerPixelRuleOnLongLines) {
    // Cells many bytes wide, so whole interior words are counted at once, and cells on
    // either side of the widest that one 64-bit window holds.
    std::mt19937 rng(11);
    for (double density : {0.01, 0.5}) {
        ImagePtr source = RandomImage(1500, 90, density, rng);
        // With 1500 source columns, 26, 27 and 28 result columns give cells of about 57.7, 55.6
        // and 53.6 pixels, while 1 result column makes the whole line one cell. The factors are
        // fractional for most of these widths, so cell edges also fall inside bytes.
        for (unsigned short new_width : {1, 3, 7, 11, 26, 27, 28}) {
            for (float threshold : {0.0f, 0.3f, 0.5f}) {
                SCOPED_TRACE(testing::Message() << new_width << " " << threshold);
                ImagePtr actual(QKImageResize(source.get(), new_width, 5, threshold, 0, 1));
                ImagePtr expected = ReferenceResize(source.get(), new_width, 5, threshold, 0, 1);
                ExpectSameImage(actual.get(), expected.get());
            }
        }
    }
}

TEST(ImageResize, ShrinkingByEightTakesAnySetPixelOfEachBlock) {
    std::mt19937 rng(3);
    // At 1 percent density a block of 64 pixels is entirely clear with probability 0.99^64, about
    // 0.53, so both outcomes can be expected among the 100 blocks.
    ImagePtr source = RandomImage(80, 80, 0.01, rng);
    ImagePtr result(QKImageResize(source.get(), 10, 10, 0.0f, 1, 0));
    ASSERT_NE(result, nullptr);
    for (int j = 0; j < 10; ++j) {
        for (int i = 0; i < 10; ++i) {
            bool any = false;
            // The 8 by 8 block is searched pixel by pixel through the accessor. That is
            // independent of how the resize counts bits, and with threshold 0 one set pixel is
            // enough.
            for (int y = 8 * j; y < 8 * j + 8; ++y)
                for (int x = 8 * i; x < 8 * i + 8; ++x)
                    any = any || QKImagePixelGet(source.get(), x, y);
            EXPECT_EQ(QKImagePixelGet(result.get(), i, j), any ? 1 : 0) << i << "," << j;
        }
    }
}

TEST(ImageResize, HalfThresholdAsksForAMajority) {
    // Block (0, 0) has 32 of 64 pixels set, block (1, 0) has 33.
    ImagePtr source(QKImageGenerateEmpty(80, 80, QK_PIXEL_BINARY, 0, 0));
    // Filling row by row, 32 pixels make 4 full rows of the block; the loop below adds the first
    // pixel of a fifth row to the neighbouring block.
    for (int n = 0; n < 32; ++n)
        QKImagePixelSet(source.get(), n % 8, n / 8, 1);
    for (int n = 0; n < 33; ++n)
        QKImagePixelSet(source.get(), 8 + n % 8, n / 8, 1);
    ImagePtr result(QKImageResize(source.get(), 10, 10, 0.5f, 1, 0));
    ASSERT_NE(result, nullptr);
    // The comparison is strict: 32 / 64 is exactly 0.5 and leaves the pixel clear, while 33 / 64
    // is about 0.516 and sets it.
    EXPECT_EQ(QKImagePixelGet(result.get(), 0, 0), 0);
    EXPECT_EQ(QKImagePixelGet(result.get(), 1, 0), 1);
}

TEST(ImageResize, LastPixelReachesTheLastCell) {
    ImagePtr source(QKImageGenerateEmpty(80, 80, QK_PIXEL_BINARY, 0, 0));
    QKImagePixelSet(source.get(), 79, 79, 1);
    ImagePtr result(QKImageResize(source.get(), 10, 10, 0.0f, 1, 0));
    ASSERT_NE(result, nullptr);
    // Ten lines of (10 + 7) / 8 = 2 bytes make 20 bytes. Pixel (9, 9) is in byte 9 * 2 + 1 = 19
    // with mask 0x80 >> 1 = 0x40. Comparing the whole buffer also requires the padding bits to be
    // clear.
    std::vector<unsigned char> expected(20, 0);
    expected[19] = 0x40;  // pixel (9, 9)
    EXPECT_EQ(Bytes(result.get()), expected);
}

TEST(ImageResize, UniformFactorKeepsTheLessShrunkDirection) {
    std::mt19937 rng(5);
    ImagePtr source = RandomImage(100, 50, 0.4, rng);
    // Uniform: sx = 2, sy = 1 give a common factor 1: the left 50 columns, unscaled.
    ImagePtr uniform(QKImageResize(source.get(), 50, 50, 0.5f, 1, 0));
    ASSERT_NE(uniform, nullptr);
    // At factor 1 a cell is one source pixel, so its share is 0 or 1 and threshold 0.5 copies it
    // unchanged. Columns 50 to 99 of the source do not fit and are cut off, not centred.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(QKImagePixelGet(uniform.get(), x, y), QKImagePixelGet(source.get(), x, y));
    // Independent factors: the whole source, halved horizontally.
    ImagePtr halved(QKImageResize(source.get(), 50, 50, 0.0f, 0, 0));
    ASSERT_NE(halved, nullptr);
    // With its own factor of 2, each result pixel covers source columns 2x and 2x + 1. Threshold 0
    // sets it if either is set, which the bitwise OR of the two 0 or 1 values expresses.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(QKImagePixelGet(halved.get(), x, y),
                      QKImagePixelGet(source.get(), 2 * x, y) |
                          QKImagePixelGet(source.get(), 2 * x + 1, y));
}

TEST(ImageResize, EnlargementIsPreventedOrAllowed) {
    std::mt19937 rng(9);
    ImagePtr source = RandomImage(100, 100, 0.4, rng);
    for (unsigned char uniform : {0, 1}) {
        // Not allowed: both factors become 1 and the source sits centred.
        ImagePtr centred(QKImageResize(source.get(), 200, 200, 0.5f, uniform, 0));
        ASSERT_NE(centred, nullptr);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                // The factor 100 / 200 = 0.5 is raised to 1, leaving a margin of (200 - 100) / 2 =
                // 50 pixels on each side. The source fills columns and rows 50 to 149, and the
                // margin must be clear.
                const bool inside = x >= 50 && x < 150 && y >= 50 && y < 150;
                ASSERT_EQ(QKImagePixelGet(centred.get(), x, y),
                          inside ? QKImagePixelGet(source.get(), x - 50, y - 50) : 0)
                    << x << "," << y;
            }
    }
    // Allowed: every source pixel becomes a 2 x 2 block.
    ImagePtr doubled(QKImageResize(source.get(), 200, 200, 0.5f, 1, 1));
    ASSERT_NE(doubled, nullptr);
    // With the factor left at 0.5, a result pixel lies within one source pixel, found by integer
    // division: columns 198 and 199 both come from column 99.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(QKImagePixelGet(doubled.get(), x, y),
                      QKImagePixelGet(source.get(), x / 2, y / 2));
}

TEST(ImageResize, ResultHeaderAndLayout) {
    // The resolution is divided by the scale factor and rounded to the nearest integer: 300 / 8 =
    // 37.5 gives 38, and 400 / 3 = 133.33 gives 133.
    struct {
        unsigned short width, height, resolution, new_width, new_height, expected_resolution;
    } cases[] = {
        {80, 80, 300, 10, 10, 38},  // 37.5 rounds up
        {81, 81, 400, 27, 27, 133},
        {50, 50, 300, 100, 100, 300},  // enlargement prevented: factor 1
    };
    for (const auto& c : cases) {
        ImagePtr source(
            QKImageGenerateEmpty(c.width, c.height, QK_PIXEL_BINARY, c.resolution, c.resolution));
        ImagePtr result(QKImageResize(source.get(), c.new_width, c.new_height, 0.0f, 1, 0));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->width, c.new_width);
        EXPECT_EQ(result->height, c.new_height);
        EXPECT_EQ(result->pixel_type, QK_PIXEL_BINARY);
        EXPECT_EQ(result->line_bytes, (c.new_width + 7) / 8);
        EXPECT_EQ(result->x_resolution, c.expected_resolution);
        EXPECT_EQ(result->y_resolution, c.expected_resolution);
        // The result's lines must be contiguous as in a newly created image, since code may
        // address the buffer by line size as well as through the table.
        for (int y = 0; y < c.new_height; ++y)
            EXPECT_EQ(result->line_table[y], result->buffer + y * result->line_bytes);
    }
}

TEST(ImageResize, HugeEnlargementKeepsResolutionsInRange) {
    // Enlarging the width 4000 times would scale 60000 to 240,000,000, far beyond 16 bits, so the
    // result is held at 65535 instead of wrapping. A resolution of 0 stays 0 under any factor.
    ImagePtr source(QKImageGenerateEmpty(1, 1, QK_PIXEL_BINARY, 60000, 0));
    QKImagePixelSet(source.get(), 0, 0, 1);
    ImagePtr result(QKImageResize(source.get(), 4000, 3, 0.5f, 0, 1));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->x_resolution, 65535);
    EXPECT_EQ(result->y_resolution, 0);
    // The single set source pixel covers the whole result, so even the last column of the last
    // line must be set.
    EXPECT_EQ(QKImagePixelGet(result.get(), 3999, 2), 1);
}

TEST(ImageResize, EmptySourceGivesAClearResultOfTheRequestedSize) {
    for (auto size : {std::pair<int, int>{0, 10}, {10, 0}, {0, 0}}) {
        ImagePtr source(QKImageGenerateEmpty(static_cast<unsigned short>(size.first),
                                             static_cast<unsigned short>(size.second),
                                             QK_PIXEL_BINARY, 300, 300));
        for (unsigned char enlarge : {0, 1}) {
            // A negative threshold must not turn cells on when there is no source pixel to sample.
            // The result keeps the requested 12 by 7 size, which is 2 bytes times 7 lines = 14
            // clear bytes.
            ImagePtr result(QKImageResize(source.get(), 12, 7, -1.0f, 0, enlarge));
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(result->width, 12);
            EXPECT_EQ(result->height, 7);
            EXPECT_EQ(Bytes(result.get()), std::vector<unsigned char>(14, 0));
        }
    }
}

TEST(ImageResize, ZeroRequestedSizeGivesAnImageWithoutPixels) {
    std::mt19937 rng(17);
    ImagePtr source = RandomImage(30, 20, 0.5, rng);
    // The factor is source size over requested size, so a requested 0 has no usable factor. The
    // call must still return an image carrying the requested width and height; each of these sizes
    // works out to 0 bytes of data.
    for (auto size : {std::pair<int, int>{0, 5}, {5, 0}, {0, 0}}) {
        for (float threshold : {0.0f, 0.5f}) {
            ImagePtr result(QKImageResize(source.get(), static_cast<unsigned short>(size.first),
                                          static_cast<unsigned short>(size.second), threshold, 0,
                                          0));
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(result->width, size.first);
            EXPECT_EQ(result->height, size.second);
            EXPECT_EQ(Bytes(result.get()),
                      std::vector<unsigned char>(((size.first + 7) / 8) * size.second, 0));
        }
    }
}

TEST(ImageResize, RefusesNullGreyAndColourSources) {
    EXPECT_EQ(QKImageResize(nullptr, 10, 10, 0.0f, 1, 0), nullptr);
    // Grey and colour sources are refused with null, not converted, so a caller has to make the
    // image binary first. The sources are otherwise valid, which leaves the pixel type as the
    // reason.
    for (unsigned char type : {QK_PIXEL_GREY, QK_PIXEL_COLOUR}) {
        ImagePtr source(QKImageGenerateEmpty(20, 20, type, 300, 300));
        EXPECT_EQ(QKImageResize(source.get(), 10, 10, 0.0f, 1, 0), nullptr);
    }
}

TEST(ImageResize, AllocationFailureLeavesNothing) {
    std::mt19937 rng(13);
    // The source is built before the helper runs, so its allocations are not among those made to
    // fail. The lambda captures it by reference and reuses it for each attempt, while QKImageFree
    // is passed along for releasing results.
    ImagePtr source = RandomImage(90, 70, 0.3, rng);
    for (float threshold : {0.0f, 0.5f}) {
        ExpectNullAtEveryAllocationFailure(
            [&] { return QKImageResize(source.get(), 31, 17, threshold, 0, 1); }, QKImageFree);
    }
}

}  // namespace
