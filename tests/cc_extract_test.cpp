// Component extraction on small pictures: connectivity, set and clear pixels, the
// order of the result (creation order, closing sweeps, empty rows, fusions), run
// chains, statistics, sub-sampling, the two-pass mode, the removal options, and
// failures.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/frame_internal.h"
#include "handles.h"
#include "helpers/alloc_failure.h"
#include "helpers/cc_lists.h"
#include "helpers/picture.h"
#include "qktoolbox.h"

namespace {

struct ChainRun {
    int row, start, end;
    bool operator==(const ChainRun& o) const {
        return row == o.row && start == o.start && end == o.end;
    }
};

std::ostream& operator<<(std::ostream& out, const ChainRun& run) {
    return out << "(" << run.row << ": " << run.start << "-" << run.end << ")";
}

std::vector<ChainRun> Chain(const _qk_cc* cc) {
    std::vector<ChainRun> runs;
    for (const _qk_cc_run* node = cc->first_run; node; node = node->next)
        runs.push_back({node->row, node->start, node->end});
    return runs;
}

std::vector<const _qk_cc*> Components(const _qk_cc_line* list) {
    std::vector<const _qk_cc*> ccs;
    for (const _qk_cc* cc = list ? list->head : nullptr; cc; cc = cc->next)
        ccs.push_back(cc);
    return ccs;
}

// The components' rectangles in list order, written "left,top,right,bottom".
std::vector<std::string> Rects(const _qk_cc_line* list) {
    std::vector<std::string> rects;
    for (const _qk_cc* cc : Components(list))
        rects.push_back(std::to_string(cc->rect.left) + "," + std::to_string(cc->rect.top) + "," +
                        std::to_string(cc->rect.right) + "," + std::to_string(cc->rect.bottom));
    return rects;
}

CCLinePtr Extract(_qk_image* image, int property, _qk_rect* region = nullptr) {
    OptionPtr option(QKGetCCOptionCreate(image, region, property, 1, 1));
    CCLinePtr list(QKCCLineGet(option.get()));
    return list;
}

// ---------------------------------------------------------------------------
// Connectivity and pixel values

TEST(CCExtract, DiagonalNeighbourJoinsOnlyWithEightConnectivity) {
    ImagePtr image = Picture({
        "###..",
        "###..",
        "###..",
        "...#.",
    });
    CCLinePtr eight = Extract(image.get(), QK_GETCC_BLACK);
    ASSERT_NE(eight, nullptr);
    ASSERT_EQ(Components(eight.get()).size(), 1u);
    EXPECT_EQ(eight->head->pixel_count, 10);
    EXPECT_EQ(RectText(eight->head->rect), "0,0,4,4");
    EXPECT_EQ(Chain(eight->head),
              (std::vector<ChainRun>{{0, 0, 3}, {1, 0, 3}, {2, 0, 3}, {3, 3, 4}}));

    CCLinePtr four = Extract(image.get(), QK_GETCC_BLACK | QK_GETCC_FOUR_CONNECTED);
    ASSERT_NE(four, nullptr);
    std::vector<const _qk_cc*> ccs = Components(four.get());
    ASSERT_EQ(ccs.size(), 2u);
    // The block is closed by no sweep and stays open with the dot: creation order.
    EXPECT_EQ(ccs[0]->pixel_count, 9);
    EXPECT_EQ(ccs[1]->pixel_count, 1);
    EXPECT_EQ(RectText(ccs[1]->rect), "3,3,4,4");
}

TEST(CCExtract, RunsMeetingOnlyAtACornerInTheOtherDirection) {
    // A run ending just before the column where the run below starts touches it
    // diagonally from both sides.
    ImagePtr image = Picture({
        "##....##",
        "..####..",
    });
    EXPECT_EQ(Components(Extract(image.get(), QK_GETCC_BLACK).get()).size(), 1u);
    EXPECT_EQ(
        Components(Extract(image.get(), QK_GETCC_BLACK | QK_GETCC_FOUR_CONNECTED).get()).size(),
        3u);
}

TEST(CCExtract, UShapeHasOneChainInRowThenStartOrder) {
    ImagePtr image = Picture({
        "#...#",
        "#...#",
        "#####",
    });
    CCLinePtr list = Extract(image.get(), QK_GETCC_BLACK);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(Components(list.get()).size(), 1u);
    const _qk_cc* cc = list->head;
    EXPECT_EQ(Chain(cc),
              (std::vector<ChainRun>{{0, 0, 1}, {0, 4, 5}, {1, 0, 1}, {1, 4, 5}, {2, 0, 5}}));
    EXPECT_EQ(cc->pixel_count, 9);
    EXPECT_EQ(cc->width, 5);
    EXPECT_EQ(cc->height, 3);
    EXPECT_EQ(cc->row_region, nullptr);
    EXPECT_EQ(cc->column_region, nullptr);
    EXPECT_EQ(cc->last_run->row, 2);
    EXPECT_EQ(cc->last_run->next, nullptr);
}

TEST(CCExtract, VShapeFusesItsArmsIntoOneChain) {
    // Three strokes, separate until the bottom row joins them.
    ImagePtr image = Picture({
        "##..##..##",
        ".##.##.##.",
        "..#.##.#..",
        "..######..",
    });
    CCLinePtr list = Extract(image.get(), QK_GETCC_BLACK | QK_GETCC_FOUR_CONNECTED);
    ASSERT_NE(list, nullptr);
    std::vector<const _qk_cc*> ccs = Components(list.get());
    ASSERT_EQ(ccs.size(), 1u);
    EXPECT_EQ(ccs[0]->pixel_count, 22);
    EXPECT_EQ(RectText(ccs[0]->rect), "0,0,10,4");
    EXPECT_EQ(Chain(ccs[0]), (std::vector<ChainRun>{{0, 0, 2},
                                                    {0, 4, 6},
                                                    {0, 8, 10},
                                                    {1, 1, 3},
                                                    {1, 4, 6},
                                                    {1, 7, 9},
                                                    {2, 2, 3},
                                                    {2, 4, 6},
                                                    {2, 7, 8},
                                                    {3, 2, 8}}));
}

TEST(CCExtract, FusionKeepsThePlaceOfTheComponentCreatedFirst) {
    // All parts stay open to the end (no sweep in 5 rows, no empty row), so the
    // result is in creation order of the survivors.
    struct Case {
        const char* name;
        std::vector<std::string> picture;
        std::vector<std::string> rects;
    };
    const Case cases[] = {
        // Left arm (first), post (second), right arm (third); the arms fuse in the
        // last row: the V keeps the left arm's place, before the post.
        {"left arm oldest",
         {
             "#...#...#",
             "#...#...#",
             "#...#...#",
             "##.....##",
             ".#######.",
         },
         {"0,0,9,5", "4,0,5,3"}},
        // Right arm (first, from row 0), post (second, left of the left arm), left arm
        // (third). The joining run touches the left arm first, but the right arm is
        // the older: the V comes before the post. Keeping the leftmost part would
        // have put the post first.
        {"right arm oldest",
         {
             ".........#",
             "#.#......#",
             "#.#......#",
             "..##....##",
             "...######.",
         },
         {"2,0,10,5", "0,1,1,3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImagePtr image = Picture(c.picture);
        CCLinePtr list = Extract(image.get(), QK_GETCC_BLACK | QK_GETCC_FOUR_CONNECTED);
        EXPECT_EQ(Rects(list.get()), c.rects);
    }
}

// ---------------------------------------------------------------------------
// Order of the result

TEST(CCExtract, ShortComponentClosedBySweepComesAfterTallOpenOne) {
    // A (rows 0 to 2) is created before B (rows 0 to 30); the sweep at row 10 closes
    // A, B is open at the end: B, A.
    ImagePtr image = Boxes(20, 31, {Rect(0, 0, 3, 3), Rect(10, 0, 13, 31)});
    CCLinePtr list = Extract(image.get(), QK_GETCC_BLACK);
    EXPECT_EQ(Rects(list.get()), (std::vector<std::string>{"10,0,13,31", "0,0,3,3"}));
}

TEST(CCExtract, ComponentsOpenAtTheEndKeepCreationOrder) {
    ImagePtr image = Boxes(30, 12, {Rect(20, 0, 22, 12), Rect(0, 1, 2, 12), Rect(10, 5, 12, 12)});
    CCLinePtr list = Extract(image.get(), QK_GETCC_BLACK);
    EXPECT_EQ(Rects(list.get()),
              (std::vector<std::string>{"20,0,22,12", "0,1,2,12", "10,5,12,12"}));
}

TEST(CCExtract, SweepsCloseInReverseOrderAndLaterClosedComeFirst) {
    // Sweeps at rows 10, 20 and 30 (no empty row: T spans every row). Created in
    // this order:
    //   S: rows 0 to 9 (bottom 10, it received a run in row 9): not closed at 10, but
    //      at 20;
    //   P, Q: rows 0 to 4, closed by the sweep at 10, in reverse order;
    //   R: rows 0 to 8 (bottom 9 < 10): closed at 10 as well, in front of Q and P;
    //   T: rows 0 to 34, open at the end.
    ImagePtr image = Boxes(60, 35,
                           {Rect(0, 0, 2, 10), Rect(4, 0, 6, 5), Rect(8, 0, 10, 5),
                            Rect(12, 0, 14, 9), Rect(50, 0, 52, 35)});
    CCLinePtr list = Extract(image.get(), QK_GETCC_BLACK);
    EXPECT_EQ(Rects(list.get()), (std::vector<std::string>{"50,0,52,35", "0,0,2,10", "12,0,14,9",
                                                           "8,0,10,5", "4,0,6,5"}));
}

TEST(CCExtract, EmptyRowClosesTheOpenListAsOneBlockInItsOrder) {
    // P, Q: rows 0 to 2; row 3 empty closes both, keeping P before Q. R: rows 4 to 6,
    // open at the end.
    ImagePtr image = Boxes(20, 7, {Rect(0, 0, 2, 3), Rect(4, 0, 6, 3), Rect(8, 4, 10, 7)});
    CCLinePtr list = Extract(image.get(), QK_GETCC_BLACK);
    EXPECT_EQ(Rects(list.get()), (std::vector<std::string>{"8,4,10,7", "0,0,2,3", "4,0,6,3"}));
}

TEST(CCExtract, EmptyRowRestartsTheSweepCount) {
    // Row 5 is empty, so the sweeps come at rows 15 and 25 (not 10 and 20). G (rows 6 to
    // 13) and H (rows 7 to 8) are then closed by the same sweep at 15, the younger H
    // in front; sweeps at 10 and 20 would have closed H first and put G in front.
    ImagePtr image = Boxes(
        40, 30, {Rect(0, 0, 2, 5), Rect(30, 6, 32, 30), Rect(0, 6, 2, 14), Rect(10, 7, 12, 9)});
    CCLinePtr list = Extract(image.get(), QK_GETCC_BLACK);
    EXPECT_EQ(Rects(list.get()),
              (std::vector<std::string>{"30,6,32,30", "10,7,12,9", "0,6,2,14", "0,0,2,5"}));
}

// ---------------------------------------------------------------------------
// Results, statistics and the option record

TEST(CCExtract, ImageFormExtractsSetPixelsOfTheWholeImageWithoutOption) {
    ImagePtr image = Picture({
        "#.#",
        "...",
        "..#",
    });
    CCLinePtr list(QKCCLineGet(image.get()));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->option, nullptr);
    EXPECT_EQ(list->cc_count, 3);
    // Row 1 is empty: the two dots of row 0 are closed as a block, the last dot is
    // open at the end.
    EXPECT_EQ(Rects(list.get()), (std::vector<std::string>{"2,2,3,3", "0,0,1,1", "2,0,3,1"}));
}

TEST(CCExtract, NothingToFindGivesNull) {
    ImagePtr blank = Boxes(40, 20, {});
    EXPECT_EQ(QKCCLineGet(blank.get()), nullptr);
    EXPECT_EQ(QKCCLineGet(static_cast<_qk_image*>(nullptr)), nullptr);
    EXPECT_EQ(QKCCLineGet(static_cast<_qk_getcc_option*>(nullptr)), nullptr);
    ImagePtr empty(QKImageGenerateEmpty(0, 0, QK_PIXEL_BINARY, 0, 0));
    EXPECT_EQ(QKCCLineGet(empty.get()), nullptr);

    OptionPtr no_image(QKGetCCOptionCreate(nullptr, nullptr, QK_GETCC_BLACK, 1, 1));
    EXPECT_EQ(QKCCLineGet(no_image.get()), nullptr);
}

TEST(CCExtract, ListCarriesRefreshedStatisticsAndItsOption) {
    // Components 4x6, 2x3 and a 1x1 dot far from both (not typical).
    ImagePtr image = Boxes(40, 10, {Rect(0, 0, 4, 6), Rect(10, 0, 12, 3), Rect(30, 8, 31, 9)});
    OptionPtr option(QKGetCCOptionCreate(image.get(), nullptr, QK_GETCC_BLACK, 1, 1));
    CCLinePtr list(QKCCLineGet(option.get()));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->option, option.get());
    EXPECT_EQ(list->cc_count, 3);
    EXPECT_EQ(RectText(list->rect), "0,0,31,9");
    EXPECT_EQ(list->max_height, 6);
    EXPECT_EQ(list->max_width, 4);
    // Typical: both boxes (a side above 6 / 3 = 2); mean height (6 + 3) / 2 = 4.5 -> 5.
    EXPECT_EQ(list->mean_height, 5);
    EXPECT_EQ(list->mean_width, 3);
    for (const _qk_cc* cc : Components(list.get())) {
        EXPECT_EQ(cc->height, cc->rect.bottom - cc->rect.top);
        EXPECT_EQ(cc->width, cc->rect.right - cc->rect.left);
    }
    EXPECT_EQ(list->head->prev, nullptr);
    EXPECT_EQ(list->tail->next, nullptr);
    EXPECT_EQ(list->tail, Components(list.get()).back());
}

TEST(CCExtract, PropertyChoosesThePixelValue) {
    // One set pixel in the middle of a 5 x 4 region of a larger image.
    ImagePtr image = Boxes(12, 10, {Rect(4, 4, 5, 5), Rect(0, 0, 12, 1)});
    _qk_rect region = Rect(2, 2, 7, 6);
    struct Case {
        int property;
        const char* rect;
        int pixels;
    };
    const Case cases[] = {
        {QK_GETCC_WHITE, "2,2,7,6", 19},
        {QK_GETCC_WHITE | QK_GETCC_FOUR_CONNECTED, "2,2,7,6", 19},
        {QK_GETCC_BLACK, "4,4,5,5", 1},
        {QK_GETCC_BLACK | QK_GETCC_WHITE, "4,4,5,5", 1},  // set pixels win
        {QK_GETCC_COARSE_FIRST, "2,2,7,6", 19},           // two-pass on clear pixels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        CCLinePtr list = Extract(image.get(), c.property, &region);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(Components(list.get()).size(), 1u);
        EXPECT_EQ(RectText(list->head->rect), c.rect);
        EXPECT_EQ(list->head->pixel_count, c.pixels);
    }
    EXPECT_EQ(Extract(image.get(), 0, &region), nullptr);
    EXPECT_EQ(Extract(image.get(), QK_GETCC_FOUR_CONNECTED | QK_GETCC_REMOVE_SMALL, &region),
              nullptr);
}

TEST(CCExtract, RegionIsClampedToTheImage) {
    ImagePtr image = Boxes(20, 10, {Rect(0, 0, 3, 3), Rect(15, 5, 20, 10)});
    struct Case {
        _qk_rect region;
        std::vector<std::string> rects;
    };
    const Case cases[] = {
        {Rect(0, 0, 500, 500), {"15,5,20,10", "0,0,3,3"}},
        {Rect(1, 1, 16, 6), {"15,5,16,6", "1,1,3,3"}},
        {Rect(10, 0, 300, 8), {"15,5,20,8"}},
    };
    for (const Case& c : cases) {
        _qk_rect region = c.region;
        EXPECT_EQ(Rects(Extract(image.get(), QK_GETCC_BLACK, &region).get()), c.rects);
    }
    for (_qk_rect region :
         {Rect(10, 10, 5, 20), Rect(5, 5, 5, 9), Rect(20, 0, 40, 10), Rect(0, 10, 20, 30)}) {
        EXPECT_EQ(Extract(image.get(), QK_GETCC_BLACK, &region), nullptr);
        EXPECT_EQ(Extract(image.get(), QK_GETCC_BLACK | QK_GETCC_COARSE_FIRST, &region), nullptr);
    }
}

// ---------------------------------------------------------------------------
// Removal options

TEST(CCExtract, RemoveBorderComparesWithTheStoredRegion) {
    // Within region (2, 2, 20, 10): one box touches its left edge, one its top, one
    // is inside, one touches the image's right edge (column 19), which is the region's.
    ImagePtr image = Boxes(
        20, 12, {Rect(2, 4, 4, 6), Rect(8, 2, 10, 4), Rect(12, 5, 14, 7), Rect(17, 8, 20, 9)});
    _qk_rect region = Rect(2, 2, 20, 10);
    CCLinePtr list = Extract(image.get(), QK_GETCC_BLACK | QK_GETCC_REMOVE_BORDER, &region);
    EXPECT_EQ(Rects(list.get()), (std::vector<std::string>{"12,5,14,7"}));
    EXPECT_EQ(list->cc_count, 1);  // refreshed after the removal

    // A stored region wider than the image: the component at the image's right edge
    // does not reach the region's right edge and is kept.
    region = Rect(2, 2, 40, 10);
    list = Extract(image.get(), QK_GETCC_BLACK | QK_GETCC_REMOVE_BORDER, &region);
    EXPECT_EQ(Rects(list.get()), (std::vector<std::string>{"17,8,20,9", "12,5,14,7"}));

    // Only border components: nothing left.
    _qk_rect tight = Rect(2, 4, 4, 6);
    EXPECT_EQ(Extract(image.get(), QK_GETCC_BLACK | QK_GETCC_REMOVE_BORDER, &tight), nullptr);
}

TEST(CCExtract, RemoveSmallDropsComponentsUpToTheLimit) {
    // Components of 1, 2, 3, 4 and 5 pixels, each closed by the empty row below it:
    // the result holds them from the last closed to the first.
    ImagePtr image = Boxes(
        10, 10,
        {Rect(0, 0, 1, 1), Rect(0, 2, 2, 3), Rect(0, 4, 3, 5), Rect(0, 6, 4, 7), Rect(0, 8, 5, 9)});
    struct Case {
        int limit;
        std::vector<int> kept;  // pixel counts in result order
    };
    const Case cases[] = {
        {4, {5}},
        {0, {5, 4, 3, 2, 1}},
        {-3, {5, 4, 3, 2, 1}},
        {2, {5, 4, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        OptionPtr option(QKGetCCOptionCreate(image.get(), nullptr,
                                             QK_GETCC_BLACK | QK_GETCC_REMOVE_SMALL, 1, 1));
        QKGetCCOptionRemoveSmallCCSet(option.get(), c.limit);
        CCLinePtr list(QKCCLineGet(option.get()));
        ASSERT_NE(list, nullptr);
        std::vector<int> kept;
        for (const _qk_cc* cc : Components(list.get()))
            kept.push_back(cc->pixel_count);
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(list->cc_count, c.kept.size());
    }
    OptionPtr all(
        QKGetCCOptionCreate(image.get(), nullptr, QK_GETCC_BLACK | QK_GETCC_REMOVE_SMALL, 1, 1));
    QKGetCCOptionRemoveSmallCCSet(all.get(), 5);
    EXPECT_EQ(QKCCLineGet(all.get()), nullptr);
    // Without the bit the limit does nothing.
    OptionPtr ignored(QKGetCCOptionCreate(image.get(), nullptr, QK_GETCC_BLACK, 1, 1));
    QKGetCCOptionRemoveSmallCCSet(ignored.get(), 5);
    CCLinePtr list(QKCCLineGet(ignored.get()));
    EXPECT_EQ(Components(list.get()).size(), 5u);
}

// ---------------------------------------------------------------------------
// Sub-sampling

TEST(CCExtract, FactorsAreNormalisedInTheOption) {
    ImagePtr image = Boxes(64, 64, {Rect(0, 0, 2, 2)});
    struct Case {
        int x, y, normal_x, normal_y;
    };
    const Case cases[] = {
        {5, 1, 1, 1}, {13, 1, 8, 1},    {40, 40, 32, 32}, {1, 0, 1, 1},
        {7, 3, 1, 3}, {24, 32, 24, 32}, {31, 33, 24, 32}, {0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " x " + std::to_string(c.y));
        OptionPtr option(QKGetCCOptionCreate(image.get(), nullptr, QK_GETCC_BLACK, c.x, c.y));
        CCLinePtr list(QKCCLineGet(option.get()));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(option->x_factor, c.normal_x);
        EXPECT_EQ(option->y_factor, c.normal_y);
        // The dot's cell starts at the origin: its rectangle is one cell.
        EXPECT_EQ(RectText(list->head->rect),
                  "0,0," + std::to_string(c.normal_x == 1 ? 2 : c.normal_x) + "," +
                      std::to_string(c.normal_y == 1 ? 2 : c.normal_y));
    }
    // A pass that finds nothing has normalised the factors all the same.
    ImagePtr blank = Boxes(64, 64, {});
    OptionPtr nothing(QKGetCCOptionCreate(blank.get(), nullptr, QK_GETCC_BLACK, 13, 0));
    EXPECT_EQ(QKCCLineGet(nothing.get()), nullptr);
    EXPECT_EQ(nothing->x_factor, 8);
    EXPECT_EQ(nothing->y_factor, 1);
    // An empty region leaves the factors alone.
    _qk_rect empty = Rect(5, 5, 5, 5);
    OptionPtr option(QKGetCCOptionCreate(image.get(), &empty, QK_GETCC_BLACK, 13, 40));
    EXPECT_EQ(QKCCLineGet(option.get()), nullptr);
    EXPECT_EQ(option->x_factor, 13);
    EXPECT_EQ(option->y_factor, 40);
}

TEST(CCExtract, SubsampledComponentsHaveFullRectanglesAndReducedRuns) {
    // 64 x 32, factors 8 and 4: cells of 8 x 4. One blob covers parts of the cells
    // (2, 1) and (3, 1) and (3, 2); a speck sets cell (7, 7).
    ImagePtr image = Boxes(64, 32, {Rect(20, 5, 30, 6), Rect(29, 6, 30, 9), Rect(63, 31, 64, 32)});
    OptionPtr option(QKGetCCOptionCreate(image.get(), nullptr, QK_GETCC_BLACK, 8, 4));
    CCLinePtr list(QKCCLineGet(option.get()));
    ASSERT_NE(list, nullptr);
    std::vector<const _qk_cc*> ccs = Components(list.get());
    ASSERT_EQ(ccs.size(), 2u);
    // Reduced rows 1 and 2 hold the blob, row 3 to 6 are empty: the blob is closed.
    EXPECT_EQ(RectText(ccs[0]->rect), "56,28,64,32");
    EXPECT_EQ(RectText(ccs[1]->rect), "16,4,32,12");
    EXPECT_EQ(ccs[1]->width, 16);
    EXPECT_EQ(ccs[1]->height, 8);
    EXPECT_EQ(ccs[1]->pixel_count, 3);  // reduced pixels
    EXPECT_EQ(Chain(ccs[1]), (std::vector<ChainRun>{{1, 2, 4}, {2, 3, 4}}));
    EXPECT_EQ(Chain(ccs[0]), (std::vector<ChainRun>{{7, 7, 8}}));
    EXPECT_EQ(list->option, option.get());
}

TEST(CCExtract, SubsampledRegionIsReducedWithTheImage) {
    // Region (16, 8, 48, 24) at factors 8 and 8 is reduced columns 2 to 5, rows 1 to 2.
    ImagePtr image = Boxes(64, 32, {Rect(8, 8, 9, 9), Rect(17, 9, 18, 10), Rect(40, 23, 41, 24)});
    _qk_rect region = Rect(16, 8, 48, 24);
    OptionPtr option(QKGetCCOptionCreate(image.get(), &region, QK_GETCC_BLACK, 8, 8));
    CCLinePtr list(QKCCLineGet(option.get()));
    EXPECT_EQ(Rects(list.get()), (std::vector<std::string>{"16,8,24,16", "40,16,48,24"}));
    // A region inside one cell row keeps nothing after the reduction.
    region = Rect(16, 9, 48, 15);
    option.reset(QKGetCCOptionCreate(image.get(), &region, QK_GETCC_BLACK, 8, 8));
    EXPECT_EQ(QKCCLineGet(option.get()), nullptr);
    EXPECT_EQ(option->x_factor, 8);
}

TEST(CCExtract, GreyAndColourImagesCannotBeSubsampled) {
    for (int type : {QK_PIXEL_GREY, QK_PIXEL_COLOUR}) {
        SCOPED_TRACE(type);
        ImagePtr image(QKImageGenerateEmpty(64, 32, static_cast<unsigned char>(type), 300, 300));
        QKImageSet(image.get(), 255);
        const long live = qk_test_live_blocks();
        for (int property : {QK_GETCC_BLACK, QK_GETCC_BLACK | QK_GETCC_COARSE_FIRST}) {
            OptionPtr option(QKGetCCOptionCreate(image.get(), nullptr, property, 8, 8));
            EXPECT_EQ(QKCCLineGet(option.get()), nullptr);
            EXPECT_EQ(qk_test_live_blocks(), live + 1);  // only the option record
        }
    }
}

// ---------------------------------------------------------------------------
// The two-pass mode

TEST(CCExtract, TwoPassExtractsInsideEachCoarseComponentAndKeepsDuplicates) {
    // At factors 13 x 8, normalised to 8 x 8 (cells of 8 x 8 pixels), three coarse
    // components:
    //   stroke 1: row 0 to column 31 and column 0 to row 31: rectangle (0, 0, 32, 32);
    //   stroke 2: column 47 from row 8 to 39 and row 39 from column 16: (16, 8, 48, 40);
    //   the dot at (21, 21), cell (2, 2), touching neither: (16, 16, 24, 24).
    // The reduced row 5 is empty and closes all three in creation order. The dot lies
    // in all three rectangles, so the fine passes find it three times.
    ImagePtr image = Boxes(64, 48,
                           {Rect(0, 0, 32, 1), Rect(0, 0, 1, 32), Rect(47, 8, 48, 40),
                            Rect(16, 39, 48, 40), Rect(21, 21, 22, 22)});
    OptionPtr option(
        QKGetCCOptionCreate(image.get(), nullptr, QK_GETCC_BLACK | QK_GETCC_COARSE_FIRST, 13, 8));
    CCLinePtr list(QKCCLineGet(option.get()));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->option, nullptr);
    // Each fine pass: the stroke is open at its end, the dot closed by a sweep.
    EXPECT_EQ(Rects(list.get()), (std::vector<std::string>{"0,0,32,32", "21,21,22,22", "16,8,48,40",
                                                           "21,21,22,22", "21,21,22,22"}));
    for (const _qk_cc* cc : Components(list.get()))  // full-resolution chains
        EXPECT_EQ(cc->first_run->row, cc->rect.top);
    EXPECT_EQ(list->cc_count, 5);
    // The option is as the caller left it: factors not normalised, the whole region.
    EXPECT_EQ(option->x_factor, 13);
    EXPECT_EQ(option->y_factor, 8);
    EXPECT_EQ(RectText(option->region), "0,0,64,48");
}

TEST(CCExtract, TwoPassAtFullResolutionFindsEachComponentAgain) {
    // Factor 5 is normalised to 1: the coarse pass is an ordinary pass (square,
    // diagonal pair, bar, all open at the end), then each is extracted again inside
    // its own rectangle.
    ImagePtr image = Picture({
        "##....",
        "##..#.",
        ".....#",
        "####..",
    });
    OptionPtr option(
        QKGetCCOptionCreate(image.get(), nullptr, QK_GETCC_COARSE_FIRST | QK_GETCC_BLACK, 5, 1));
    CCLinePtr list(QKCCLineGet(option.get()));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Rects(list.get()), (std::vector<std::string>{"0,0,2,2", "4,1,6,3", "0,3,4,4"}));
    EXPECT_EQ(Chain(list->head->next), (std::vector<ChainRun>{{1, 4, 5}, {2, 5, 6}}));
    EXPECT_EQ(option->x_factor, 5);
    EXPECT_EQ(list->cc_count, 3);
    EXPECT_EQ(list->max_width, 4);
    EXPECT_EQ(list->max_height, 2);
}

TEST(CCExtract, TwoPassSummaryIsTheAppendedOneUntilARemovalRefreshesIt) {
    // A 30 x 30 box and, far to its left, a 10 x 10 box: each fine pass finds one of
    // them, and the appended summary weighs the two lists' means: (30 + 10 + 1) / 2.
    // A refresh of the whole list leaves out the small box (neither side above
    // 30 / 3, under no other box's columns) and gives 30; each removal refreshes, also
    // when it removes nothing.
    ImagePtr image = Boxes(100, 40, {Rect(2, 2, 12, 12), Rect(50, 2, 80, 32)});
    struct Case {
        int removal;
        int mean;
    };
    const Case cases[] = {{0, 20}, {QK_GETCC_REMOVE_SMALL, 30}, {QK_GETCC_REMOVE_BORDER, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removal);
        OptionPtr option(QKGetCCOptionCreate(
            image.get(), nullptr, QK_GETCC_BLACK | QK_GETCC_COARSE_FIRST | c.removal, 1, 1));
        CCLinePtr list(QKCCLineGet(option.get()));
        ASSERT_NE(list, nullptr);
        // The small box is closed by the sweep at row 20, the large one open at the end.
        EXPECT_EQ(Rects(list.get()), (std::vector<std::string>{"50,2,80,32", "2,2,12,12"}));
        EXPECT_EQ(list->cc_count, 2);
        EXPECT_EQ(list->max_height, 30);
        EXPECT_EQ(list->mean_height, c.mean);
        EXPECT_EQ(list->mean_width, c.mean);
        EXPECT_EQ(RectText(list->rect), "2,2,80,32");
    }
}

TEST(CCExtract, TwoPassAppliesTheRemovalsToTheWholeResult) {
    ImagePtr image = Boxes(40, 20, {Rect(0, 0, 3, 3), Rect(10, 10, 12, 11), Rect(20, 5, 25, 9)});
    OptionPtr option(QKGetCCOptionCreate(
        image.get(), nullptr,
        QK_GETCC_BLACK | QK_GETCC_COARSE_FIRST | QK_GETCC_REMOVE_BORDER | QK_GETCC_REMOVE_SMALL, 1,
        1));
    QKGetCCOptionRemoveSmallCCSet(option.get(), 2);
    CCLinePtr list(QKCCLineGet(option.get()));
    EXPECT_EQ(Rects(list.get()), (std::vector<std::string>{"20,5,25,9"}));
}

// ---------------------------------------------------------------------------
// Memory exhaustion

TEST(CCExtract, MemoryExhaustionReleasesEverythingAndGivesNull) {
    // Several components, a fusion, and one hole at (1, 1) for the clear pixels.
    ImagePtr image = Picture({
        "###..#...#",
        "#.#..##..#",
        "###.....##",
        "#.#.#.###.",
    });
    struct Case {
        int property, x, y;
    };
    const Case cases[] = {
        {QK_GETCC_BLACK, 1, 1},
        {QK_GETCC_WHITE | QK_GETCC_FOUR_CONNECTED | QK_GETCC_REMOVE_BORDER, 1, 1},
        {QK_GETCC_BLACK, 8, 2},
        {QK_GETCC_BLACK | QK_GETCC_COARSE_FIRST, 8, 2},
        {QK_GETCC_BLACK | QK_GETCC_COARSE_FIRST | QK_GETCC_REMOVE_SMALL, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        OptionPtr option(QKGetCCOptionCreate(image.get(), nullptr, c.property, c.x, c.y));
        ExpectNullOrSameAtEveryAllocationFailure(
            [&] {
                QKGetCCOptionResolutionSet(option.get(), c.x, c.y);
                return QKCCLineGet(option.get());
            },
            ListText, QKCCLineFree);
        EXPECT_EQ(option->x_factor, c.x);
        EXPECT_EQ(RectText(option->region), "0,0,10,4");
    }
    ExpectNullOrSameAtEveryAllocationFailure([&] { return QKCCLineGet(image.get()); }, ListText,
                                             QKCCLineFree);
}

}  // namespace
