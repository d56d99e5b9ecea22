// The run regions of a component, built on first demand from its run chain: equal to
// those of drawing the component into an image reaching its far corner and encoding
// it, for extracted, sub-sampled, shallow and hand-made components, and memory
// exhaustion leaving the component as it was.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "cc_measures_reference.h"
#include "frame/frame_internal.h"
#include "helpers/cc_lists.h"
#include "helpers/region_checks.h"

namespace {

using cc_measures_reference::ProcedureShape;
using cc_measures_reference::RandomComponents;
using cc_measures_reference::Shape;

// Builds the regions of `cc` and compares them with the procedure's, which is run
// first, on the chain.
void ExpectProcedureRegions(_qk_cc* cc) {
    const Shape want = ProcedureShape(cc);
    ASSERT_NE(want.rows, nullptr);
    ASSERT_NE(want.columns, nullptr);
    _qk_run_region* rows = QKCCRunRegionGet(cc, QK_CC_ROW_REGION);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows, cc->row_region);
    EXPECT_EQ(QKCCRunRegionGet(cc, QK_CC_COLUMN_REGION), cc->column_region);
    EXPECT_EQ(cc->first_run, nullptr);
    EXPECT_EQ(cc->last_run, nullptr);
    ExpectSameRegion(cc->row_region, want.rows.get());
    ExpectSameRegion(cc->column_region, want.columns.get());
}

TEST(CCRunRegionGet, ExtractedComponentsGetTheRegionsOfTheDrawnComponent) {
    std::mt19937 rng(101);
    for (double density : {0.03, 0.15, 0.35, 0.6}) {
        for (bool four : {false, true}) {
            for (int trial = 0; trial < 4; ++trial) {
                CCLinePtr list =
                    RandomComponents(rng, 20 + 37 * trial, 15 + 11 * trial, density, four);
                ASSERT_NE(list, nullptr);
                for (_qk_cc* cc = list->head; cc; cc = cc->next) {
                    SCOPED_TRACE(testing::Message() << "density " << density << " component at "
                                                    << cc->rect.left << "," << cc->rect.top);
                    ExpectProcedureRegions(cc);
                }
            }
        }
    }
}

// Sub-sampled extraction keeps runs in reduced units under full-resolution rectangles:
// the regions hold only what of them falls inside the rectangle.
TEST(CCRunRegionGet, SubSampledComponentsGetTheRegionsOfTheDrawnComponent) {
    std::mt19937 rng(7);
    ImagePtr image = RandomBinaryImage(rng, 300, 120, 0.02);
    for (int factors : {0x0801, 0x0102, 0x1003}) {
        OptionPtr option(QKGetCCOptionCreate(image.get(), nullptr, QK_GETCC_BLACK, factors >> 8,
                                             factors & 0xFF));
        CCLinePtr list(QKCCLineGet(option.get()));
        ASSERT_NE(list, nullptr);
        for (_qk_cc* cc = list->head; cc; cc = cc->next)
            ExpectProcedureRegions(cc);
    }
}

// Chains no extraction makes: unordered, overlapping and touching runs, empty runs,
// runs beyond the rectangle on every side.
TEST(CCRunRegionGet, AnyChainGivesTheRegionsOfTheDrawnComponent) {
    std::mt19937 rng(55);
    std::uniform_int_distribution<int> any(0, 60);
    for (int trial = 0; trial < 300; ++trial) {
        int left = any(rng), right = any(rng), top = any(rng), bottom = any(rng);
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
        CCPtr cc(MakeCC(left, top, right, bottom));
        const int runs = std::uniform_int_distribution<int>(0, 40)(rng);
        for (int k = 0; k < runs; ++k) {
            const int start = any(rng);
            AppendRun(cc.get(), start, start + std::uniform_int_distribution<int>(-2, 12)(rng),
                      any(rng));
        }
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        ExpectProcedureRegions(cc.get());
    }
}

TEST(CCRunRegionGet, AComponentWithoutPixelDataGetsLinesWithoutRuns) {
    CCPtr cc(MakeCC(3, 4, 10, 7));
    ExpectProcedureRegions(cc.get());
    ASSERT_EQ(cc->row_region->line_count, 3);
    ASSERT_EQ(cc->column_region->line_count, 7);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cc->row_region->lines[i].run_count, 0);
}

