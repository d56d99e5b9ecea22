// Signal scans: the end of a run below a limit, and the extremes of a range.

#include <gtest/gtest.h>

#include <vector>

#include "qktoolbox.h"

namespace {

struct LessCase {
    std::vector<int> signal;
    int mode, from, to, limit;
    int expected;
};

TEST(PeaksScan, LessThanValueFindsTheEndOfTheRunBelowTheLimit) {
    const std::vector<int> hump = {1, 2, 9, 1};
    const LessCase cases[] = {
        {hump, QK_SIGNAL_FORWARD, 0, 4, 5, 1},
        {hump, QK_SIGNAL_BACKWARD, 0, 4, 5, 3},
        // The first sample looked at already reaches the limit.
        {hump, QK_SIGNAL_FORWARD, 2, 4, 5, 1},
        {hump, QK_SIGNAL_FORWARD, 0, 4, 1, -1},
        {hump, QK_SIGNAL_BACKWARD, 0, 3, 5, 3},
        // Every sample below the limit.
        {hump, QK_SIGNAL_FORWARD, 0, 4, 10, 3},
        {hump, QK_SIGNAL_BACKWARD, 1, 4, 10, 1},
        // Empty ranges.
        {hump, QK_SIGNAL_FORWARD, 2, 2, 5, 1},
        {hump, QK_SIGNAL_BACKWARD, 3, 1, 5, 3},
        // Forward wins when both directions are set; neither gives -1.
        {hump, QK_SIGNAL_FORWARD | QK_SIGNAL_BACKWARD, 0, 4, 5, 1},
        {hump, 0, 0, 4, 5, -1},
        {hump, 4, 0, 4, 5, -1},
        {hump, 0x5, 0, 4, 5, 1},
        // Signed comparisons; -1 is an ordinary value here.
        {{-5, -3, -1}, QK_SIGNAL_FORWARD, 0, 3, -2, 1},
        {{-5, -3, -1}, QK_SIGNAL_BACKWARD, 0, 3, -2, 3},
        {{-1, -1, 0}, QK_SIGNAL_FORWARD, 0, 3, 0, 1},
        {{0, -1, -1}, QK_SIGNAL_BACKWARD, 0, 3, 0, 1},
    };
    for (const LessCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.signal) + " mode " + std::to_string(c.mode) +
                     " range " + std::to_string(c.from) + ".." + std::to_string(c.to) + " limit " +
                     std::to_string(c.limit));
        std::vector<int> signal = c.signal;
        EXPECT_EQ(QKSignalLessThanValue(signal.data(), c.mode, c.from, c.to, c.limit), c.expected);
    }
    // Without a direction the signal is not read at all.
    EXPECT_EQ(QKSignalLessThanValue(nullptr, 0, 0, 100, 5), -1);
}

struct MinMaxCase {
    std::vector<int> signal;
    int from, to;
    int max_value, max_index, min_value, min_index;
};

TEST(PeaksScan, MinMaxValueKeepsTheFirstIndexOfEachExtreme) {
    const MinMaxCase cases[] = {
        {{4, 7, 7, 2, 2}, 0, 5, 7, 1, 2, 3},
        {{4, 7, 7, 2, 2}, 2, 4, 7, 2, 2, 3},
        {{4, 7, 7, 2, 2}, 3, 3, -32767, -1, 32767, -1},
        {{4, 7, 7, 2, 2}, 4, 1, -32767, -1, 32767, -1},
        // The start values are not the limits of the sample type.
        {{40000, 40000}, 0, 2, 40000, 0, 32767, -1},
        {{-40000, -40000}, 0, 2, -32767, -1, -40000, 0},
        {{32767, -32767}, 0, 2, 32767, 0, -32767, 1},
        {{-1, -1}, 0, 2, -1, 0, -1, 0},
    };
    for (const MinMaxCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.signal) + " range " + std::to_string(c.from) +
                     ".." + std::to_string(c.to));
        std::vector<int> signal = c.signal;
        int max_value = 99, max_index = 99, min_value = 99, min_index = 99;
        QKSignalMinMaxValue(signal.data(), c.from, c.to, &max_value, &max_index, &min_value,
                            &min_index);
        EXPECT_EQ(max_value, c.max_value);
        EXPECT_EQ(max_index, c.max_index);
        EXPECT_EQ(min_value, c.min_value);
        EXPECT_EQ(min_index, c.min_index);
    }
}

TEST(PeaksScan, MinMaxValueSkipsNullOutputs) {
    std::vector<int> signal = {4, 7, 7, 2, 2};
    int max_index = 99, min_value = 99;
    QKSignalMinMaxValue(signal.data(), 0, 5, nullptr, &max_index, &min_value, nullptr);
    EXPECT_EQ(max_index, 1);
    EXPECT_EQ(min_value, 2);
    int max_value = 99, min_index = 99;
    QKSignalMinMaxValue(signal.data(), 0, 5, &max_value, nullptr, nullptr, &min_index);
    EXPECT_EQ(max_value, 7);
    EXPECT_EQ(min_index, 3);
    QKSignalMinMaxValue(signal.data(), 0, 5, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace
