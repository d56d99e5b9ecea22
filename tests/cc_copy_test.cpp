// Deep and shallow copies of components and component lists.

#include <gtest/gtest.h>

#include <vector>

#include "cc/cc_internal.h"
#include "helpers/alloc_failure.h"
#include "helpers/cc_lists.h"

namespace {

// A run region over `rect` with one run per line, as the component's pixel data.
_qk_run_region* MakeRegion(const _qk_rect& rect, unsigned short direction) {
    _qk_run_region* region = qk_alloc<_qk_run_region>();
    region->rect = rect;
    region->direction = direction;
    region->color = 1;
    const bool rows = direction == 0;
    // For the rectangle 10, 20, 14, 23 used below, direction 0 gives 23 - 20 = 3 lines and any
    // other direction gives 14 - 10 = 4.
    region->line_count =
        static_cast<unsigned short>(rows ? rect.bottom - rect.top : rect.right - rect.left);
    region->lines = qk_alloc<_qk_run_line>(region->line_count);
    for (unsigned short i = 0; i < region->line_count; ++i) {
        _qk_run_line& line = region->lines[i];
        // Positions are image coordinates, not offsets into the region: 20 to 22 for the row
        // region below, 10 to 13 for the column region.
        line.position = static_cast<unsigned short>((rows ? rect.top : rect.left) + i);
        line.first = rows ? rect.left : rect.top;
        // Lengths alternate between 1 and 2, so neighbouring lines differ and a copy that repeated
        // one line would not compare equal. Row lines starting at 10 end at 11, 12 and 11. The
        // rectangle must extend at least two pixels along a line to contain them.
        line.last = static_cast<unsigned short>(line.first + 1 + i % 2);
        line.run_count = 1;
        line.run_length = line.extent = static_cast<unsigned short>(line.last - line.first);
        line.runs = qk_alloc<_qk_run>(1);
        line.runs[0] = _qk_run{line.first, line.last};
    }
    return region;
}

// A component with a three-run chain and, as asked, its two regions.
_qk_cc* MakeFullCC(bool with_row_region, bool with_column_region) {
    _qk_cc* cc = MakeCC(10, 20, 14, 23, 7);
    AppendRun(cc, 10, 12, 20);
    AppendRun(cc, 11, 14, 21);
    AppendRun(cc, 12, 14, 22);
    if (with_row_region) cc->row_region = MakeRegion(cc->rect, 0);
    if (with_column_region) cc->column_region = MakeRegion(cc->rect, 90);
    return cc;
}

// Values must match while the pointers differ at each level: region, line array and run arrays. A
// region the source lacks must be null in the copy too. A failed ASSERT leaves only this helper,
// and the calling test goes on.
void ExpectSameRegion(const _qk_run_region* copy, const _qk_run_region* source) {
    if (!source) {
        EXPECT_EQ(copy, nullptr);
        return;
    }
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source);
    EXPECT_TRUE(RectIs(copy->rect, source->rect.left, source->rect.top, source->rect.right,
                       source->rect.bottom));
    EXPECT_EQ(copy->direction, source->direction);
    EXPECT_EQ(copy->color, source->color);
    ASSERT_EQ(copy->line_count, source->line_count);
    EXPECT_NE(copy->lines, source->lines);
    for (unsigned short i = 0; i < source->line_count; ++i) {
        const _qk_run_line& a = copy->lines[i];
        const _qk_run_line& b = source->lines[i];
        EXPECT_EQ(a.position, b.position);
        EXPECT_EQ(a.first, b.first);
        EXPECT_EQ(a.last, b.last);
        EXPECT_EQ(a.run_length, b.run_length);
        EXPECT_EQ(a.extent, b.extent);
        ASSERT_EQ(a.run_count, b.run_count);
        EXPECT_NE(a.runs, b.runs);
        for (unsigned short k = 0; k < b.run_count; ++k) {
            EXPECT_EQ(a.runs[k].start, b.runs[k].start);
            EXPECT_EQ(a.runs[k].end, b.runs[k].end);
        }
    }
}

// Walks both chains in step and keeps the copy's latest node in last, which is then compared with
// the copy's tail pointer. With an empty source, first_run and last_run of the copy must both be
// null.
void ExpectSameChain(const _qk_cc* copy, const _qk_cc* source) {
    const _qk_cc_run* a = copy->first_run;
    const _qk_cc_run* last = nullptr;
    for (const _qk_cc_run* b = source->first_run; b; b = b->next, a = a->next) {
        ASSERT_NE(a, nullptr);
        EXPECT_NE(a, b);
        EXPECT_EQ(a->start, b->start);
        EXPECT_EQ(a->end, b->end);
        EXPECT_EQ(a->row, b->row);
        last = a;
    }
    // The loop ends with the source's chain, so a node still left here means the copy is longer.
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(copy->last_run, last);
}

void ExpectSameSizes(const _qk_cc* copy, const _qk_cc* source) {
    EXPECT_TRUE(RectIs(copy->rect, source->rect.left, source->rect.top, source->rect.right,
                       source->rect.bottom));
    EXPECT_EQ(copy->height, source->height);
    EXPECT_EQ(copy->width, source->width);
    EXPECT_EQ(copy->pixel_count, source->pixel_count);
    EXPECT_EQ(copy->prev, nullptr);
    EXPECT_EQ(copy->next, nullptr);
}