// Far from the origin, where an image reaching the far corner would take a gigabit.
TEST(CCRunRegionGet, AComponentFarFromTheOriginIsBuiltLikeOneNearIt) {
    CCPtr near(MakeCC(0, 0, 4, 3)), far(MakeCC(30000, 29000, 30004, 29003));
    for (int row = 0; row < 3; ++row) {
        AppendRun(near.get(), 0, static_cast<unsigned short>(2 + row), row);
        AppendRun(far.get(), 30000, static_cast<unsigned short>(30002 + row), 29000 + row);
    }
    ExpectProcedureRegions(near.get());
    ASSERT_NE(QKCCRunRegionGet(far.get(), QK_CC_ROW_REGION), nullptr);
    for (int i = 0; i < 3; ++i) {
        const _qk_run_line& n = near->row_region->lines[i];
        const _qk_run_line& f = far->row_region->lines[i];
        EXPECT_EQ(f.position, n.position + 29000);
        EXPECT_EQ(f.first, n.first + 30000);
        EXPECT_EQ(f.extent, n.extent);
        EXPECT_EQ(f.run_count, 1);
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(far->column_region->lines[i].first, near->column_region->lines[i].first + 29000);
        EXPECT_EQ(far->column_region->lines[i].run_length,
                  near->column_region->lines[i].run_length);
    }
}

TEST(CCRunRegionGet, OtherWhichValuesGiveNullButBuildTheRegions) {
    CCPtr cc(MakeCC(0, 0, 2, 1, 2));
    AppendRun(cc.get(), 0, 2, 0);
    EXPECT_EQ(QKCCRunRegionGet(cc.get(), 3), nullptr);
    EXPECT_NE(cc->row_region, nullptr);
    EXPECT_NE(cc->column_region, nullptr);
    EXPECT_EQ(cc->first_run, nullptr);
    // Built once: later calls hand out the same regions.
    _qk_run_region* rows = cc->row_region;
    EXPECT_EQ(QKCCRunRegionGet(cc.get(), QK_CC_ROW_REGION), rows);
    EXPECT_EQ(QKCCRunRegionGet(cc.get(), 0), nullptr);
    EXPECT_EQ(cc->row_region, rows);
    EXPECT_EQ(QKCCRunRegionGet(nullptr, QK_CC_ROW_REGION), nullptr);
}

TEST(CCRunRegionGet, ARectangleThatCannotBeEncodedKeepsTheChain) {
    CCPtr cc(MakeCC(0, 0, 2, 1, 2));
    AppendRun(cc.get(), 0, 2, 0);
    cc->rect.left = 5;  // left > right
    EXPECT_EQ(QKCCRunRegionGet(cc.get(), QK_CC_ROW_REGION), nullptr);
    EXPECT_EQ(cc->row_region, nullptr);
    EXPECT_NE(cc->first_run, nullptr);
}

TEST(CCRunRegionGet, RunningOutOfMemoryLeavesTheComponentAsItWas) {
    std::mt19937 rng(3);
    CCLinePtr list = RandomComponents(rng, 40, 30, 0.4);
    ASSERT_NE(list, nullptr);
    _qk_cc* source = list->head;  // a large component of many runs
    const Shape want = ProcedureShape(source);
    auto attempt = [&](long fail) {
        CCPtr cc(QKCCCopy(source, 1));
        const long live = qk_test_live_blocks();
        _qk_cc_run* chain = cc->first_run;
        qk_test_reset_allocation_calls();
        qk_test_fail_allocation(fail);
        _qk_run_region* rows = QKCCRunRegionGet(cc.get(), QK_CC_ROW_REGION);
        qk_test_fail_allocation(0);
        const long calls = qk_test_allocation_calls();
        if (rows) {
            ExpectSameRegion(cc->row_region, want.rows.get());
            ExpectSameRegion(cc->column_region, want.columns.get());
        } else {
            EXPECT_EQ(qk_test_live_blocks(), live) << "allocation " << fail << " leaks";
            EXPECT_EQ(cc->first_run, chain);
            EXPECT_EQ(cc->row_region, nullptr);
            EXPECT_EQ(cc->column_region, nullptr);
            ExpectProcedureRegions(cc.get());  // the chain is still whole
        }
        return std::make_pair(rows != nullptr, calls);
    };
    const long calls = attempt(0).second;
    ASSERT_GT(calls, 0);
    for (long n = 1; n <= calls; ++n)
        EXPECT_FALSE(attempt(n).first)
            << "allocation " << n << " of " << calls << " failed unnoticed";
}

}  // namespace
