// Component lists: creation and release, removal, append and the split by a
// rectangle.

#include <gtest/gtest.h>

#include <vector>

#include "cc/cc_internal.h"
#include "helpers/alloc_failure.h"
#include "helpers/cc_lists.h"

namespace {

// A component that owns pixel data in both forms: two small run regions and a run
// chain, so that releasing it has something to release.
_qk_cc* MakeCCWithPixels(unsigned short left, unsigned short top) {
    // A 2 x 2 square, which is why the pixel count is 4. With left 4 and top 6 the box is 4,6,6,8.
    _qk_cc* cc = MakeCC(left, top, static_cast<unsigned short>(left + 2),
                        static_cast<unsigned short>(top + 2), 4);
    // The first pass builds the row region (direction 0), the second the column region (direction
    // 90). Both describe the same two lines of one run.
    for (int i = 0; i < 2; ++i) {
        _qk_run_region* region = qk_alloc<_qk_run_region>();
        region->rect = cc->rect;
        region->line_count = 2;
        region->direction = static_cast<unsigned short>(i ? 90 : 0);
        region->color = 1;
        region->lines = qk_alloc<_qk_run_line>(2);
        for (int k = 0; k < 2; ++k) {
            region->lines[k].run_count = 1;
            region->lines[k].runs = qk_alloc<_qk_run>(1);
            // Runs are half-open and measured along their line, so a row run starts at the left
            // and a column run at the top: with left 4 and top 6 they are 4 to 6 and 6 to 8.
            region->lines[k].runs[0] =
                _qk_run{i ? top : left, static_cast<unsigned short>((i ? top : left) + 2)};
        }
        (i ? cc->column_region : cc->row_region) = region;
    }
    // The chain repeats the same square, one run per row, so that the component holds regions and
    // chain at the same time and a release has to walk both.
    for (unsigned short row = top; row < top + 2; ++row)
        AppendRun(cc, left, static_cast<unsigned short>(left + 2), row);
    return cc;
}

TEST(CCList, NewListTakesTheRectangleOrTheEmptyOne) {
    _qk_rect rect{3, 4, 50, 60};
    CCLinePtr given(QKCCLineNew(&rect));
    ASSERT_NE(given, nullptr);
    EXPECT_TRUE(RectIs(given->rect, 3, 4, 50, 60));
    // Without a rectangle the list gets an inverted one, with left and top above right and bottom.
    // Taking minima and maxima with a first box then yields exactly that box.
    CCLinePtr empty(QKCCLineNew(nullptr));
    EXPECT_TRUE(RectIs(empty->rect, 32767, 32767, 0, 0));
    for (const _qk_cc_line* list : {given.get(), empty.get()}) {
        EXPECT_EQ(list->cc_count, 0);
        // One sum stands for four zero checks, which works as long as none of the four can be
        // negative.
        EXPECT_EQ(list->max_height + list->mean_height + list->max_width + list->mean_width, 0);
        EXPECT_EQ(list->head, nullptr);
        EXPECT_EQ(list->tail, nullptr);
        EXPECT_EQ(list->option, nullptr);
    }
}

TEST(CCList, NewFailsCleanlyAtEveryAllocation) {
    // The creation is passed as a callable so that it can be repeated with a different allocation
    // failing, together with the release that matches it.
    ExpectNullAtEveryAllocationFailure([] { return QKCCLineNew(nullptr); }, QKCCLineFree);
}

TEST(CCList, FreeReleasesEveryComponentAndItsPixelsButNotTheOption) {
    // The baseline is taken before the option exists, so both later comparisons count from the
    // same point.
    const long live = qk_test_live_blocks();
    _qk_getcc_option* option = QKGetCCOptionCreate(nullptr, nullptr, 1, 1, 1);
    // The component in the middle has no pixel data, so the release also has to get past one with
    // nothing to free between two that own regions and a chain.
    _qk_cc_line* list =
        LinkList({MakeCCWithPixels(0, 0), MakeCC(5, 5, 6, 6), MakeCCWithPixels(10, 10)});
    list->option = option;
    QKCCLineFree(list);
    EXPECT_EQ(qk_test_live_blocks(), live + 1);  // only the option is left
    QKGetCCOptionFree(option);
    EXPECT_EQ(qk_test_live_blocks(), live);

    // The same pixel data released through a single component that was in no list.
    _qk_cc* cc = MakeCCWithPixels(1, 1);
    QKCCFree(cc);
    EXPECT_EQ(qk_test_live_blocks(), live);
    // Both release functions accept null.
    QKCCFree(nullptr);
    QKCCLineFree(nullptr);
}

TEST(CCList, RemoveUnlinksFromAnyPlace) {
    struct Case {
        int removed;  // index of the component removed from a list of three
        std::vector<int> left;
    };
    // The three places are the head, the middle and the tail, which differ in whether the list's
    // own ends or a neighbour's link must be rewritten. Taking out index 1 has to join 0 and 2.
    const Case cases[] = {{0, {1, 2}}, {1, {0, 2}}, {2, {0, 1}}};
    for (const Case& c : cases) {
        std::vector<_qk_cc*> ccs = {MakeCC(0, 0, 1, 1), MakeCC(10, 0, 11, 1), MakeCC(20, 0, 21, 1)};
        CCLinePtr list(LinkList(ccs));
        // The removal below does not release the component, so the test owns it from then on and
        // needs its own holder.
        CCPtr removed(ccs[static_cast<size_t>(c.removed)]);
        // The last two arguments ask for the release of the component and for a refresh of the
        // list. Here both are off.
        QKCCLineRemoveCC(list.get(), removed.get(), 0, 0);
        std::vector<_qk_cc*> want;
        for (int i : c.left)
            want.push_back(ccs[static_cast<size_t>(i)]);
        EXPECT_EQ(Chain(list.get()), want) << c.removed;
        EXPECT_EQ(removed->prev, nullptr);
        EXPECT_EQ(removed->next, nullptr);
        // Linking leaves the count at 0 and a removal without refresh does not touch it. A
        // decrement would wrap the 16-bit count to 65535.
        EXPECT_EQ(list->cc_count, 0) << "no refresh asked";
    }
}

TEST(CCList, RemovingTheOnlyComponentEmptiesTheListAndKeepsItsData) {
    _qk_cc* cc = MakeCCWithPixels(4, 6);
    CCLinePtr list(LinkList({cc}));
    cc_line_refresh(list.get());
    // Detached but not released, with a refresh: the list has to forget the component while the
    // component keeps its box, regions and chain.
    QKCCLineRemoveCC(list.get(), cc, 0, 1);
    EXPECT_EQ(list->head, nullptr);
    EXPECT_EQ(list->tail, nullptr);
    EXPECT_EQ(list->cc_count, 0);
    // The refresh of a list with no components goes back to the empty rectangle instead of keeping
    // the last box, 4,6,6,8.
    EXPECT_TRUE(RectIs(list->rect, 32767, 32767, 0, 0));
    EXPECT_TRUE(RectIs(cc->rect, 4, 6, 6, 8));
    EXPECT_EQ(cc->pixel_count, 4);
    EXPECT_NE(cc->row_region, nullptr);
    EXPECT_NE(cc->first_run, nullptr);
    EXPECT_EQ(cc->prev, nullptr);
    EXPECT_EQ(cc->next, nullptr);
    // The list no longer reaches the component, so the test has to free it itself.
    QKCCFree(cc);
}

TEST(CCList, RemoveWithReleaseAndRefresh) {
    // The inner block ends before the final comparison, so the list and the component still in it
    // are gone by the time the blocks are counted.
    const long live = qk_test_live_blocks();
    {
        _qk_cc* tall = MakeCCWithPixels(0, 0);
        // Box and height are changed together to keep the component consistent. At 40 it alone
        // sets the list's maximum height, so its removal must bring the maximum down to the
        // other's 10.
        tall->rect.bottom = 40;
        tall->height = 40;
        CCLinePtr list(LinkList({MakeCC(10, 0, 20, 10), tall}));
        cc_line_refresh(list.get());
        EXPECT_EQ(list->max_height, 40);
        QKCCLineRemoveCC(list.get(), tall, 1, 1);
        EXPECT_EQ(list->cc_count, 1);
        EXPECT_EQ(list->max_height, 10);
        EXPECT_TRUE(RectIs(list->rect, 10, 0, 20, 10));
        // A null component only refreshes; a null list only releases or detaches.
        list->cc_count = 7;
        // The count was set to 7 by hand. Coming back as 1 shows that the refresh counts the chain
        // and does not adjust the old number.
        QKCCLineRemoveCC(list.get(), nullptr, 1, 1);
        EXPECT_EQ(list->cc_count, 1);
        // With no list to update, the component is still released. The block count at the end of
        // the test would show it otherwise.
        QKCCLineRemoveCC(nullptr, MakeCCWithPixels(3, 3), 1, 1);
    }
    EXPECT_EQ(qk_test_live_blocks(), live);
}

// A list refreshed after linking `ccs`, with the given count and means forced in.
_qk_cc_line* ListWithStats(const std::vector<_qk_cc*>& ccs, unsigned short count,
                           unsigned short mean_height, unsigned short mean_width) {
    // The refresh has to come first: it fills in the rectangle and the maxima, and run later it
    // would replace the forced count and means. The caller owns the list returned.
    _qk_cc_line* list = LinkList(ccs);
    cc_line_refresh(list);
    list->cc_count = count;
    list->mean_height = mean_height;
    list->mean_width = mean_width;
    return list;
}

TEST(CCList, MergeAppendsAndUpdatesTheSummaryIncrementally) {
    std::vector<_qk_cc*> mine = {MakeCC(0, 0, 10, 10), MakeCC(20, 0, 30, 10),
                                 MakeCC(40, 0, 50, 10)};
    // One box of 20 x 20 against three of 10 x 10, so that the mean, the maxima and the rectangle
    // must all change.
    std::vector<_qk_cc*> theirs = {MakeCC(5, 50, 25, 70)};
    CCLinePtr list(ListWithStats(mine, 3, 10, 10));
    CCLinePtr other(ListWithStats(theirs, 1, 20, 20));
    QKCCLineMerge(list.get(), other.get(), 0);
    // The expected chain holds the original pointers, in order: the merge moves the components
    // themselves and makes no copies.
    std::vector<_qk_cc*> want = mine;
    want.push_back(theirs[0]);
    EXPECT_EQ(Chain(list.get()), want);
    EXPECT_EQ(list->cc_count, 4);
    EXPECT_EQ(list->mean_height, 13);  // (30 + 20 + 2) / 4
    EXPECT_EQ(list->mean_width, 13);
    EXPECT_EQ(list->max_height, 20);
    EXPECT_EQ(list->max_width, 20);
    EXPECT_TRUE(RectIs(list->rect, 0, 0, 50, 70));
    // The other list is left empty but keeps its rectangle and statistics.
    EXPECT_EQ(other->head, nullptr);
    // With both ends cleared, destroying the other list cannot free components that the first one
    // now owns.
    EXPECT_EQ(other->tail, nullptr);
    EXPECT_EQ(other->cc_count, 0);
    EXPECT_TRUE(RectIs(other->rect, 5, 50, 25, 70));
    EXPECT_EQ(other->mean_height, 20);
    EXPECT_EQ(other->max_height, 20);
}

TEST(CCList, MergeMeansWeighByCount) {
    struct Case {
        unsigned short count_a, mean_a, count_b, mean_b;
        unsigned short count, mean;
    };
    // Half the total count is added before the integer division: (1 x 10 + 1 x 11 + 1) / 2 = 11,
    // but (2 x 10 + 11 + 1) / 3 = 10. In the last row the total of 65537 is stored as 1, while the
    // mean is still taken over 65537.
    const Case cases[] = {
        {3, 10, 1, 20, 4, 13},  {1, 10, 1, 11, 2, 11},  // 10.5 rounds up
        {2, 10, 1, 11, 3, 10},                          // 10.33
        {0, 10, 2, 30, 2, 30},   // a list that recorded no count has no weight
        {0, 10, 0, 15, 0, 13},   // neither recorded a count: equal weights, 12.5 up
        {65535, 4, 2, 4, 1, 4},  // the count wraps to 16 bits, the mean does not
    };
    for (const Case& c : cases) {
        // Both chains hold a single component whatever the count says, so the weights must come
        // from the recorded counts and not from the chain. Height and width share one mean, so one
        // expected value serves both.
        CCLinePtr list(ListWithStats({MakeCC(0, 0, 1, 1)}, c.count_a, c.mean_a, c.mean_a));
        CCLinePtr other(ListWithStats({MakeCC(5, 0, 6, 1)}, c.count_b, c.mean_b, c.mean_b));
        QKCCLineMerge(list.get(), other.get(), 0);
        SCOPED_TRACE(testing::Message()
                     << c.count_a << " x " << c.mean_a << " + " << c.count_b << " x " << c.mean_b);
        EXPECT_EQ(list->cc_count, c.count);
        EXPECT_EQ(list->mean_height, c.mean);
        EXPECT_EQ(list->mean_width, c.mean);
    }
}

TEST(CCList, MergeIntoAnEmptyListTakesTheOthersSummary) {
    // A rectangle that would show in a union: joined with the other's it would give 1,1,99,99,
    // while the expected result is the other's 9,9,99,99 alone.
    _qk_rect own{1, 1, 2, 2};
    CCLinePtr list(QKCCLineNew(&own));
    _qk_getcc_option* option = QKGetCCOptionCreate(nullptr, nullptr, 1, 1, 1);
    list->option = option;
    std::vector<_qk_cc*> theirs = {MakeCC(10, 10, 20, 30), MakeCC(40, 10, 45, 12)};
    // The means 7 and 8 are not those of the boxes, whose heights are 20 and 2. Finding them
    // afterwards shows that they were taken over and not computed again.
    CCLinePtr other(ListWithStats(theirs, 2, 7, 8));
    other->rect = _qk_rect{9, 9, 99, 99};
    QKCCLineMerge(list.get(), other.get(), 0);
    EXPECT_EQ(Chain(list.get()), theirs);
    EXPECT_TRUE(RectIs(list->rect, 9, 9, 99, 99));
    EXPECT_EQ(list->cc_count, 2);
    EXPECT_EQ(list->mean_height, 7);
    EXPECT_EQ(list->mean_width, 8);
    EXPECT_EQ(list->max_height, 20);
    EXPECT_EQ(list->max_width, 10);
    // The option is not part of the summary taken over, so the receiving list keeps its own.
    EXPECT_EQ(list->option, option);
    EXPECT_EQ(other->head, nullptr);
    EXPECT_EQ(other->cc_count, 0);
    EXPECT_TRUE(RectIs(other->rect, 9, 9, 99, 99));
    QKGetCCOptionFree(option);
}

TEST(CCList, MergeOfNothingChangesNothingAndDoesNotSort) {
    // Deliberately out of order from left to right, so that a sort by position would be noticed.
    std::vector<_qk_cc*> mine = {MakeCC(30, 0, 31, 1), MakeCC(10, 0, 11, 1)};
    CCLinePtr list(ListWithStats(mine, 2, 5, 6));
    CCLinePtr empty(QKCCLineNew(nullptr));
    // A count without components: it must neither be added to the first list's count nor be
    // cleared.
    empty->cc_count = 3;
    QKCCLineMerge(list.get(), empty.get(), 101);
    QKCCLineMerge(list.get(), nullptr, 101);
    // Without a list to append to, the components stay where they are.
    QKCCLineMerge(nullptr, list.get(), 101);
    EXPECT_EQ(Chain(list.get()), mine);
    EXPECT_EQ(list->cc_count, 2);
    EXPECT_EQ(list->mean_height, 5);
    EXPECT_EQ(empty->cc_count, 3);
}

TEST(CCList, BreakMovesTheComponentsInsideInReverseOrder) {
    // Indices 1 and 3 lie inside, 3 touching the right and bottom edges. Index 2 overlaps the
    // rectangle without fitting in it, 4 ends one column too far, and 0 and 5 lie outside.
    std::vector<_qk_cc*> ccs = {MakeCC(0, 0, 10, 10),   MakeCC(20, 20, 30, 30),
                                MakeCC(5, 5, 50, 50),   MakeCC(40, 40, 50, 50),
                                MakeCC(25, 25, 51, 30), MakeCC(100, 0, 110, 10)};
    CCLinePtr list(LinkList(ccs));
    _qk_rect rect{20, 20, 50, 50};
    CCLinePtr inside(QKCCLineBreak(list.get(), &rect));
    ASSERT_NE(inside, nullptr);
    // Edges equal to the rectangle's count as inside; (25,25,51,30) reaches past it.
    EXPECT_EQ(Chain(inside.get()), (std::vector<_qk_cc*>{ccs[3], ccs[1]}));
    // The components left behind keep their order, even though neighbours were taken out between
    // them.
    EXPECT_EQ(Chain(list.get()), (std::vector<_qk_cc*>{ccs[0], ccs[2], ccs[4], ccs[5]}));
    EXPECT_EQ(inside->cc_count, 2);
    EXPECT_TRUE(RectIs(inside->rect, 20, 20, 50, 50));
    EXPECT_EQ(list->cc_count, 4);
    // Recomputed from what is left: the right edge comes from index 5 and the bottom edge from
    // index 2.
    EXPECT_TRUE(RectIs(list->rect, 0, 0, 110, 50));
    EXPECT_EQ(inside->option, nullptr);
}

TEST(CCList, BreakThatMovesNothingReturnsNullButRefreshes) {
    std::vector<_qk_cc*> ccs = {MakeCC(0, 0, 10, 10), MakeCC(20, 20, 30, 30)};
    CCLinePtr list(LinkList(ccs));
    // Counted once the list is built, so equality after the call means that no empty new list was
    // left allocated.
    const long live = qk_test_live_blocks();
    // The first box starts at 0, left of the rectangle, and the second ends at 30, beyond its
    // right edge at 25. Overlap alone does not move a component.
    _qk_rect rect{1, 1, 25, 100};
    EXPECT_EQ(QKCCLineBreak(list.get(), &rect), nullptr);
    EXPECT_EQ(qk_test_live_blocks(), live);
    EXPECT_EQ(Chain(list.get()), ccs);
    // Linking recorded no count, so the 2 was written by the split although nothing moved.
    EXPECT_EQ(list->cc_count, 2);
    EXPECT_TRUE(RectIs(list->rect, 0, 0, 30, 30));
    EXPECT_EQ(QKCCLineBreak(nullptr, &rect), nullptr);
    EXPECT_EQ(QKCCLineBreak(list.get(), nullptr), nullptr);
}

TEST(CCList, BreakOfEveryComponentEmptiesTheList) {
    std::vector<_qk_cc*> ccs = {MakeCC(0, 0, 10, 10), MakeCC(20, 20, 30, 30)};
    CCLinePtr list(LinkList(ccs));
    // Exactly the union of the two boxes, so that both are inside by touching edges.
    _qk_rect all{0, 0, 30, 30};
    CCLinePtr inside(QKCCLineBreak(list.get(), &all));
    EXPECT_EQ(Chain(inside.get()), (std::vector<_qk_cc*>{ccs[1], ccs[0]}));
    EXPECT_EQ(list->head, nullptr);
    EXPECT_EQ(list->tail, nullptr);
    EXPECT_EQ(list->cc_count, 0);
}

TEST(CCList, BreakWithoutMemoryMovesNothing) {
    std::vector<_qk_cc*> ccs = {MakeCC(0, 0, 10, 10), MakeCC(20, 0, 30, 10)};
    CCLinePtr list(LinkList(ccs));
    _qk_rect all{0, 0, 30, 30};
    const long live = qk_test_live_blocks();
    // The new list has to be allocated before the first component is unlinked. Otherwise a failure
    // here would leave components belonging to neither list.
    qk_test_fail_allocation(1);  // the new list
    _qk_cc_line* inside = QKCCLineBreak(list.get(), &all);
    // Failures are switched off before the checks, which may allocate memory themselves.
    qk_test_fail_allocation(0);
    EXPECT_EQ(inside, nullptr);
    EXPECT_EQ(qk_test_live_blocks(), live);
    EXPECT_EQ(Chain(list.get()), ccs);
}

}  // namespace
