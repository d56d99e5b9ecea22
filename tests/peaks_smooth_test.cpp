// Smoothing a signal by flattening its small extrema.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "frame/frame_internal.h"
#include "peaks/peaks_internal.h"
#include "peaks_reference.h"
#include "qktoolbox.h"

namespace {

namespace ref = peaks_reference;
using ref::Signal;

std::string Describe(const Signal& s) {
    std::string text = "signal {";
    for (size_t i = 0; i < s.size(); ++i)
        text += (i ? ", " : "") + std::to_string(s[i]);
    return text + "}";
}

Signal Smoothed(Signal signal, unsigned short tolerance) {
    QKArrayRemoveSmallPeak(signal.data(), ref::size(signal), tolerance);
    return signal;
}

struct SmoothCase {
    Signal signal;
    unsigned short tolerance;
    Signal expected;
};

TEST(PeaksSmooth, ExamplesFlattenTheSmallExtrema) {
    const SmoothCase cases[] = {
        // A small valley is filled up to the lower of its neighbouring peaks.
        {{0, 5, 4, 5, 0}, 1, {0, 5, 5, 5, 0}},
        {{0, 5, 4, 5, 0}, 0, {0, 5, 4, 5, 0}},
        {{0, 5, 4, 6, 0}, 1, {0, 5, 5, 6, 0}},
        // Two removals, each followed by a new walk from the start.
        {{2, 6, 5, 6, 5, 9, 1}, 1, {2, 6, 6, 6, 6, 9, 1}},
        // A small peak is cut down to the higher of its neighbouring valleys.
        {{9, 1, 2, 0, 8}, 2, {9, 1, 1, 0, 8}},
        // A step on a slope is no extremum here: the walk is strict.
        {{1, 9, 8, 0}, 1, {1, 9, 8, 0}},
        // Of a small extremum and its right neighbour the narrower one goes: here the
        // valley, then its neighbour the peak.
        {{0, 6, 6, 6, 5, 7, 0}, 1, {0, 6, 6, 6, 6, 7, 0}},
        {{9, 3, 4, 4, 4, 0, 9}, 1, {9, 4, 4, 4, 4, 0, 9}},
        {{9, 3, 3, 3, 4, 0, 9}, 1, {9, 3, 3, 3, 3, 0, 9}},
        // Missing samples stay missing and are never a small neighbour.
        {{0, 5, -1, 5, 4, 5, 0}, 1, {0, 5, -1, 5, 5, 5, 0}},
        {{9, 0, -1, 0, 9}, 1, {9, 0, -1, 0, 9}},
        // A side without a level takes the other side's: the peak next to the gap is
        // cut to 3, the valley at the end filled to 4.
        {{3, 4, -1, 4, 3}, 9, {3, 3, -1, 4, 4}},
        // A large tolerance leaves a monotone signal.
        {{0, 5, 4, 5, 0}, 65535, {0, 0, 0, 0, 0}},
        {{}, 3, {}},
        {{7}, 3, {7}},
    };
    for (const SmoothCase& c : cases) {
        SCOPED_TRACE(Describe(c.signal) + " tolerance " + std::to_string(c.tolerance));
        EXPECT_EQ(Smoothed(c.signal, c.tolerance), c.expected);
        Signal by_definition = c.signal;
        ref::remove_small_peaks(by_definition, c.tolerance);
        EXPECT_EQ(by_definition, c.expected);
    }
}

TEST(PeaksSmooth, NothingHappensWithoutASignal) {
    QKArrayRemoveSmallPeak(nullptr, 5, 3);
    Signal signal = {0, 5, 4, 5, 0};
    for (int length : {0, -3}) {
        QKArrayRemoveSmallPeak(signal.data(), length, 3);
        EXPECT_EQ(signal, Signal({0, 5, 4, 5, 0}));
    }
}

TEST(PeaksSmooth, MatchesTheDefinitionOnRandomSignals) {
    std::mt19937 rng(17);
    const unsigned short tolerances[] = {0, 1, 2, 3, 5, 65535};
    for (int round = 0; round < 6000; ++round) {
        const Signal signal = ref::random_signal(rng, 14);
        for (unsigned short tolerance : tolerances) {
            SCOPED_TRACE(Describe(signal) + " tolerance " + std::to_string(tolerance));
            Signal expected = signal;
            bool stuck = false;
            ref::remove_small_peaks(expected, tolerance, &stuck);
            // Every flattening changes the signal, so the walk always ends.
            EXPECT_FALSE(stuck);
            ASSERT_EQ(Smoothed(signal, tolerance), expected);
        }
    }
}

// Long profiles of large swings with small wiggles, plateaus and gaps: the walk meets
// many extrema before each small one and flattenings reach back into what it walked.
TEST(PeaksSmooth, MatchesTheDefinitionOnLongProfiles) {
    std::mt19937 rng(23);
    std::uniform_int_distribution<int> pick(0, 99);
    for (int round = 0; round < 120; ++round) {
        const unsigned short tolerance = static_cast<unsigned short>(1 + round % 4);
        Signal signal;
        const int length = 100 + pick(rng) * 8;
        int level = 50;
        int direction = 1;
        while (ref::size(signal) < length) {
            const int p = pick(rng);
            if (p < 3) {
                signal.push_back(-1);
                continue;
            }
            if (p < 40) direction = -direction;
            const int step = p < 70 ? 1 + pick(rng) % (tolerance + 1) : tolerance + pick(rng) % 9;
            level += direction * step;
            if (level < 0) level = -level;
            const int repeat = pick(rng) < 15 ? 2 + pick(rng) % 4 : 1;
            for (int k = 0; k < repeat; ++k)
                signal.push_back(level);
        }
        SCOPED_TRACE(Describe(signal) + " tolerance " + std::to_string(tolerance));
        Signal expected = signal;
        ref::remove_small_peaks(expected, tolerance);
        ASSERT_EQ(Smoothed(signal, tolerance), expected);
    }
}

// The walk keeps saved states in memory of its own; when none can be had it walks
// from the start instead, and the result must not change.
TEST(PeaksSmooth, ResultDoesNotDependOnMemoryForTheWalk) {
    std::mt19937 rng(37);
    std::uniform_int_distribution<int> pick(0, 99);
    Signal signal;
    int level = 500;
    while (ref::size(signal) < 20000) {
        const int p = pick(rng);
        if (p < 40) level += p % 2 ? 1 + p % 3 : -1 - p % 3;
        signal.push_back(p == 0 ? -1 : level + (p % 7 == 0 ? 9 : 0));
    }
    const long live = qk_test_live_blocks();
    qk_test_fail_allocation(0);
    qk_test_reset_allocation_calls();
    const Signal expected = Smoothed(signal, 2);
    const long calls = qk_test_allocation_calls();
    ASSERT_GT(calls, 1);
    ASSERT_NE(expected, signal);
    for (long n = 1; n <= calls + 1; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(calls) + " fails");
        qk_test_fail_allocation(n);
        const Signal smoothed = Smoothed(signal, 2);
        qk_test_fail_allocation(0);
        EXPECT_EQ(smoothed, expected);
        EXPECT_EQ(qk_test_live_blocks(), live);
    }
}

