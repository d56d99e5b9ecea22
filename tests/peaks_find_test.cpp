// Finding and measuring the valleys and peaks of a signal: whole ranges at once, and
// one extremum at a time.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "handles.h"
#include "helpers/alloc_failure.h"
#include "peaks_reference.h"
#include "qktoolbox.h"

namespace {

namespace ref = peaks_reference;
using ref::Signal;

// An extremum as the examples state it: its run, value and both neighbours.
struct Expected {
    // Holds V or P and is compared with the record's kind, so a run that could count as either
    // kind must be reported as the one that was expected.
    unsigned short kind;
    // Both indices are inclusive: in {5, 3, 3, 1} the run of 3s has first 1, last 2 and value 3.
    int first, last, value;
    // Three times -1 means that there is no neighbour on this side. A value of -1 alone does not
    // say so: in {-1, 2, -1} the left neighbour of the 2 is a real run at index 0 whose value is
    // -1.
    int left_first, left_last, left_value;
    // Same rule as on the left: the indices, not the value, tell whether a neighbour exists.
    int right_first, right_last, right_value;
};

// Uses EXPECT rather than ASSERT, so one wrong record reports all of its wrong fields together
// instead of stopping at the first. The fields are compared by name because Expected is laid out
// in a different order from SameRecord's lists.
void ExpectRecord(const _qk_peak& actual, const Expected& e) {
    EXPECT_EQ(actual.kind, e.kind);
    EXPECT_EQ(actual.first_index, e.first);
    EXPECT_EQ(actual.last_index, e.last);
    EXPECT_EQ(actual.value, e.value);
    EXPECT_EQ(actual.left_first_index, e.left_first);
    EXPECT_EQ(actual.left_last_index, e.left_last);
    EXPECT_EQ(actual.left_value, e.left_value);
    EXPECT_EQ(actual.right_first_index, e.right_first);
    EXPECT_EQ(actual.right_last_index, e.right_last);
    EXPECT_EQ(actual.right_value, e.right_value);
}

// Every field, kind included.
::testing::AssertionResult SameRecord(const _qk_peak& actual, const _qk_peak& expected) {
    // The two value lists and the names below are matched by position. A field added or moved in
    // one of them must be added or moved in the other two as well, or the message names the wrong
    // field.
    const int a[] = {actual.kind,
                     actual.first_index,
                     actual.last_index,
                     actual.left_first_index,
                     actual.left_last_index,
                     actual.right_first_index,
                     actual.right_last_index,
                     actual.value,
                     actual.left_value,
                     actual.right_value};
    const int e[] = {expected.kind,
                     expected.first_index,
                     expected.last_index,
                     expected.left_first_index,
                     expected.left_last_index,
                     expected.right_first_index,
                     expected.right_last_index,
                     expected.value,
                     expected.left_value,
                     expected.right_value};
    // Static, so the table is built once although the random tests call this for a great many
    // records.
    static const char* const names[] = {"kind",       "first_index", "last_index", "left_first",
                                        "left_last",  "right_first", "right_last", "value",
                                        "left_value", "right_value"};
    // The bound is the length of the three lists above and has to change with them. The first
    // difference ends the comparison; the expected last_index in the message tells which extremum
    // of the signal it belongs to.
    for (int i = 0; i < 10; ++i)
        if (a[i] != e[i])
            return ::testing::AssertionFailure()
                   << names[i] << " is " << a[i] << ", expected " << e[i] << " (record at "
                   << expected.last_index << ")";
    return ::testing::AssertionSuccess();
}

// Writes the signal as a braced list that can be pasted back into an example: {3, 1, 3} gives
// "signal {3, 1, 3}", and an empty signal gives "signal {}".
std::string Describe(const Signal& s) {
    std::string text = "signal {";
    for (size_t i = 0; i < s.size(); ++i)
        text += (i ? ", " : "") + std::to_string(s[i]);
    return text + "}";
}

// These two constants serve both as the kind expected in a record and as option bits, where V | P
// asks for both kinds.
constexpr unsigned short V = QK_PEAK_VALLEY;
constexpr unsigned short P = QK_PEAK_PEAK;

struct ArrayCase {
    Signal signal;
    // The range is half open and a run belongs to it by its last index, from <= last < to. In {3,
    // 1, 1, 1, 3} the run of 1s ends at 3, so the range 2 to 4 takes it and 2 to 3 does not.
    int from, to;
    unsigned short options;
    // Listed in ascending order of index. An empty list stands for an array without extrema, not
    // for a null result.
    std::vector<Expected> extrema;
};

TEST(PeaksArrayFind, ExamplesGiveTheirExtremaAndNeighbours) {
    const Signal slopes = {5, 4, 3, 2, 3, 4, 5, 2, 1, 6};
    // In the options 0x0400 asks for valleys, 0x0800 for peaks, and 0x8000 is the strict bit. For
    // a valley the neighbours are the tops on either side: from the 2 at index 3 of slopes the
    // signal climbs left to the 5 at index 0 and right to the 5 at index 6.
    const ArrayCase cases[] = {
        {slopes, 0, 10, 0x8400, {{V, 3, 3, 2, 0, 0, 5, 6, 6, 5}, {V, 8, 8, 1, 6, 6, 5, 9, 9, 6}}},
        {slopes,
         0,
         10,
         0x8800,
         {{P, 0, 0, 5, -1, -1, -1, 3, 3, 2},
          {P, 6, 6, 5, 3, 3, 2, 8, 8, 1},
          {P, 9, 9, 6, 8, 8, 1, -1, -1, -1}}},
        // Valleys win when both kinds are asked for.
        {slopes, 0, 10, 0x8C00, {{V, 3, 3, 2, 0, 0, 5, 6, 6, 5}, {V, 8, 8, 1, 6, 6, 5, 9, 9, 6}}},
        // A missing right neighbour stands for the neighbour itself.
        {{0, 4, 4, 2, -1},
         0,
         5,
         0x8400,
         {{V, 0, 0, 0, -1, -1, -1, 1, 2, 4}, {V, 3, 3, 2, 1, 2, 4, 4, 4, -1}}},
        // A valley's left scan passes a missing sample and finds the peak beyond it.
        {{9, -1, -5, -7, -3},
         0,
         5,
         0x8400,
         {{V, 0, 0, 9, -1, -1, -1, 1, 1, -1}, {V, 3, 3, -7, 0, 0, 9, -1, -1, -1}}},
        // Without the strict bit a flat step on a slope counts as either kind.
        {{5, 3, 3, 1},
         0,
         4,
         0x0400,
         {{V, 1, 2, 3, 0, 0, 5, -1, -1, -1}, {V, 3, 3, 1, 1, 2, 3, -1, -1, -1}}},
        {{5, 3, 3, 1}, 0, 4, 0x8400, {{V, 3, 3, 1, 0, 0, 5, -1, -1, -1}}},
        {{5, 3, 3, 1},
         0,
         4,
         0x0800,
         {{P, 0, 0, 5, -1, -1, -1, 1, 2, 3}, {P, 1, 2, 3, -1, -1, -1, 3, 3, 1}}},
        // The signal's start counts as lower than a peak.
        {{1, 1, 0, 3, 5, 3},
         0,
         6,
         0x8800,
         {{P, 0, 1, 1, -1, -1, -1, 2, 2, 0}, {P, 4, 4, 5, 2, 2, 0, 5, 5, 3}}},
        // Only runs ending inside the range are taken, but their run and neighbours are
        // measured over the whole signal.
        {slopes, 4, 9, 0x8400, {{V, 8, 8, 1, 6, 6, 5, 9, 9, 6}}},
        {{3, 1, 1, 1, 3}, 2, 4, 0x8400, {{V, 1, 3, 1, 0, 0, 3, 4, 4, 3}}},
        {{3, 1, 1, 1, 3}, 2, 3, 0x8400, {}},
        // Range ends beyond the signal are skipped; an empty or reversed range finds none.
        {slopes, -5, 40, 0x8400, {{V, 3, 3, 2, 0, 0, 5, 6, 6, 5}, {V, 8, 8, 1, 6, 6, 5, 9, 9, 6}}},
        {slopes, 6, 6, 0x8400, {}},
        {slopes, 9, 2, 0x8400, {}},
        // Bits other than the kinds and the strict bit are ignored.
        {slopes, 0, 10, 0xF401, {{V, 3, 3, 2, 0, 0, 5, 6, 6, 5}, {V, 8, 8, 1, 6, 6, 5, 9, 9, 6}}},
        // A missing sample is never an extremum; a run of one sample between two missing
        // ones is a valley and, for a value of 0 or more, a peak.
        {{-1, -1, -1}, 0, 3, 0x8400, {}},
        {{-1, 2, -1}, 0, 3, 0x8800, {{P, 1, 1, 2, 0, 0, -1, 2, 2, -1}}},
        {{-1, -4, -1}, 0, 3, 0x8800, {}},
        {{-1, -4, -1}, 0, 3, 0x8400, {{V, 1, 1, -4, 0, 0, -1, 2, 2, -1}}},
    };
    for (const ArrayCase& c : cases) {
        // Options are printed in decimal, so 0x8400 appears as 33792 in a failure message.
        SCOPED_TRACE(Describe(c.signal) + " range " + std::to_string(c.from) + ".." +
                     std::to_string(c.to) + " options " + std::to_string(c.options));
        // The search works on a copy, which leaves c.signal untouched for the comparison at the
        // end of the loop.
        Signal signal = c.signal;
        PeakArrayPtr array(
            QKPeakArrayFind(signal.data(), ref::size(signal), c.from, c.to, c.options));
        ASSERT_NE(array, nullptr);
        // Has to stop the test on a mismatch: the loop below indexes peaks by the expected count
        // and would otherwise read past the records that were found.
        ASSERT_EQ(QKPeakArrayGetPeakNumber(array.get()), static_cast<int>(c.extrema.size()));
        for (size_t i = 0; i < c.extrema.size(); ++i)
            ExpectRecord(array->peaks[i], c.extrema[i]);
        EXPECT_EQ(signal, c.signal) << "the signal is only read";
    }
}

TEST(PeaksArrayFind, NoKindOrNoSignal) {
    Signal signal = {3, 1, 3};
    // Options without a kind bit are refused with null. The next line shows that the strict bit
    // and 0x1000 do not make up for a missing kind.
    EXPECT_EQ(QKPeakArrayFind(signal.data(), 3, 0, 3, 0), nullptr);
    EXPECT_EQ(QKPeakArrayFind(signal.data(), 3, 0, 3, 0x9000), nullptr);
    // A length of 0 or less counts as an empty signal, even though the pointer is valid: the
    // result is an array with no extrema, which callers can tell from the null of refused options.
    for (int length : {0, -4}) {
        PeakArrayPtr array(QKPeakArrayFind(signal.data(), length, 0, 3, 0x8400));
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(array->peak_count, 0);
    }
    PeakArrayPtr none(QKPeakArrayFind(nullptr, 3, 0, 3, 0x8400));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->peak_count, 0);
}

