// Otsu's threshold and the binarisation of grey and colour pages.

#include "binarise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "page_testing.h"
#include "synthetic_page.h"

namespace {

using qkpage::OtsuThreshold;

// Values not listed stay at 0, so an empty list gives a histogram without pixels; a value listed
// twice keeps its last count.
std::array<std::uint64_t, 256> Histogram(
    std::initializer_list<std::pair<int, std::uint64_t>> bins) {
    std::array<std::uint64_t, 256> histogram{};
    for (const auto& bin : bins)
        histogram[bin.first] = bin.second;
    return histogram;
}

// The plain definition: the threshold t maximising w0 * w1 * (m0 - m1)^2 over the
// classes [0, t] and [t + 1, 255], by brute force.
std::vector<int> BestThresholds(const std::array<std::uint64_t, 256>& histogram) {
    // One entry for each t from 0 to 254; 255 would leave the upper class empty. The -1 stays
    // where a class holds no pixels, below any real variance, which is at least 0.
    std::vector<double> variance(255, -1);
    for (int t = 0; t < 255; ++t) {
        double w0 = 0, w1 = 0, s0 = 0, s1 = 0;
        for (int i = 0; i < 256; ++i)
            (i <= t ? w0 : w1) += histogram[i], (i <= t ? s0 : s1) += double(i) * histogram[i];
        if (w0 > 0 && w1 > 0) variance[t] = w0 * w1 * std::pow(s0 / w0 - s1 / w1, 2);
    }
    const double best = *std::max_element(variance.begin(), variance.end());
    std::vector<int> thresholds;
    // Returns the whole plateau, since thresholds within a gap of empty bins split the pixels
    // alike: values 40 and 200 tie from 40 to 199. The relative tolerance absorbs rounding in the
    // sums. With fewer than two values present best stays -1 and the list is empty.
    for (int t = 0; t < 255; ++t)
        if (best >= 0 && std::abs(variance[t] - best) <= best * 1e-9) thresholds.push_back(t);
    return thresholds;
}

// The expected value is the middle of the tied thresholds, rounded down: 0 and 255 tie from 0 to
// 254, giving 127, while 100 and 101 leave only 100.
TEST(Otsu, TwoValuesAreSplitHalfWayBetweenThem) {
    EXPECT_EQ(OtsuThreshold(Histogram({{0, 500}, {255, 1500}})), 127);
    EXPECT_EQ(OtsuThreshold(Histogram({{40, 10}, {200, 10}})), 119);  // (40 + 199) / 2
    EXPECT_EQ(OtsuThreshold(Histogram({{100, 1}, {101, 1}})), 100);
}

// No threshold gives two filled classes here, so the result is a fixed fallback, whatever the grey
// value and even without pixels.
TEST(Otsu, AUniformPageIsSplitAtMidGrey) {
    EXPECT_EQ(OtsuThreshold(Histogram({{30, 1000}})), 127);
    EXPECT_EQ(OtsuThreshold(Histogram({{230, 1000}})), 127);
    EXPECT_EQ(OtsuThreshold(Histogram({})), 127);
}

TEST(Otsu, AgreesWithTheDefinitionOnSpreadHistograms) {
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        std::array<std::uint64_t, 256> histogram{};
        // Two humps of random place, width and weight, as ink and paper give.
        for (int hump = 0; hump < 2; ++hump) {
            // The two ranges do not overlap, so the centres are at least 20 apart.
            const int centre =
                std::uniform_int_distribution<int>(hump ? 140 : 10, hump ? 245 : 120)(random);
            const int spread = std::uniform_int_distribution<int>(2, 25)(random);
            const int weight = std::uniform_int_distribution<int>(100, 100000)(random);
            // The humps add up where they overlap. The cast drops fractions, so far tails become
            // empty bins and ties can occur.
            for (int i = 0; i < 256; ++i)
                histogram[i] += static_cast<std::uint64_t>(
                    weight * std::exp(-0.5 * std::pow((i - centre) / double(spread), 2)));
        }
        const std::vector<int> best = BestThresholds(histogram);
        // Must stop the test here: front() and back() need a filled list.
        ASSERT_FALSE(best.empty());
        EXPECT_EQ(OtsuThreshold(histogram), (best.front() + best.back()) / 2) << "round " << round;
    }
}