TEST(PeaksSmooth, FlatteningFollowsTheBoundaryLevels) {
    std::mt19937 rng(29);
    std::uniform_int_distribution<int> pick(0, 99);
    for (int round = 0; round < 20000; ++round) {
        Signal signal = ref::random_signal(rng, 12);
        if (signal.empty()) continue;
        const int n = ref::size(signal);
        _qk_peak peak = ref::fresh_record();
        const unsigned short kinds[] = {QK_PEAK_VALLEY, QK_PEAK_PEAK, 0};
        peak.kind = kinds[pick(rng) % 3];
        peak.left_last_index = pick(rng) % (n + 1) - 1;
        peak.right_first_index = pick(rng) % (n + 1) - 1;
        SCOPED_TRACE(Describe(signal) + " kind " + std::to_string(peak.kind) + " between " +
                     std::to_string(peak.left_last_index) + " and " +
                     std::to_string(peak.right_first_index));
        const Signal original = signal;
        Signal expected = signal;
        ref::flatten(expected, peak);
        const int changed = qk_peaks::flatten_extremum(signal.data(), n, peak);
        ASSERT_EQ(signal, expected);
        int first_changed = -1;
        for (int i = n - 1; i >= 0; --i)
            if (original[i] != expected[i]) first_changed = i;
        ASSERT_EQ(changed, first_changed);
    }
}

}  // namespace