TEST(PeaksArrayFind, MatchesTheDefinitionOnRandomSignals) {
    std::mt19937 rng(7);
    // The kind 0 is included on purpose, so that the refusal is compared with the reference too.
    const unsigned short kinds[] = {0, V, P, V | P};
    for (int round = 0; round < 1500; ++round) {
        Signal signal = ref::random_signal(rng, 14);
        const int n = ref::size(signal);
        for (unsigned short kind : kinds) {
            for (unsigned short strict : {0, 0x8000}) {
                // Every third round adds 0x1000 and 0x4000, which the array search must ignore.
                const unsigned short options = kind | strict | (round % 3 ? 0 : 0x5000);
                for (int from = -2; from <= n + 1; ++from) {
                    // Starting at from - 1 covers reversed and empty ranges, and the bounds of
                    // both loops reach beyond both ends of the signal.
                    for (int to = from - 1; to <= n + 2; ++to) {
                        const auto expected = ref::array_find(signal, from, to, options);
                        PeakArrayPtr array(QKPeakArrayFind(signal.data(), n, from, to, options));
                        SCOPED_TRACE(Describe(signal) + " range " + std::to_string(from) + ".." +
                                     std::to_string(to) + " options " + std::to_string(options));
                        // The reference gives no value where the options are refused. The array
                        // must then be null, and the rest is skipped because expected cannot be
                        // dereferenced.
                        if (!expected) {
                            ASSERT_EQ(array, nullptr);
                            continue;
                        }
                        ASSERT_NE(array, nullptr);
                        ASSERT_EQ(array->peak_count, expected->size());
                        for (size_t i = 0; i < expected->size(); ++i)
                            ASSERT_TRUE(SameRecord(array->peaks[i], (*expected)[i]));
                    }
                }
            }
        }
    }
}

