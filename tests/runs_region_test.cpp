// Run-length encoding of image rectangles into row and column regions, their release,
// copy and most frequent run length.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "corpus.h"
#include "helpers/alloc_failure.h"
#include "helpers/picture.h"
#include "helpers/region_checks.h"
#include "runs/runs_internal.h"
#include "runs_reference.h"

namespace {

// Checks that the pixels of a rectangle are encoded as lines of half-open runs, one line a row for
// direction 0 and one line a column for direction 90. Encode takes the rectangle by value, so
// tests can write it inline, and hands the new region to a RegionPtr that owns it. Most tests then
// compare the region with a hand-written list or with RefRegion, which works from the same image.
// The later tests use encoded regions as input for copying and for finding the commonest run
// length.
RegionPtr Encode(_qk_image* image, _qk_rect rect, unsigned char color, unsigned short direction) {
    return RegionPtr(QKRunRegionGet(image, &rect, color, direction));
}

TEST(RunRegionGet, SmallPictureInBothDirectionsAndColours) {
    ImagePtr image = Picture({
        "##..#.....",
        "..........",
        "##########",
        ".#.......#",
    });
    const _qk_rect whole{0, 0, 10, 4};
    // A null rectangle stands for the whole image. The blank second row still gets a line of its
    // own, only without runs, so lines and rows stay in step.
    RegionPtr rows(QKRunRegionGet(image.get(), nullptr, 1, QK_RUNS_HORIZONTAL));
    ExpectRegionMatches(rows.get(), whole, 1, 0,
                        {{0, {{0, 2}, {4, 5}}}, {1, {}}, {2, {{0, 10}}}, {3, {{1, 2}, {9, 10}}}});
    RegionPtr clear_rows(QKRunRegionGet(image.get(), nullptr, 0, QK_RUNS_HORIZONTAL));
    ExpectRegionMatches(clear_rows.get(), whole, 0, 0,
                        {{0, {{2, 4}, {5, 10}}}, {1, {{0, 10}}}, {2, {}}, {3, {{0, 1}, {2, 9}}}});
    // Line numbers and run positions are image coordinates, not offsets into the rectangle: the
    // first line is column 1, and its run 2..4 names image rows 2 and 3.
    RegionPtr columns = Encode(image.get(), {1, 1, 10, 4}, 1, QK_RUNS_VERTICAL);
    ExpectRegionMatches(columns.get(), {1, 1, 10, 4}, 1, 90,
                        {{1, {{2, 4}}},
                         {2, {{2, 3}}},
                         {3, {{2, 3}}},
                         {4, {{2, 3}}},
                         {5, {{2, 3}}},
                         {6, {{2, 3}}},
                         {7, {{2, 3}}},
                         {8, {{2, 3}}},
                         {9, {{2, 4}}}});
    // Column 0 reads # . # . downwards, so its clear runs are 1..2 and 3..4; column 1 reads # . #
    // # and has only 1..2.
    RegionPtr clear_columns = Encode(image.get(), {0, 0, 2, 4}, 0, QK_RUNS_VERTICAL);
    ExpectRegionMatches(clear_columns.get(), {0, 0, 2, 4}, 0, 90,
                        {{0, {{1, 2}, {3, 4}}}, {1, {{1, 2}}}});
}

// Every bit offset of both rectangle edges, several densities and widths around byte
// and word boundaries, both colours and both directions, against the strip rule.
TEST(RunRegionGet, MatchesThePixelByPixelRuleOnRandomImages) {
    std::mt19937 rng(12345);
    const unsigned short widths[] = {1, 7, 8, 9, 63, 64, 65, 127, 128, 200, 333};
    const double densities[] = {0.0, 0.05, 0.3, 0.5, 0.9, 1.0};
    for (unsigned short width : widths) {
        for (double density : densities) {
            const unsigned short height = static_cast<unsigned short>(1 + rng() % 40);
            ImagePtr image = RandomImage(width, height, density, rng);
            for (int trial = 0; trial < 12; ++trial) {
                // The first trial takes the full image, so the outermost rows and columns are
                // covered whatever the random rectangles turn out to be.
                const _qk_rect r =
                    trial == 0 ? _qk_rect{0, 0, width, height} : RandomRect(width, height, rng);
                for (unsigned char color : {0, 1}) {
                    for (unsigned short direction : {0, 90}) {
                        SCOPED_TRACE(testing::Message()
                                     << "width " << width << " density " << density << " rect "
                                     << r.left << "," << r.top << "," << r.right << "," << r.bottom
                                     << " color " << int(color) << " direction " << direction);
                        RegionPtr region = Encode(image.get(), r, color, direction);
                        ExpectRegionMatches(region.get(), r, color, direction,
                                            RefRegion(image.get(), r, color, direction));
                    }
                }
            }
        }
    }
}

// Pages far larger than the small cases, with tens of thousands of runs a region.
TEST(RunRegionGet, MatchesThePixelByPixelRuleOnLargeImages) {
    std::mt19937 rng(77);
    struct Case {
        unsigned short width, height;
        double density;
    };
    const Case cases[] = {{1500, 90, 0.5}, {700, 300, 0.15}, {4099, 20, 0.7}};
    for (const Case& c : cases) {
        ImagePtr image = RandomImage(c.width, c.height, c.density, rng);
        // The left edge 3 and the right edges 1498, 698 and 4097 are not multiples of 8, so lines
        // start and end inside a byte. The first and last image rows are left out too.
        const _qk_rect r{3, 1, static_cast<unsigned short>(c.width - 2),
                         static_cast<unsigned short>(c.height - 1)};
        for (unsigned char color : {0, 1}) {
            for (unsigned short direction : {0, 90}) {
                SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " color "
                                                << int(color) << " direction " << direction);
                RegionPtr region = Encode(image.get(), r, color, direction);
                ExpectRegionMatches(region.get(), r, color, direction,
                                    RefRegion(image.get(), r, color, direction));
            }
        }
    }
}