TEST(CCCopy, ShallowCopyCarriesOnlyTheRectangleAndSizes) {
    CCPtr source(MakeFullCC(true, true));
    // Between two neighbours the source has non-null links, so the null prev and next that
    // ExpectSameSizes wants cannot come from copying those fields.
    CCLinePtr holder(LinkList({MakeCC(0, 0, 1, 1), source.get(), MakeCC(2, 2, 3, 3)}));
    CCPtr copy(QKCCCopy(source.get(), 0));
    ASSERT_NE(copy, nullptr);
    ExpectSameSizes(copy.get(), source.get());
    EXPECT_EQ(copy->row_region, nullptr);
    EXPECT_EQ(copy->column_region, nullptr);
    EXPECT_EQ(copy->first_run, nullptr);
    EXPECT_EQ(copy->last_run, nullptr);
    // Locals are destroyed in reverse order, holder before source. The source has its own owner,
    // so it must leave the list before the list releases its components.
    QKCCLineRemoveCC(holder.get(), source.get(), 0, 0);
}

TEST(CCCopy, DeepCopySharesNothing) {
    // Bit 0 of form asks for the row region and bit 1 for the column region, so the four rounds
    // cover neither, row only, column only and both.
    for (int form = 0; form < 4; ++form) {
        CCPtr source(MakeFullCC(form & 1, form & 2));
        CCPtr copy(QKCCCopy(source.get(), 2));  // any nonzero flag is deep
        ASSERT_NE(copy, nullptr);
        SCOPED_TRACE(form);
        ExpectSameSizes(copy.get(), source.get());
        ExpectSameRegion(copy->row_region, source->row_region);
        ExpectSameRegion(copy->column_region, source->column_region);
        ExpectSameChain(copy.get(), source.get());
    }
    EXPECT_EQ(QKCCCopy(nullptr, 1), nullptr);
}

TEST(CCCopy, ComponentCopyFailsCleanlyAtEveryAllocation) {
    CCPtr source(MakeFullCC(true, true));
    ExpectNullAtEveryAllocationFailure([&] { return QKCCCopy(source.get(), 1); }, QKCCFree);
    ExpectNullAtEveryAllocationFailure([&] { return QKCCCopy(source.get(), 0); }, QKCCFree);
}

TEST(CCCopy, ListCopyKeepsTheSummaryTheOptionAndTheOrder) {
    _qk_getcc_option* option = QKGetCCOptionCreate(nullptr, nullptr, 1, 1, 1);
    std::vector<_qk_cc*> ccs = {MakeFullCC(true, false), MakeCC(50, 0, 60, 30, 9),
                                MakeCC(5, 40, 6, 41, 1)};
    CCLinePtr list(LinkList(ccs));
    cc_line_refresh(list.get());
    // The widths are 4, 10 and 1, so no mean worked out again from the components could be 77.
    list->mean_width = 77;  // summary fields are copied, not recomputed
    list->option = option;
    for (unsigned char deep : {0, 1}) {
        CCLinePtr copy(QKCCLineCopy(list.get(), deep));
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(RectIs(copy->rect, list->rect.left, list->rect.top, list->rect.right,
                           list->rect.bottom));
        EXPECT_EQ(copy->cc_count, 3);
        EXPECT_EQ(copy->max_height, list->max_height);
        EXPECT_EQ(copy->mean_height, list->mean_height);
        EXPECT_EQ(copy->max_width, list->max_width);
        EXPECT_EQ(copy->mean_width, 77);
        EXPECT_EQ(copy->option, option);
        const std::vector<_qk_cc*> copies = Chain(copy.get());
        ASSERT_EQ(copies.size(), ccs.size());
        for (size_t i = 0; i < ccs.size(); ++i) {
            EXPECT_NE(copies[i], ccs[i]);
            EXPECT_TRUE(RectIs(copies[i]->rect, ccs[i]->rect.left, ccs[i]->rect.top,
                               ccs[i]->rect.right, ccs[i]->rect.bottom));
            EXPECT_EQ(copies[i]->pixel_count, ccs[i]->pixel_count);
            // Only the first component has a run chain and a row region, so both expectations are
            // true just for i = 0 in the deep round and false everywhere else.
            EXPECT_EQ(copies[i]->first_run != nullptr, deep && ccs[i]->first_run);
            EXPECT_EQ(copies[i]->row_region != nullptr, deep && ccs[i]->row_region);
        }
    }
    CCLinePtr empty(QKCCLineNew(nullptr));
    CCLinePtr empty_copy(QKCCLineCopy(empty.get(), 1));
    ASSERT_NE(empty_copy, nullptr);
    EXPECT_EQ(empty_copy->head, nullptr);
    // An empty list has an inverted rectangle, with left and top above right and bottom. The copy
    // must show these same values, not a rectangle of zeros.
    EXPECT_TRUE(RectIs(empty_copy->rect, 32767, 32767, 0, 0));
    EXPECT_EQ(QKCCLineCopy(nullptr, 1), nullptr);
    // The list and its copies hold the same option pointer and the test owns the record, so it is
    // freed once, here.
    QKGetCCOptionFree(option);
}

TEST(CCCopy, ListCopyFailsCleanlyAtEveryAllocation) {
    // With several components that own runs and regions, an allocation can fail after earlier
    // components were already copied, so the failure path has a partly built list to release, not
    // just a single component.
    CCLinePtr list(
        LinkList({MakeFullCC(true, true), MakeCC(50, 0, 60, 30), MakeFullCC(false, true)}));
    ExpectNullAtEveryAllocationFailure([&] { return QKCCLineCopy(list.get(), 1); }, QKCCLineFree);
}

}  // namespace