// Long signals with long flat runs and sparse missing samples, where neighbours lie
// far away and the scans of successive extrema overlap.
TEST(PeaksArrayFind, MatchesTheDefinitionOnLongSignals) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> pick(0, 99);
    for (int round = 0; round < 300; ++round) {
        Signal signal;
        const int length = 50 + pick(rng) * 2;
        const int missing_rate = round % 4 == 0 ? 0 : pick(rng) % 20;
        while (ref::size(signal) < length) {
            // Samples lie in 0 to 6, or in -4 to 2 in every fifth round. The second range contains
            // -1 itself, so missing samples can turn up there even when missing_rate is 0.
            const int v = pick(rng) < missing_rate ? -1 : pick(rng) % 7 - (round % 5 == 0 ? 4 : 0);
            // About one value in five is repeated, up to 12 times in a row.
            const int repeat = 1 + (pick(rng) < 20 ? pick(rng) % 12 : 0);
            for (int k = 0; k < repeat; ++k)
                signal.push_back(v);
        }
        // Taken from the finished signal, because the last repeat can overshoot length by up to 11
        // samples.
        const int n = ref::size(signal);
        // Each of these options has a kind bit, so the reference has a result and expected is
        // dereferenced below without a test.
        for (unsigned short options : {0x0400, 0x8400, 0x0800, 0x8800}) {
            const int from = round % 3 ? 0 : pick(rng) % n;
            // The modulus n - from + 1 keeps to between from and n, and allows an empty range.
            const int to = round % 3 ? n : from + pick(rng) % (n - from + 1);
            const auto expected = ref::array_find(signal, from, to, options);
            PeakArrayPtr array(QKPeakArrayFind(signal.data(), n, from, to, options));
            SCOPED_TRACE(Describe(signal) + " options " + std::to_string(options));
            ASSERT_NE(array, nullptr);
            ASSERT_EQ(array->peak_count, expected->size());
            for (size_t i = 0; i < expected->size(); ++i)
                ASSERT_TRUE(SameRecord(array->peaks[i], (*expected)[i]));
        }
    }
}

