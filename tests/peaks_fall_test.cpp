// The fall tests: whether a signal falls away from a point on its right or left side.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "peaks_reference.h"
#include "qktoolbox.h"

namespace {

namespace ref = peaks_reference;
using ref::Signal;

enum Side { kRight, kLeft };

int Falls(Signal signal, int index, int depth, Side side) {
    const int n = ref::size(signal);
    return side == kRight ? IsAscentBeginPoint(signal.data(), n, index, depth)
                          : IsDescentEndPoint(signal.data(), n, index, depth);
}

struct FallCase {
    Signal signal;
    int index;
    int depth;
    Side side;
    int expected;
};

TEST(PeaksFall, ExamplesCountTheDecidingSteps) {
    const Signal descent = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const Signal ripple = {5, 4, 5, 4, 5, 4, 5};
    const FallCase cases[] = {
        // Two steep falls decide, for small and for large depths.
        {{9, 7, 5, 3, 1, 0, 0}, 0, 5, kRight, 2},
        {{9, 7, 5, 3, 1, 0, 0}, 0, 20, kRight, 2},
        // Four flat steps are allowed; the window of 2 * depth steps then ends.
        {{5, 4, 4, 3, 3, 2, 2, 1, 1, 0}, 0, 3, kRight, 5},
        {{5, 4, 4, 3, 3, 2, 2, 1, 1, 0}, 0, 8, kRight, 0},
        // Four falls of 1 add up to more than 3.
        {descent, 10, 4, kLeft, 4},
        {descent, 10, 7, kLeft, 4},
        {descent, 10, 2, kLeft, 2},
        // A first step that does not fall fails at once.
        {{3, 3, 0, 0}, 0, 2, kRight, 0},
        {{3, 4, 0, 0}, 0, 2, kRight, 0},
        {{0, 0, 3, 3}, 3, 2, kLeft, 0},
        // The third rise fails.
        {ripple, 0, 10, kRight, 0},
        {ripple, 6, 10, kLeft, 0},
        // One step above 2 is steep for depths up to 6 only.
        {{9, 6, 6}, 0, 6, kRight, 1},
        {{9, 6, 6}, 0, 7, kRight, 0},
        // Two steps adding up to 3 need a third fall for more than 3.
        {{9, 8, 6, 6}, 0, 6, kRight, 0},
        {{9, 8, 6, 6}, 0, 3, kRight, 2},
        // A fifth interruption fails before the steep fall behind it is reached.
        {{9, 8, 8, 8, 8, 8, 8, 0}, 0, 20, kRight, 0},
        {{9, 8, 8, 8, 8, 8, 0}, 0, 20, kRight, 6},
        // 2 * depth steps to the right, depth + depth / 2 to the left.
        {{4, 3, 3, 2, 2, 1, 1, 0, 0}, 0, 4, kRight, 7},
        {{0, 0, 1, 1, 2, 2, 3, 3, 4}, 8, 4, kLeft, 0},
        // The window stops at the signal's ends.
        {{5, 4, 3}, 0, 5, kRight, 0},
        {{0, 1, 2, 3}, 3, 4, kLeft, 0},
        {{5, 4}, 1, 1, kRight, 0},
        {{5, 4}, 0, 1, kLeft, 0},
        // A depth of 0 or below decides with an empty window.
        {{1, 9}, 0, 0, kRight, 1},
        {{9, 1}, 1, -3, kLeft, 1},
        // An index outside the signal reads nothing.
        {{5, 4, 3}, -1, 1, kRight, 0},
        {{5, 4, 3}, -1, 0, kRight, 1},
        {{5, 4, 3}, 3, 1, kRight, 0},
        {{3, 4, 5}, -2, 1, kLeft, 0},
    };
    for (const FallCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.signal) + " index " + std::to_string(c.index) +
                     " depth " + std::to_string(c.depth) + (c.side == kRight ? " right" : " left"));
        EXPECT_EQ(Falls(c.signal, c.index, c.depth, c.side), c.expected);
    }
}

TEST(PeaksFall, DescentIgnoresTheLength) {
    Signal signal = {0, 1, 2, 3, 4, 5, 6};
    for (int length : {0, -5, 3, 7})
        EXPECT_EQ(IsDescentEndPoint(signal.data(), length, 6, 4), 4);
}

TEST(PeaksFall, NullSignalReadsNothing) {
    EXPECT_EQ(IsAscentBeginPoint(nullptr, 10, 2, 3), 0);
    EXPECT_EQ(IsDescentEndPoint(nullptr, 10, 2, 3), 0);
    EXPECT_EQ(IsAscentBeginPoint(nullptr, 10, 2, 0), 1);
}

TEST(PeaksFall, MatchesTheDefinitionOnRandomSignals) {
    std::mt19937 rng(31);
    std::uniform_int_distribution<int> sample(-3, 6);
    for (int round = 0; round < 4000; ++round) {
        Signal signal(rng() % 21);
        // Mostly falling, so that the later steps are reached.
        int level = 30;
        for (int& v : signal) {
            level -= sample(rng) % 4;
            v = round % 2 ? level : sample(rng);
        }
        const int n = ref::size(signal);
        for (int depth = -2; depth <= 14; ++depth) {
            for (int index = 0; index <= n + 1; ++index) {
                SCOPED_TRACE(::testing::PrintToString(signal) + " index " + std::to_string(index) +
                             " depth " + std::to_string(depth));
                ASSERT_EQ(Falls(signal, index, depth, kRight),
                          ref::falls(signal, index, depth, true));
                if (index < n) {
                    ASSERT_EQ(Falls(signal, index, depth, kLeft),
                              ref::falls(signal, index, depth, false));
                }
            }
        }
    }
}

TEST(PeaksFall, ExtremeSamplesAndDepthsDoNotOverflow) {
    Signal signal = {2147483647, -2147483647 - 1, 0};
    EXPECT_EQ(IsAscentBeginPoint(signal.data(), 3, 0, 2147483647), 1);
    EXPECT_EQ(IsDescentEndPoint(signal.data(), 3, 2, -2147483647 - 1), 1);
    EXPECT_EQ(IsDescentEndPoint(signal.data(), 3, 1, 2147483647), 0);
}

}  // namespace