qkpage::Raster GreyPage(const PbmPage& page, const std::vector<std::uint8_t>& grey) {
    qkpage::Raster raster;
    raster.kind = qkpage::PixelKind::kGrey;
    raster.width = page.width;
    raster.height = page.height;
    // One byte per pixel, without padding between rows.
    raster.stride = page.width;
    raster.pixels = grey;
    return raster;
}

TEST(Binarise, NoisyGreyPageGivesBackItsBitmap) {
    const PbmPage page = TestPage();
    qkpage::Raster raster = GreyPage(page, GreySamples(page, 60, 190, 40));
    // The -1 asks for Otsu's threshold; the raster itself is rewritten as a packed bitmap, so its
    // kind and stride change too.
    const qkpage::Binarisation used = qkpage::Binarise(raster, -1);
    EXPECT_STREQ(used.method, "otsu");
    EXPECT_GT(used.threshold, 100);
    EXPECT_LT(used.threshold, 150);
    EXPECT_EQ(raster.kind, qkpage::PixelKind::kBitmap);
    EXPECT_EQ(raster.stride, static_cast<std::size_t>(page.stride));
    EXPECT_TRUE(raster.pixels == page.bits);
}

TEST(Binarise, AFixedThresholdKeepsValuesAtOrBelowItBlack) {
    const PbmPage page = TestPage();
    // Each grey value is tried with the threshold just below it and equal to it.
    for (const auto& [threshold, black] :
         {std::pair{59, false}, {60, true}, {189, true}, {190, true}}) {
        qkpage::Raster raster = GreyPage(page, GreySamples(page, 60, 190, 0));
        const qkpage::Binarisation used = qkpage::Binarise(raster, threshold);
        EXPECT_STREQ(used.method, "fixed");
        EXPECT_EQ(used.threshold, threshold);
        // At 60 only the dark pixels are black; at 190 the light ones too.
        const bool all = threshold >= 190;
        // Samples the page; a step of 5 still reaches every bit position in a byte. The leftmost
        // pixel is the highest bit: x = 10 is byte 1, shifted by 5.
        for (int y = 0; y < page.height; y += 7)
            for (int x = 0; x < page.width; x += 5)
                ASSERT_EQ(raster.pixels[y * raster.stride + x / 8] >> (7 - x % 8) & 1,
                          all || (black && page.pixel(x, y)))
                    << "threshold " << threshold << " at " << x << ", " << y;
    }
}

TEST(Binarise, ColourGoesThroughLuma) {
    EXPECT_EQ(qkpage::Luma(255, 0, 0), 76);
    EXPECT_EQ(qkpage::Luma(0, 255, 0), 150);
    EXPECT_EQ(qkpage::Luma(0, 0, 255), 29);
    EXPECT_EQ(qkpage::Luma(255, 255, 255), 255);
    qkpage::Raster raster;
    raster.kind = qkpage::PixelKind::kColour;
    raster.width = 3;
    raster.height = 1;
    raster.stride = 9;
    raster.pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255};  // grey 76, 150, 29
    qkpage::Binarise(raster, 76);
    ASSERT_EQ(raster.pixels.size(), 1u);
    // Binary 10100000: pixels 0 and 2 are set, the unused low bits are 0.
    EXPECT_EQ(raster.pixels[0], 0xA0);  // red and blue are at or below 76
}

// The kind is not set, so this relies on a new Raster being a bitmap. The threshold of 100 is
// ignored and reported as -1.
TEST(Binarise, ABitmapIsLeftAsItIs) {
    const PbmPage page = TestPage();
    qkpage::Raster raster;
    raster.width = page.width;
    raster.height = page.height;
    raster.stride = page.stride;
    raster.pixels = page.bits;
    const qkpage::Binarisation used = qkpage::Binarise(raster, 100);
    EXPECT_STREQ(used.method, "none");
    EXPECT_EQ(used.threshold, -1);
    EXPECT_TRUE(raster.pixels == page.bits);
}

}  // namespace