TEST(PeaksArrayFind, MoreExtremaThanAnArrayHoldsKeepsTheFirst) {
    // 70000 valleys at the even indices; only the first 65535 fit into an array.
    Signal signal(140000);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = i % 2 ? 3 : 1;
    PeakArrayPtr array(
        QKPeakArrayFind(signal.data(), ref::size(signal), 0, ref::size(signal), 0x8400));
    ASSERT_NE(array, nullptr);
    // The count stops at the limit instead of wrapping: 70000 cut to 16 bits would be 4464.
    ASSERT_EQ(array->peak_count, 65535);
    for (int i = 0; i < 65535; ++i) {
        // The valley number i lies at index 2 * i, which proves that the kept records are the
        // first ones, in order and without gaps.
        ASSERT_EQ(array->peaks[i].last_index, 2 * i);
        ASSERT_EQ(array->peaks[i].right_first_index, 2 * i + 1);
    }
    // Exactly 65535 are all kept.
    PeakArrayPtr exact(QKPeakArrayFind(signal.data(), ref::size(signal), 0, 2 * 65535, 0x8400));
    ASSERT_NE(exact, nullptr);
    EXPECT_EQ(exact->peak_count, 65535);
    // The range ends before 131070, so its even indices 0 to 131068 hold 65535 valleys, the last
    // at 2 * 65534 = 131068.
    EXPECT_EQ(exact->peaks[65534].last_index, 2 * 65534);
}