// Real pages: both directions agree with the rule, and the runs cover exactly the
// black pixels that the corpus's own count gives.
TEST(RunRegionGet, CorpusPagesMatchTheRuleAndTheirPixelCounts) {
    QK_SKIP_WITHOUT_CORPUS();
    for (const CorpusPage& page : CorpusPages()) {
        if (page.file.find("300dpi") == std::string::npos) continue;
        SCOPED_TRACE(page.file);
        PbmPage pbm;
        // A page that fails to load ends the test here, since everything below works on its
        // pixels.
        ASSERT_TRUE(LoadCorpusPage(page.file, pbm));
        ImagePtr image(ImageFromPbm(pbm));
        const _qk_rect whole{0, 0, QKImageWidthGet(image.get()), QKImageHeightGet(image.get())};
        for (unsigned short direction : {0, 90}) {
            RegionPtr region(QKRunRegionGet(image.get(), nullptr, 1, direction));
            ExpectRegionMatches(region.get(), whole, 1, direction,
                                RefRegion(image.get(), whole, true, direction));
            // The run_length of a line is the total over its runs. Each black pixel lies in one
            // row and one column, so both directions must add up to the same count.
            long covered = 0;
            for (unsigned int i = 0; i < region->line_count; ++i)
                covered += region->lines[i].run_length;
            EXPECT_EQ(covered, page.black_pixels) << "direction " << direction;
        }
    }
}

TEST(RunRegionGet, EveryLeftAndRightOffsetOfOneRow) {
    std::mt19937 rng(7);
    ImagePtr image = RandomImage(150, 3, 0.5, rng);
    for (unsigned short left = 0; left <= 150; ++left) {
        // Starting right at left puts an empty rectangle first for each left edge. The step is 1
        // to 5 depending on right: from 0 it visits 0, 1, 3, 7, 10, 11 and so on, which varies the
        // end offset without trying every pair.
        for (unsigned short right = left; right <= 150;
             right = static_cast<unsigned short>(right + 1 + right % 5)) {
            const _qk_rect r{left, 0, right, 3};
            for (unsigned short direction : {0, 90}) {
                SCOPED_TRACE(testing::Message() << left << ".." << right << " dir " << direction);
                RegionPtr region = Encode(image.get(), r, 1, direction);
                ExpectRegionMatches(region.get(), r, 1, direction,
                                    RefRegion(image.get(), r, true, direction));
            }
        }
    }
}

TEST(RunRegionGet, ColorIsStoredAsPassed) {
    std::mt19937 rng(3);
    ImagePtr image = RandomImage(20, 5, 0.5, rng);
    // The value 7 selects set pixels just as 1 does, hence the true given to the reference, but
    // the region must report 7 and not a normalised 1.
    RegionPtr region(QKRunRegionGet(image.get(), nullptr, 7, QK_RUNS_VERTICAL));
    ExpectRegionMatches(region.get(), {0, 0, 20, 5}, 7, 90,
                        RefRegion(image.get(), {0, 0, 20, 5}, true, 90));
}

