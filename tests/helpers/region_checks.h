#ifndef QK_TESTS_REGION_CHECKS_H
#define QK_TESTS_REGION_CHECKS_H

// GoogleTest checks of run regions against the reference statements of support/.

#include <gtest/gtest.h>

#include <vector>

#include "cc_measures_reference.h"
#include "qktoolbox.h"
#include "runs_reference.h"

// Checks every field of a region against the reference lines.
inline void ExpectRegionMatches(const _qk_run_region* region, const _qk_rect& r,
                                unsigned char color, int direction,
                                const std::vector<RefLine>& expected) {
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->rect.left, r.left);
    EXPECT_EQ(region->rect.top, r.top);
    EXPECT_EQ(region->rect.right, r.right);
    EXPECT_EQ(region->rect.bottom, r.bottom);
    EXPECT_EQ(region->color, color);
    EXPECT_EQ(region->direction, direction);
    ASSERT_EQ(region->line_count, expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const _qk_run_line& line = region->lines[i];
        const RunList& runs = expected[i].runs;
        SCOPED_TRACE(testing::Message() << "line " << i);
        EXPECT_EQ(line.position, expected[i].position);
        ASSERT_EQ(line.run_count, runs.size());
        ASSERT_NE(line.runs, nullptr);
        int covered = 0;
        for (size_t k = 0; k < runs.size(); ++k) {
            EXPECT_EQ(line.runs[k].start, runs[k].first) << "run " << k;
            EXPECT_EQ(line.runs[k].end, runs[k].second) << "run " << k;
            covered += runs[k].second - runs[k].first;
        }
        EXPECT_EQ(line.run_length, covered);
        const int first = runs.empty() ? 0 : runs.front().first;
        const int last = runs.empty() ? 0 : runs.back().second;
        EXPECT_EQ(line.first, first);
        EXPECT_EQ(line.last, last);
        EXPECT_EQ(line.extent, last - first);
    }
}

// Every field of `got` equals that of `want`.
inline void ExpectSameRegion(const _qk_run_region* got, const _qk_run_region* want) {
    ASSERT_NE(want, nullptr);
    ExpectRegionMatches(got, want->rect, want->color, want->direction,
                        cc_measures_reference::LinesOf(want));
}

#endif