TEST(PeaksArrayFind, FailsCleanlyAtEveryAllocation) {
    Signal signal = {5, 4, 3, 2, 3, 4, 5, 2, 1, 6};
    ExpectNullAtEveryAllocationFailure(
        [&] { return QKPeakArrayFind(signal.data(), 10, 0, 10, 0x8800); }, QKPeakArrayFree);
    // The range 4 to 4 is empty, but a successful call still returns an array, so the result
    // without extrema has an allocation that can fail as well.
    ExpectNullAtEveryAllocationFailure(
        [&] { return QKPeakArrayFind(signal.data(), 10, 4, 4, 0x8400); }, QKPeakArrayFree);
}

struct FindCase {
    Signal signal;
    int from;
    unsigned short options;
    // When false, a null result is expected and extremum is left unread.
    bool found;
    Expected extremum;
};

TEST(PeaksFind, ExamplesGiveTheAcceptedIndex) {
    const Signal trough = {3, 1, 1, 1, 3};
    // The accept bits choose which index of the run is reported as last: 0x1000 the first, 0x4000
    // the middle, neither the end. For the run 1 to 3 that gives 1, (1 + 3) / 2 = 2 and 3; with
    // both bits the first index wins. A start at 3 is already past the middle, so the end is
    // reported. The neighbours stay the same in each case.
    const FindCase cases[] = {
        {trough, 0, 0x0400, true, {V, 1, 3, 1, 0, 0, 3, 4, 4, 3}},
        {trough, 0, 0x1400, true, {V, 1, 1, 1, 0, 0, 3, 4, 4, 3}},
        {trough, 0, 0x4400, true, {V, 1, 2, 1, 0, 0, 3, 4, 4, 3}},
        {trough, 0, 0x5400, true, {V, 1, 1, 1, 0, 0, 3, 4, 4, 3}},
        // Starting inside the run: the first index has been passed.
        {trough, 2, 0x1400, true, {V, 1, 3, 1, 0, 0, 3, 4, 4, 3}},
        {trough, 2, 0x4400, true, {V, 1, 2, 1, 0, 0, 3, 4, 4, 3}},
        {trough, 3, 0x4400, true, {V, 1, 3, 1, 0, 0, 3, 4, 4, 3}},
        // Always strict, whatever the options say.
        {{5, 3, 3, 1}, 0, 0x0400, true, {V, 3, 3, 1, 0, 0, 5, -1, -1, -1}},
        // Valleys are tried first at each index; a peak found first wins.
        {trough, 0, 0x0C00, true, {P, 0, 0, 3, -1, -1, -1, 1, 3, 1}},
        {trough, 1, 0x0C00, true, {V, 1, 3, 1, 0, 0, 3, 4, 4, 3}},
        {trough, 4, 0x0C00, true, {P, 4, 4, 3, 1, 3, 1, -1, -1, -1}},
        // A negative start is taken as 0; starts beyond the signal find nothing.
        {trough, -3, 0x0800, true, {P, 0, 0, 3, -1, -1, -1, 1, 3, 1}},
        {trough, 5, 0x0C00, false, {}},
        {trough, 0, 0x1000, false, {}},
        {{-1, -1}, 0, 0x0C00, false, {}},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(Describe(c.signal) + " from " + std::to_string(c.from) + " options " +
                     std::to_string(c.options));
        Signal signal = c.signal;
        PeakPtr peak(QKPeakFind(signal.data(), ref::size(signal), c.from, c.options));
        // Settles whether there is a record before the next line dereferences it.
        ASSERT_EQ(peak != nullptr, c.found);
        if (peak) ExpectRecord(*peak, c.extremum);
    }
}