// The number of lines follows the rectangle's extent across the direction, even when no run can
// exist: zero width and two rows give two empty lines, and zero height and four columns give four.
// Only when that extent is zero as well are there no lines, and the result is then still a region,
// not null.
TEST(RunRegionGet, EmptyRectanglesGiveEmptyLines) {
    ImagePtr image = Picture({"####", "####"});
    RegionPtr no_columns = Encode(image.get(), {2, 0, 2, 2}, 1, QK_RUNS_HORIZONTAL);
    ExpectRegionMatches(no_columns.get(), {2, 0, 2, 2}, 1, 0, {{0, {}}, {1, {}}});
    RegionPtr no_rows = Encode(image.get(), {0, 1, 4, 1}, 1, QK_RUNS_VERTICAL);
    ExpectRegionMatches(no_rows.get(), {0, 1, 4, 1}, 1, 90, {{0, {}}, {1, {}}, {2, {}}, {3, {}}});
    RegionPtr nothing = Encode(image.get(), {3, 2, 3, 2}, 1, QK_RUNS_VERTICAL);
    ASSERT_NE(nothing, nullptr);
    EXPECT_EQ(nothing->line_count, 0);
}

TEST(RunRegionGet, RefusesBadArguments) {
    ImagePtr image = Picture({"#.#.", "...."});
    _qk_rect whole{0, 0, 4, 2};
    EXPECT_EQ(QKRunRegionGet(nullptr, &whole, 1, 0), nullptr);
    for (unsigned short direction : {1, 45, 180, 270})
        EXPECT_EQ(QKRunRegionGet(image.get(), &whole, 1, direction), nullptr) << direction;
    // In turn: right edge past width 4, bottom edge past height 2, left greater than right, and
    // top greater than bottom. Equal edges are allowed and mean an empty rectangle.
    const _qk_rect outside[] = {{0, 0, 5, 2}, {0, 0, 4, 3}, {3, 0, 2, 2}, {0, 2, 4, 1}};
    for (_qk_rect r : outside)
        EXPECT_EQ(QKRunRegionGet(image.get(), &r, 1, 0), nullptr)
            << r.left << "," << r.top << "," << r.right << "," << r.bottom;
}

// A colour line of 21846 pixels holds 2 bytes, its byte count having wrapped: read one
// bit a pixel, only its first 16 columns exist, and nothing past them is read.
TEST(RunRegionGet, RefusesColumnsPastTheBytesOfALine) {
    // At three bytes a pixel the line needs 65538 bytes, which wraps in 16 bits to 2.
    ImagePtr image(QKImageGenerateEmpty(21846, 3, QK_PIXEL_COLOUR, 300, 300));
    ASSERT_EQ(QKImageLineBytesGet(image.get()), 2);
    for (unsigned short direction : {0, 90})
        EXPECT_EQ(QKRunRegionGet(image.get(), nullptr, 1, direction), nullptr) << direction;
    // Column 17 is one more than the 16 bits that a line holds. The rectangle lies well within the
    // stated width, so checking it against the width alone would let it through.
    _qk_rect past{0, 0, 17, 3};
    EXPECT_EQ(QKRunRegionGet(image.get(), &past, 0, 0), nullptr);
    unsigned short profile[3] = {};
    row_profile(image.get(), &past, profile);
    EXPECT_EQ(profile[0] + profile[1] + profile[2], 0);
    unsigned short runs[4] = {};
    // Above 0 with threshold 0 selects columns without set pixels, which a blank image would
    // supply, so a result of 0 here means that the rectangle was refused.
    EXPECT_EQ(column_profile_runs(image.get(), &past, 0, 0, 0, runs), 0);
    _qk_rect fits{0, 0, 16, 3};
    RegionPtr region = Encode(image.get(), fits, 0, QK_RUNS_HORIZONTAL);
    ExpectRegionMatches(region.get(), fits, 0, 0, {{0, {{0, 16}}}, {1, {{0, 16}}}, {2, {{0, 16}}}});
}

TEST(RunRegionGet, NullAndNothingLeftOnEveryAllocationFailure) {
    std::mt19937 rng(5);
    // The image is built outside the lambda, so that only allocations made while encoding belong
    // to the operation under test.
    ImagePtr image = RandomImage(70, 6, 0.4, rng);
    for (unsigned short direction : {0, 90}) {
        SCOPED_TRACE(direction);
        ExpectNullAtEveryAllocationFailure(
            [&] { return QKRunRegionGet(image.get(), nullptr, 1, direction); }, QKRunRegionFree);
    }
}

