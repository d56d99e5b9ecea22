// Rule-line selection: which components count as horizontal and vertical rules, the
// order of the copies, their independence from the source, and memory exhaustion.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "corpus.h"
#include "helpers/alloc_failure.h"
#include "helpers/cc_lists.h"
#include "helpers/picture.h"

namespace {

// A rule is at least 9 long, more than twice as long as thick, and at least 81 percent set. 9 x 4
// passes because 2 * 4 < 9, while 9 x 5 fails because 10 is not below 9. The bars without area are
// long and thin enough, so only their empty area keeps them out, and no percentage can be taken of
// it.
TEST(CCLineSelectLine, WhichComponentsAreRules) {
    struct Case {
        const char* name;
        unsigned short width, height, pixels;
        bool horizontal, vertical;
    } cases[] = {
        {"a solid bar 40 x 3", 40, 3, 120, true, false},
        {"a bar 40 x 20", 40, 20, 800, false, false},
        {"a bar 8 x 1, too short", 8, 1, 8, false, false},
        {"a dotted bar 40 x 3, half set", 40, 3, 60, false, false},
        {"9 x 4, just long enough and thin enough", 9, 4, 36, true, false},
        {"9 x 5, not more than twice as long", 9, 5, 45, false, false},
        {"50 x 2 with 81 of 100 set", 50, 2, 81, true, false},
        {"50 x 2 with 80 of 100 set", 50, 2, 80, false, false},
        {"a solid bar 3 x 40", 3, 40, 120, false, true},
        {"a bar 2 x 50 with 81 of 100 set", 2, 50, 81, false, true},
        {"a bar 1 x 9", 1, 9, 9, false, true},
        {"a bar 20 x 0, without area", 20, 0, 0, false, false},
        {"a bar 0 x 20, without area", 0, 20, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Right and bottom are left + width and top + height. The component has a pixel count but
        // no runs appended here, so the density has to come from the count.
        CCLinePtr list(LinkList({MakeCC(5, 7, static_cast<unsigned short>(5 + c.width),
                                        static_cast<unsigned short>(7 + c.height), c.pixels)}));
        CCLinePtr horizontal(QKCCLineSelectHorizontalLine(list.get()));
        CCLinePtr vertical(QKCCLineSelectVerticalLine(list.get()));
        // With a single component in the list, a null result says that it is no rule: a selection
        // that finds nothing gives null, not an empty list.
        EXPECT_EQ(horizontal != nullptr, c.horizontal);
        EXPECT_EQ(vertical != nullptr, c.vertical);
    }
    EXPECT_EQ(QKCCLineSelectHorizontalLine(nullptr), nullptr);
    EXPECT_EQ(QKCCLineSelectVerticalLine(nullptr), nullptr);
}

// The rules of a picture: a dotted line (one 8-connected component, half set) is not
// one; the copies come top to bottom, or left to right.
TEST(CCLineSelectLine, CopiesOrderedAcrossTheRules) {
    // Three boxes are horizontal rules (80 x 3, 50 x 2, 25 x 3) and two are vertical ones (3 x 50,
    // 2 x 60). The 8 x 8 square is neither.
    ImagePtr image = Boxes(100, 80,
                           {{10, 60, 90, 63},
                            {10, 5, 60, 7},
                            {70, 5, 95, 8},
                            {2, 20, 5, 70},
                            {95, 15, 97, 75},
                            {30, 30, 38, 38}});
    // The row alternates between 45 and 46, so 40 of 80 pixels are set. At 50 percent the line
    // fails on density alone, being long and thin enough.
    for (int x = 10; x < 50; ++x)  // a checkered line 40 x 2
        QKImagePixelSet(image.get(), x, 45 + (x % 2), 1);
    CCLinePtr list(QKCCLineGet(image.get()));
    CCLinePtr horizontal(QKCCLineSelectHorizontalLine(list.get()));
    ASSERT_NE(horizontal, nullptr);
    std::vector<std::string> rects;
    for (const _qk_cc* cc : Chain(horizontal.get()))
        rects.push_back(RectText(cc->rect));
    // Equal tops: the later component of the source comes first.
    std::vector<std::string> equal_tops;
    // Inserting at the front reverses the source order, so the expectation holds whichever of the
    // two boxes with top 5 the extraction lists first.
    for (const _qk_cc* cc = list->head; cc; cc = cc->next)
        if (cc->rect.top == 5) equal_tops.insert(equal_tops.begin(), RectText(cc->rect));
    // Both entries are indexed below, so the test has to stop here if there are not two.
    ASSERT_EQ(equal_tops.size(), 2u);
    EXPECT_EQ(rects, (std::vector<std::string>{equal_tops[0], equal_tops[1], "10,60,90,63"}));
    EXPECT_EQ(horizontal->cc_count, 3);  // refreshed
    EXPECT_EQ(RectText(horizontal->rect), "10,5,95,63");
    EXPECT_EQ(horizontal->option, nullptr);

    CCLinePtr vertical(QKCCLineSelectVerticalLine(list.get()));
    ASSERT_NE(vertical, nullptr);
    rects.clear();
    for (const _qk_cc* cc : Chain(vertical.get()))
        rects.push_back(RectText(cc->rect));
    // The tops, 20 and 15, would give the opposite order, which shows that vertical rules are
    // sorted by their left edge.
    EXPECT_EQ(rects, (std::vector<std::string>{"2,20,5,70", "95,15,97,75"}));
}

// The selection keeps the order that inserting each copy in turn, in front of its
// equals, gives.
TEST(CCLineSelectLine, OrderIsThatOfInsertingEachCopyInTurn) {
    // Positions come from only 41 values, so among 200 components many share a top or a left edge,
    // and the order of equals is put to the test. The fixed seed repeats the same list on each
    // run.
    std::mt19937 rng(9);
    std::uniform_int_distribution<int> coordinate(0, 40), length(9, 60), thickness(1, 4);
    std::vector<_qk_cc*> ccs;
    for (int k = 0; k < 200; ++k) {
        const int left = coordinate(rng), top = coordinate(rng);
        const bool across = k % 2 == 0;
        // Thickness is at most 4 and length at least 9, so each component is thin enough for its
        // direction. Taking up to two pixels off the count lets some short ones fail on density: 9
        // x 1 with 7 set gives 77.
        const int w = across ? length(rng) : thickness(rng),
                  h = across ? thickness(rng) : length(rng);
        _qk_cc* cc =
            MakeCC(static_cast<unsigned short>(left), static_cast<unsigned short>(top),
                   static_cast<unsigned short>(left + w), static_cast<unsigned short>(top + h),
                   static_cast<unsigned short>(w * h - k % 3));
        AppendRun(cc, cc->rect.left, cc->rect.right, cc->rect.top);
        ccs.push_back(cc);
    }
    CCLinePtr list(LinkList(ccs));
    for (bool horizontal : {true, false}) {
        // The expected list is built the slow way, by inserting deep copies one at a time in
        // source order.
        CCLinePtr want(QKCCLineNew(nullptr));
        for (_qk_cc* cc = list->head; cc; cc = cc->next) {
            const int along = horizontal ? cc->width : cc->height;
            const int across = horizontal ? cc->height : cc->width;
            // The percentage is an integer division, so 80.9 counts as 80 and fails. The length
            // and thickness tests come first, but they let a thickness of 0 through; the sizes
            // drawn above start at 1, which keeps the divisor from being zero.
            if (along >= 9 && 2 * across < along &&
                100 * cc->pixel_count / (cc->width * cc->height) >= 81)
                QKCCLineInsertCC(want.get(), QKCCCopy(cc, 1), horizontal ? 103 : 101, 1);
        }
        CCLinePtr got(horizontal ? QKCCLineSelectHorizontalLine(list.get())
                                 : QKCCLineSelectVerticalLine(list.get()));
        // Without enough expected rules the comparison below would prove little about the order.
        ASSERT_GT(want->cc_count, 20);
        EXPECT_EQ(ListText(got.get()), ListText(want.get()));
    }
}

// A copy must own its pixel data, so that either list can be freed first.
TEST(CCLineSelectLine, CopiesAreDeepAndIndependent) {
    ImagePtr image = Boxes(60, 20, {{5, 5, 50, 8}});
    CCLinePtr list(QKCCLineGet(image.get()));
    // Asking for the row region builds both regions and gives up the run chain, so the copy has to
    // duplicate regions here instead of runs.
    ASSERT_NE(QKCCRunRegionGet(list->head, QK_CC_ROW_REGION), nullptr);
    CCLinePtr rules(QKCCLineSelectHorizontalLine(list.get()));
    ASSERT_NE(rules, nullptr);
    const std::string before = ListText(rules.get());
    EXPECT_NE(rules->head, list->head);
    ASSERT_NE(rules->head->row_region, nullptr);
    EXPECT_NE(rules->head->row_region, list->head->row_region);
    EXPECT_NE(rules->head->column_region, nullptr);
    EXPECT_EQ(list->cc_count, 1);  // the source is not changed
    // The source goes first on purpose: reading the rules afterwards gives the same text only if
    // nothing in them belonged to the freed list.
    list.reset();
    EXPECT_EQ(ListText(rules.get()), before);
}

// The exact rules of the page are not fixed here, only what must hold for each one found: its
// proportions and, for vertical rules, the order from left to right.
TEST(CCLineSelectLine, TheRuledTablePageHasRulesBothWays) {
    QK_SKIP_WITHOUT_CORPUS();
    ImagePtr image(CorpusImage("table-ruled-300dpi.pbm"));
    ASSERT_NE(image, nullptr);
    CCLinePtr list(QKCCLineGet(image.get()));
    CCLinePtr horizontal(QKCCLineSelectHorizontalLine(list.get()));
    CCLinePtr vertical(QKCCLineSelectVerticalLine(list.get()));
    ASSERT_NE(horizontal, nullptr);
    ASSERT_NE(vertical, nullptr);
    for (const _qk_cc* cc : Chain(horizontal.get())) {
        EXPECT_GE(cc->width, 9);
        EXPECT_LT(2 * cc->height, cc->width);
    }
    int previous = 0;
    for (const _qk_cc* cc : Chain(vertical.get())) {
        EXPECT_LT(2 * cc->width, cc->height);
        // Equal left edges are allowed, since several rules may start in the same column.
        EXPECT_GE(cc->rect.left, previous);
        previous = cc->rect.left;
    }
}

// A failed allocation may end in null or be made up for, but it must not give a shortened or
// reordered list. The picture has rules both ways, so each selection has copies to make.
TEST(CCLineSelectLine, FailuresGiveNullOrTheSameRules) {
    ImagePtr image = Boxes(100, 80, {{10, 60, 90, 63}, {10, 5, 60, 7}, {2, 20, 5, 70}});
    CCLinePtr list(QKCCLineGet(image.get()));
    // Only the first component gets regions; the others keep their run chains, so the copying
    // meets both forms of pixel data.
    ASSERT_NE(QKCCRunRegionGet(list->head, QK_CC_ROW_REGION), nullptr);  // regions copied too
    ExpectNullOrSameAtEveryAllocationFailure(
        [&] { return QKCCLineSelectHorizontalLine(list.get()); }, ListText, QKCCLineFree);
    ExpectNullOrSameAtEveryAllocationFailure([&] { return QKCCLineSelectVerticalLine(list.get()); },
                                             ListText, QKCCLineFree);
}

}  // namespace