TEST(PeaksFind, NextStartsAtTheRightNeighbour) {
    Signal signal = {5, 4, 3, 2, 3, 4, 5, 2, 1, 6};
    PeakPtr first(QKPeakFind(signal.data(), 10, 0, 0x0C00));
    ASSERT_NE(first, nullptr);
    ExpectRecord(*first, {P, 0, 0, 5, -1, -1, -1, 3, 3, 2});
    // The record of the peak at 0 has its right neighbour at 3, so the walk resumes there and
    // finds the valley at 3 itself.
    PeakPtr second(QKPeakFindNext(signal.data(), 10, 0x0C00, first.get()));
    ASSERT_NE(second, nullptr);
    ExpectRecord(*second, {V, 3, 3, 2, 0, 0, 5, 6, 6, 5});
    // The options may change between steps: from the right neighbour at 6, peaks alone are asked
    // for.
    PeakPtr peak(QKPeakFindNext(signal.data(), 10, 0x0800, second.get()));
    ASSERT_NE(peak, nullptr);
    ExpectRecord(*peak, {P, 6, 6, 5, 3, 3, 2, 8, 8, 1});

    // A copy, so that right_first_index can be changed alone. The values -1 and 10, one past the
    // last index, both end the walk with null.
    _qk_peak no_right = *peak;
    no_right.right_first_index = -1;
    EXPECT_EQ(QKPeakFindNext(signal.data(), 10, 0x0C00, &no_right), nullptr);
    no_right.right_first_index = 10;
    EXPECT_EQ(QKPeakFindNext(signal.data(), 10, 0x0C00, &no_right), nullptr);
    EXPECT_EQ(QKPeakFindNext(signal.data(), 10, 0x0C00, nullptr), nullptr);
    // Unlike the array search, which returns an empty array for a null signal, the single search
    // returns null.
    EXPECT_EQ(QKPeakFind(nullptr, 10, 0, 0x0C00), nullptr);
}

TEST(PeaksFind, MatchesTheDefinitionOnRandomSignals) {
    std::mt19937 rng(3);
    std::vector<unsigned short> options;
    for (unsigned short kind : {0, 0x400, 0x800, 0xC00})
        for (unsigned short accept : {0, 0x1000, 0x4000, 0x5000})
            for (unsigned short strict : {0, 0x8000})
                options.push_back(kind | accept | strict);
    for (int round = 0; round < 2000; ++round) {
        Signal signal = ref::random_signal(rng, 14);
        const int n = ref::size(signal);
        for (unsigned short option : options) {
            for (int from = -2; from <= n + 1; ++from) {
                SCOPED_TRACE(Describe(signal) + " from " + std::to_string(from) + " options " +
                             std::to_string(option));
                const auto expected = ref::peak_find(signal, from, option);
                PeakPtr peak(QKPeakFind(signal.data(), n, from, option));
                // After this line peak and expected are either both present or both absent, so
                // testing peak alone is enough before *expected is read.
                ASSERT_EQ(peak != nullptr, expected.has_value());
                if (!peak) continue;
                ASSERT_TRUE(SameRecord(*peak, *expected));
                // The walk on from this extremum, and from a record pointing anywhere.
                _qk_peak pointer = *expected;
                for (int start : {expected->right_first_index, from}) {
                    // The other fields keep the values of the extremum just found, while the start
                    // may be negative or beyond the signal.
                    pointer.right_first_index = start;
                    const auto next = ref::peak_find_next(signal, option, pointer);
                    PeakPtr found(QKPeakFindNext(signal.data(), n, option, &pointer));
                    ASSERT_EQ(found != nullptr, next.has_value());
                    if (found) {
                        ASSERT_TRUE(SameRecord(*found, *next));
                    }
                }
            }
        }
    }
}

TEST(PeaksFind, FailsCleanlyAtEveryAllocation) {
    Signal signal = {3, 1, 1, 1, 3};
    ExpectNullAtEveryAllocationFailure([&] { return QKPeakFind(signal.data(), 5, 0, 0x4400); },
                                       QKPeakFree);
    // The walk can start from a record that no search produced: with right_first_index set to 1 it
    // begins on the valley's run.
    _qk_peak start = ref::fresh_record();
    start.right_first_index = 1;
    ExpectNullAtEveryAllocationFailure(
        [&] { return QKPeakFindNext(signal.data(), 5, 0x0400, &start); }, QKPeakFree);
}

}  // namespace