TEST(RunRegionFree, IgnoresNull) {
    QKRunRegionFree(nullptr);
}

// Equality alone would also hold for a copy that shares storage with its source. The test
// therefore compares the pointers of the line array and of each line's runs, then releases the
// source and checks the copy's contents once more.
TEST(RunRegionCopy, IsDeepAndEqual) {
    std::mt19937 rng(11);
    ImagePtr image = RandomImage(90, 30, 0.3, rng);
    const _qk_rect r{5, 3, 81, 27};
    for (unsigned short direction : {0, 90}) {
        RegionPtr source = Encode(image.get(), r, 1, direction);
        RegionPtr copy(run_region_copy(source.get()));
        ExpectRegionMatches(copy.get(), r, 1, direction,
                            RefRegion(image.get(), r, true, direction));
        ASSERT_NE(copy->lines, source->lines);
        for (unsigned int i = 0; i < copy->line_count; ++i)
            EXPECT_NE(copy->lines[i].runs, source->lines[i].runs);
        source.reset();  // the copy outlives its source
        ExpectRegionMatches(copy.get(), r, 1, direction,
                            RefRegion(image.get(), r, true, direction));
    }
    EXPECT_EQ(run_region_copy(nullptr), nullptr);
}

TEST(RunRegionCopy, NullAndNothingLeftOnEveryAllocationFailure) {
    // The middle row has no pixels, so the copy also has to deal with a line without runs, between
    // one with two runs and one with a single run.
    ImagePtr image = Picture({"#..#", "....", ".##."});
    RegionPtr source(QKRunRegionGet(image.get(), nullptr, 1, QK_RUNS_HORIZONTAL));
    ExpectNullAtEveryAllocationFailure([&] { return run_region_copy(source.get()); },
                                       QKRunRegionFree);
}

TEST(RunRegionMostRunLength, PicksTheCommonestLengthTiesToTheShorter) {
    struct Case {
        std::vector<std::string> rows;
        unsigned short direction;
        unsigned short expected;
    };
    // In the first case lengths 2 and 3 both occur twice, and the shorter wins. The row of six
    // shows that a run as long as the whole line is counted, and an image without runs gives 0.
    const Case cases[] = {
        {{"##.###.###.##"}, 0, 2},          // lengths 2 3 3 2
        {{"#.###.###.###"}, 0, 3},          // 1 3 3 3
        {{"......"}, 0, 0},                 // no run
        {{"######"}, 0, 6},                 // the longest possible run
        {{"##", "##", "..", "#."}, 90, 2},  // columns: 2 1 | 2
        {{"#.", "#.", "..", "#."}, 90, 1},  // columns: 2 1 | none
        {{"#", "#", "#", "#", "#"}, 90, 5},
    };
    for (const Case& c : cases) {
        ImagePtr image = Picture(c.rows);
        RegionPtr region(QKRunRegionGet(image.get(), nullptr, 1, c.direction));
        EXPECT_EQ(QKRunRegionMostRunLength(region.get()), c.expected) << c.rows[0];
    }
    EXPECT_EQ(QKRunRegionMostRunLength(nullptr), 0);
}

// Far more than 65535 runs of one length must still win over a rarer length.
TEST(RunRegionMostRunLength, CountsBeyondSixteenBits) {
    ImagePtr image(QKImageGenerateEmpty(4000, 60, QK_PIXEL_BINARY, 300, 300));
    for (int y = 0; y < 60; ++y) {
        // Setting every second pixel keeps the runs apart, which gives 60 x 2000 = 120000 runs of
        // length 1.
        for (int x = 0; x < 4000; x += 2)
            QKImagePixelSet(image.get(), x, y, 1);  // 2000 runs of length 1 a row
    }
    // Pixels 0 and 2 are already set, so only pixel 1 is new and it fuses two runs into one. That
    // leaves 119998 runs of length 1 against a single run of length 3.
    for (int x = 0; x < 3; ++x)
        QKImagePixelSet(image.get(), x, 0, 1);  // one run of length 3
    RegionPtr region(QKRunRegionGet(image.get(), nullptr, 1, QK_RUNS_HORIZONTAL));
    EXPECT_EQ(QKRunRegionMostRunLength(region.get()), 1);
}

}  // namespace
