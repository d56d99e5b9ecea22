// Runs of profiles, merging, single runs, and the row and column profiles of image
// rectangles with the runs found in them.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "helpers/alloc_failure.h"
#include "runs/runs_internal.h"
#include "runs_reference.h"

namespace {

// Checks how a profile, a list of 16-bit counts, is turned into half-open runs of start and end
// positions, using hand-written tables and reference functions for the expected results. RunsOf
// turns the library's flat start, end, start, end arrays into a RunList, so that a whole result is
// compared at once. The tests go from bare profiles to images: first the row and column counts of
// a rectangle, then the runs found in those counts. Random inputs come from fixed seeds, so a
// failing trial comes back on the next run.
RunList RunsOf(const unsigned short* runs, int count) {
    RunList list;
    for (int k = 0; k < count; ++k)
        list.emplace_back(runs[2 * k], runs[2 * k + 1]);
    return list;
}

// Without merging, n values hold at most (n + 1) / 2 runs of two entries each, which is why the
// buffer has n + 1 entries: 1 0 1 0 1 gives three runs and fills six. The length is cast to 16
// bits, so profiles passed here must stay below 65536 values.
RunList LibraryRunsGet(std::vector<unsigned short> values, bool above, unsigned short threshold,
                       unsigned short min_gap) {
    std::vector<unsigned short> runs(values.size() + 1, 0xBEEF);
    const unsigned short count =
        QKRunsGet(values.data(), static_cast<unsigned short>(values.size()), runs.data(),
                  above ? 1 : 0, threshold, min_gap);
    return RunsOf(runs.data(), count);
}

// With above set a value must be strictly greater than the threshold; otherwise it must be less
// than or equal to it. Two runs join only when the gap between them is smaller than min_gap: 1 0 1
// 0 0 1 0 0 0 1 has gaps of 1, 2 and 3, so min_gap 3 leaves 0..6 and 9..10, while 4 leaves the
// single run 0..10.
TEST(RunsGet, FindsAndMergesRunsOfAProfile) {
    struct Case {
        std::vector<unsigned short> values;
        bool above;
        unsigned short threshold;
        unsigned short min_gap;
        RunList expected;
    };
    const Case cases[] = {
        {{0, 3, 3, 0, 1}, true, 0, 0, {{1, 3}, {4, 5}}},
        {{0, 3, 3, 0, 1}, true, 0, 2, {{1, 5}}},
        {{0, 3, 3, 0, 1}, true, 0, 1, {{1, 3}, {4, 5}}},
        {{0, 3, 3, 0, 1}, false, 0, 0, {{0, 1}, {3, 4}}},
        {{0, 3, 3, 0, 1}, true, 1, 0, {{1, 3}}},
        {{0, 3, 3, 0, 1}, false, 1, 0, {{0, 1}, {3, 5}}},
        {{0, 0, 0, 0}, true, 0, 0, {}},
        {{0, 0, 0, 0}, true, 0, 5, {}},
        {{}, true, 0, 0, {}},
        {{5, 5, 5}, true, 4, 0, {{0, 3}}},
        {{5, 5, 5}, true, 5, 0, {}},
        {{1, 0, 1, 0, 0, 1, 0, 0, 0, 1}, true, 0, 3, {{0, 6}, {9, 10}}},
        {{1, 0, 1, 0, 0, 1, 0, 0, 0, 1}, true, 0, 4, {{0, 10}}},
        {{65535, 0, 65535}, true, 65534, 0, {{0, 1}, {2, 3}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LibraryRunsGet(c.values, c.above, c.threshold, c.min_gap), c.expected)
            << "size " << c.values.size() << " above " << c.above << " threshold " << c.threshold
            << " min_gap " << c.min_gap;
    }
}

TEST(RunsGet, MatchesTheRuleOnRandomProfiles) {
    std::mt19937 rng(99);
    for (int trial = 0; trial < 400; ++trial) {
        // Lengths run from 0 to 79, so empty profiles occur too. Values and threshold are both
        // drawn from 0 to top - 1, which makes them equal often and exercises the boundary of the
        // comparison.
        std::vector<unsigned short> values(rng() % 80);
        const unsigned int top = 1 + rng() % 6;
        for (auto& v : values)
            v = static_cast<unsigned short>(rng() % top);
        const bool above = rng() % 2;
        const unsigned short threshold = static_cast<unsigned short>(rng() % top);
        const unsigned short min_gap = static_cast<unsigned short>(rng() % 7);
        EXPECT_EQ(LibraryRunsGet(values, above, threshold, min_gap),
                  RefRunsGet(values, above, threshold, min_gap));
    }
}

TEST(RunsGet, WritesOnlyTheResult) {
    unsigned short values[] = {1, 0, 1, 0, 1, 0, 1};
    unsigned short runs[3] = {0, 0, 0xBEEF};  // room for one merged run only
    // The profile has four runs with gaps of 1, which would need eight entries unmerged. With
    // min_gap 2 they become 0..7, so merging has to happen before anything is stored past the
    // second entry.
    EXPECT_EQ(QKRunsGet(values, 7, runs, 1, 0, 2), 1);
    EXPECT_EQ(runs[0], 0);
    EXPECT_EQ(runs[1], 7);
    EXPECT_EQ(runs[2], 0xBEEF);
    EXPECT_EQ(QKRunsGet(nullptr, 7, runs, 1, 0, 0), 0);
    EXPECT_EQ(QKRunsGet(values, 7, nullptr, 1, 0, 0), 0);
}

TEST(RunsMerge, JoinsRunsCloserThanTheGap) {
    struct Case {
        std::vector<unsigned short> in;
        unsigned short min_gap;
        RunList expected;
    };
    // The gaps of 0..2, 5..6, 8..9, 20..30 are 3, 2 and 11: min_gap 3 closes only the 2, and 4
    // closes the 3 as well.
    const Case cases[] = {
        {{1, 3, 4, 5}, 2, {{1, 5}}},
        {{1, 3, 4, 5}, 1, {{1, 3}, {4, 5}}},
        {{1, 3, 4, 5}, 0, {{1, 3}, {4, 5}}},
        {{0, 2, 5, 6, 8, 9, 20, 30}, 3, {{0, 2}, {5, 9}, {20, 30}}},
        {{0, 2, 5, 6, 8, 9, 20, 30}, 4, {{0, 9}, {20, 30}}},
        // Overlapping input: a negative gap is below any min_gap, 0 included, and the end
        // taken is the later run's, even when it is smaller.
        {{0, 10, 4, 6}, 1, {{0, 6}}},
        {{0, 10, 4, 6}, 0, {{0, 6}}},
        {{0, 10, 10, 12}, 0, {{0, 10}, {10, 12}}},
        {{7, 9}, 100, {{7, 9}}},
    };
    for (const Case& c : cases) {
        std::vector<unsigned short> in = c.in;
        const unsigned short count = static_cast<unsigned short>(in.size() / 2);
        std::vector<unsigned short> out(in.size(), 0);
        // The call with a separate output comes first because the in-place call below overwrites
        // its own input.
        const int written = QKRunsMerge(in.data(), count, c.min_gap, out.data());
        EXPECT_EQ(RunsOf(out.data(), written), c.expected) << "min_gap " << c.min_gap;
        // In place gives the same.
        const int in_place = QKRunsMerge(in.data(), count, c.min_gap, in.data());
        EXPECT_EQ(RunsOf(in.data(), in_place), c.expected) << "in place, min_gap " << c.min_gap;
    }
    unsigned short runs[2] = {1, 2};
    EXPECT_EQ(QKRunsMerge(runs, 0, 2, runs), 0);
    EXPECT_EQ(QKRunsMerge(nullptr, 1, 2, runs), 0);
}

TEST(RunNew, StoresSixteenBitValues) {
    // The end passed is 65545, and only its low 16 bits are kept, which leaves 9.
    _qk_run* run = QKRunNew(3, 65536 + 9);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->start, 3);
    EXPECT_EQ(run->end, 9);
    EXPECT_EQ(QKRunFree(run), 1);
    EXPECT_EQ(QKRunFree(nullptr), 1);
    ExpectNullAtEveryAllocationFailure([] { return QKRunNew(1, 2); }, QKRunFree);
}

TEST(RowProfile, CountsSetPixelsOfEveryRowAndAdds) {
    std::mt19937 rng(21);
    for (unsigned short width : {1, 8, 13, 64, 100, 191, 256}) {
        for (double density : {0.1, 0.5, 1.0}) {
            ImagePtr image = RandomImage(width, 25, density, rng);
            for (int trial = 0; trial < 20; ++trial) {
                const _qk_rect r =
                    trial == 0 ? _qk_rect{0, 0, width, 25} : RandomRect(width, 25, rng);
                SCOPED_TRACE(testing::Message() << "width " << width << " rect " << r.left << ","
                                                << r.top << "," << r.right << "," << r.bottom);
                // The rows start at 2 rather than 0 to show that counts are added to what the
                // caller holds. The one extra entry must still be 2 afterwards.
                std::vector<unsigned short> rows(r.bottom - r.top + 1, 2);
                row_profile(image.get(), &r, rows.data());
                std::vector<unsigned short> expected = RefRowProfile(image.get(), r);
                for (auto& v : expected)
                    v = static_cast<unsigned short>(v + 2);
                expected.push_back(2);  // nothing written past the rows
                EXPECT_EQ(rows, expected);

                // Here the buffer starts at 0, so the expected values are the plain counts, with a
                // final 0 guarding the end.
                std::vector<unsigned short> columns(r.right - r.left + 1, 0);
                column_profile(image.get(), &r, columns.data());
                expected = RefColumnProfile(image.get(), r);
                expected.push_back(0);
                EXPECT_EQ(columns, expected);
            }
        }
    }
}

TEST(RowProfile, IgnoresARectangleOutsideTheImage) {
    std::mt19937 rng(2);
    ImagePtr image = RandomImage(16, 4, 1.0, rng);
    unsigned short out[8] = {};
    // In turn: right edge past width 16, bottom edge past height 4, and left greater than right.
    // Such a rectangle is refused as a whole, not clipped, so no count may reach out.
    const _qk_rect bad[] = {{0, 0, 17, 4}, {0, 0, 16, 5}, {5, 0, 4, 4}};
    for (const _qk_rect& r : bad) {
        row_profile(image.get(), &r, out);
        column_profile(image.get(), &r, out);
        unsigned short runs[20];
        EXPECT_EQ(row_profile_runs(image.get(), &r, 1, 0, 0, runs), 0);
        EXPECT_EQ(column_profile_runs(image.get(), &r, 1, 0, 0, runs), 0);
    }
    for (unsigned short v : out)
        EXPECT_EQ(v, 0);
    // These calls follow the check of out, so they only require that a null image or rectangle
    // does not crash.
    row_profile(nullptr, &bad[0], out);
    row_profile(image.get(), nullptr, out);
}

// The set-bit count used where the processor has no instruction for it.
TEST(RowProfile, PortableSetBitCountIsExact) {
    std::mt19937_64 rng(4);
    std::vector<std::uint64_t> words = {
        0, 1, ~0ull, 0x8000000000000000ull, 0x5555555555555555ull, 0xF0F0F0F00F0F0F0Full};
    // Combining two random words with AND leaves about a quarter of the bits set, so these words
    // are sparser than plain random ones.
    for (int i = 0; i < 300; ++i)
        words.push_back(rng() & rng());
    for (std::uint64_t w : words) {
        unsigned int expected = 0;
        for (int bit = 0; bit < 64; ++bit)
            expected += (w >> bit) & 1;
        EXPECT_EQ(qk_set_bits_portable(w), expected) << std::hex << w;
    }
}

TEST(ProfileRuns, AreTheRunsOfTheProfilesInAbsoluteCoordinates) {
    std::mt19937 rng(8);
    ImagePtr image = RandomImage(120, 90, 0.02, rng);
    for (int trial = 0; trial < 60; ++trial) {
        const _qk_rect r = RandomRect(120, 90, rng);
        // The three remainders repeat after 12 trials, so 60 trials use each combination that
        // occurs five times. Above is set on odd trials, and so goes with min_gap 1 or 3 only.
        const bool above = trial % 2;
        const unsigned short threshold = static_cast<unsigned short>(trial % 3);
        const unsigned short min_gap = static_cast<unsigned short>(trial % 4);
        // One buffer serves both directions: height + width + 2 entries exceed the extent + 1 that
        // either call can need.
        std::vector<unsigned short> runs(r.bottom - r.top + r.right - r.left + 2);

        // The reference counts positions from 0, while the library reports image coordinates, so
        // the rectangle's top is added: a run 5..7 under top 10 becomes 15..17. Columns are
        // shifted by left in the same way.
        RunList expected = RefRunsGet(RefRowProfile(image.get(), r), above, threshold, min_gap);
        for (auto& run : expected)
            run = {run.first + r.top, run.second + r.top};
        int count = row_profile_runs(image.get(), &r, above, threshold, min_gap, runs.data());
        EXPECT_EQ(RunsOf(runs.data(), count), expected);

        expected = RefRunsGet(RefColumnProfile(image.get(), r), above, threshold, min_gap);
        for (auto& run : expected)
            run = {run.first + r.left, run.second + r.left};
        count = column_profile_runs(image.get(), &r, above, threshold, min_gap, runs.data());
        EXPECT_EQ(RunsOf(runs.data(), count), expected);
    }
}

}  // namespace
