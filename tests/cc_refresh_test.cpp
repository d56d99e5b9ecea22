// The summary statistics of a component list: rectangle, count, maxima and the means
// of the typical components.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "cc/cc_internal.h"
#include "helpers/cc_lists.h"

namespace {

struct Summary {
    _qk_rect rect;
    unsigned short cc_count, max_height, mean_height, max_width, mean_width;
};

Summary SummaryOf(const _qk_cc_line* list) {
    return {list->rect,        list->cc_count,  list->max_height,
            list->mean_height, list->max_width, list->mean_width};
}

void ExpectSameSummary(const Summary& got, const Summary& want) {
    EXPECT_TRUE(RectIs(got.rect, want.rect.left, want.rect.top, want.rect.right, want.rect.bottom))
        << got.rect.left << "," << got.rect.top << "," << got.rect.right << "," << got.rect.bottom;
    EXPECT_EQ(got.cc_count, want.cc_count);
    EXPECT_EQ(got.max_height, want.max_height);
    EXPECT_EQ(got.mean_height, want.mean_height);
    EXPECT_EQ(got.max_width, want.max_width);
    EXPECT_EQ(got.mean_width, want.mean_width);
}

// The rule written out directly: every small component compared with every other.
Summary TranscribedRefresh(const std::vector<_qk_cc*>& ccs) {
    Summary s{};
    QKRectInit(&s.rect);
    if (ccs.empty()) return s;
    std::int64_t all_h = 0, all_w = 0;
    for (const _qk_cc* c : ccs) {
        QKRectMerge(&s.rect, const_cast<_qk_rect*>(&c->rect));
        if (c->height > s.max_height) s.max_height = c->height;
        if (c->width > s.max_width) s.max_width = c->width;
        if (s.cc_count <= 29999) ++s.cc_count;
        all_h += c->height;
        all_w += c->width;
    }
    const unsigned t = s.max_height / 3;
    std::int64_t n = 0, sh = 0, sw = 0;
    for (const _qk_cc* c : ccs) {
        bool typical = c->width > t || c->height > t;
        for (const _qk_cc* o : ccs) {
            if (typical) break;
            if (o == c) continue;
            typical = (o->rect.left <= c->rect.left && c->rect.left <= o->rect.right) ||
                      (o->rect.left <= c->rect.right && c->rect.right <= o->rect.right);
        }
        if (!typical) continue;
        ++n;
        sh += c->height;
        sw += c->width;
    }
    if (n == 0) {
        n = s.cc_count;
        sh = all_h;
        sw = all_w;
    }
    s.mean_height = static_cast<unsigned short>((2 * sh / n + 1) / 2);
    s.mean_width = static_cast<unsigned short>((2 * sw / n + 1) / 2);
    return s;
}

TEST(CCRefresh, EmptyListHasTheEmptyRectangleAndZeroCounters) {
    CCLinePtr list(QKCCLineNew(nullptr));
    list->cc_count = 9;
    list->max_height = list->mean_height = list->max_width = list->mean_width = 7;
    list->rect = _qk_rect{1, 2, 3, 4};
    cc_line_refresh(list.get());
    ExpectSameSummary(SummaryOf(list.get()), Summary{{32767, 32767, 0, 0}, 0, 0, 0, 0, 0});
    cc_line_refresh(nullptr);  // ignored
}

TEST(CCRefresh, SmallComponentCountsOnlyUnderAnother) {
    struct Case {
        unsigned short small_left;
        unsigned short mean_height, mean_width;
    };
    // Two 20 x 30 components at columns [0, 20] and [100, 120]; a 3 x 3 one placed
    // at various columns: inside a span (edges inclusive) it joins the means.
    const Case cases[] = {
        {50, 30, 20},  // under neither
        {10, 21, 14},  // left edge within the first
        {20, 21, 14},  // left edge on the first one's right edge (inclusive)
        {21, 30, 20},  // just beyond
        {97, 21, 14},  // right edge (100) on the second one's left edge
        {96, 30, 20},  // right edge 99: just before
        {118, 21, 14},
    };
    for (const Case& c : cases) {
        CCLinePtr list(LinkList({MakeCC(0, 0, 20, 30), MakeCC(100, 0, 120, 30),
                                 MakeCC(c.small_left, 40, c.small_left + 3, 43)}));
        cc_line_refresh(list.get());
        SCOPED_TRACE(c.small_left);
        EXPECT_EQ(list->cc_count, 3);
        EXPECT_EQ(list->max_height, 30);
        EXPECT_EQ(list->max_width, 20);
        EXPECT_EQ(list->mean_height, c.mean_height);
        EXPECT_EQ(list->mean_width, c.mean_width);
        EXPECT_TRUE(RectIs(list->rect, 0, 0, c.small_left < 118 ? 120 : 121, 43));
    }
}

TEST(CCRefresh, SmallComponentsUnderEachOtherCountButNotUnderThemselves) {
    // One tall component far away makes both 3 x 3 ones small; they share columns.
    CCLinePtr shared(
        LinkList({MakeCC(0, 0, 10, 30), MakeCC(50, 0, 53, 3), MakeCC(52, 10, 55, 13)}));
    cc_line_refresh(shared.get());
    EXPECT_EQ(shared->mean_height, 12);  // (30 + 3 + 3) / 3
    EXPECT_EQ(shared->mean_width, 5);    // (10 + 3 + 3) / 3 = 5.33
    // Alone, a small component's own span does not count.
    CCLinePtr alone(LinkList({MakeCC(0, 0, 10, 30), MakeCC(50, 0, 53, 3)}));
    cc_line_refresh(alone.get());
    EXPECT_EQ(alone->mean_height, 30);
    EXPECT_EQ(alone->mean_width, 10);
}

TEST(CCRefresh, RectangleIsTheUnionAsRectanglesMerge) {
    CCLinePtr list(LinkList({MakeCC(10, 20, 30, 40), MakeCC(5, 50, 8, 60)}));
    cc_line_refresh(list.get());
    EXPECT_TRUE(RectIs(list->rect, 5, 20, 30, 60));
    // A union that has no extent yet (a first component without any) starts again
    // from the next component, as a rectangle merge into such a target does.
    CCLinePtr point_first(LinkList({MakeCC(7, 7, 7, 7), MakeCC(10, 20, 30, 40)}));
    cc_line_refresh(point_first.get());
    EXPECT_TRUE(RectIs(point_first->rect, 10, 20, 30, 40));
}

TEST(CCRefresh, MeansRoundHalfUp) {
    // Heights 3 and 4 (mean 3.5 -> 4), widths 1 and 2 (1.5 -> 2); both typical.
    CCLinePtr list(LinkList({MakeCC(0, 0, 1, 3), MakeCC(5, 0, 7, 4)}));
    cc_line_refresh(list.get());
    EXPECT_EQ(list->mean_height, 4);
    EXPECT_EQ(list->mean_width, 2);
}

TEST(CCRefresh, ComponentsWithoutExtentGiveZeroMeans) {
    CCLinePtr list(LinkList({MakeCC(4, 4, 4, 4), MakeCC(9, 9, 9, 9)}));
    cc_line_refresh(list.get());
    EXPECT_EQ(list->cc_count, 2);
    EXPECT_EQ(list->max_height, 0);
    EXPECT_EQ(list->mean_height, 0);
    EXPECT_EQ(list->mean_width, 0);
}

TEST(CCRefresh, CountStopsAtThirtyThousandButEveryComponentIsMeasured) {
    std::vector<_qk_cc*> ccs;
    for (int i = 0; i < 30005; ++i)
        ccs.push_back(MakeCC(static_cast<unsigned short>(i % 1000), 0,
                             static_cast<unsigned short>(i % 1000 + 2), 2));
    ccs.push_back(MakeCC(65530, 0, 65535, 2));  // at the far edge of the coordinates
    ccs.push_back(MakeCC(5000, 0, 5010, 20));   // the last one still sets the maxima
    CCLinePtr list(LinkList(ccs));
    cc_line_refresh(list.get());
    EXPECT_EQ(list->cc_count, 30000);
    EXPECT_EQ(list->max_height, 20);
    EXPECT_EQ(list->max_width, 10);
    EXPECT_TRUE(RectIs(list->rect, 0, 0, 65535, 20));
    ExpectSameSummary(SummaryOf(list.get()), TranscribedRefresh(ccs));
}

// Random lists of many small components (most below a third of the tallest), with
// spans that touch, nest and repeat, and a few records whose rectangles are odd
// (left beyond right, no extent) or whose sizes disagree with their rectangles.
std::vector<_qk_cc*> RandomComponents(std::mt19937& rng, int count, int columns) {
    std::vector<_qk_cc*> ccs;
    std::uniform_int_distribution<int> column(0, columns);
    std::uniform_int_distribution<int> size(0, 6);
    std::uniform_int_distribution<int> odd(0, 30);
    for (int i = 0; i < count; ++i) {
        const int left = column(rng);
        const int w = size(rng), h = size(rng);
        _qk_cc* cc =
            MakeCC(static_cast<unsigned short>(left), static_cast<unsigned short>(h),
                   static_cast<unsigned short>(left + w), static_cast<unsigned short>(2 * h));
        switch (odd(rng)) {
            case 0:  // left beyond right
                cc->rect.left = static_cast<unsigned short>(cc->rect.right + 1 + size(rng));
                break;
            case 1:  // sizes that do not follow the rectangle
                cc->height = static_cast<unsigned short>(size(rng) * 5);
                cc->width = static_cast<unsigned short>(size(rng));
                break;
            case 2:
                cc->rect.right = cc->rect.left;
                break;
            default:
                break;
        }
        ccs.push_back(cc);
    }
    if (count > 0 && odd(rng) % 2) ccs[0]->height = 18;  // a tall one: most become small
    return ccs;
}

TEST(CCRefresh, FastTypicalRuleMatchesTheDirectComparison) {
    std::mt19937 rng(20240611);
    // Narrow pages (many spans over few columns) and wide ones (few spans spread far).
    const int kColumns[] = {20, 400, 5000, 60000};
    for (int round = 0; round < 400; ++round) {
        const int count = 1 + (round * 7) % 150;
        const int columns = kColumns[round % 4];
        const std::vector<_qk_cc*> ccs = RandomComponents(rng, count, columns);
        const Summary want = TranscribedRefresh(ccs);
        CCLinePtr list(LinkList(ccs));
        SCOPED_TRACE(round);
        cc_line_refresh(list.get());
        ExpectSameSummary(SummaryOf(list.get()), want);
        // Without memory for the sorted spans the direct rule gives the same summary.
        for (long failing = 1; failing <= 3; ++failing) {
            qk_test_fail_allocation(failing);
            cc_line_refresh(list.get());
            qk_test_fail_allocation(0);
            ExpectSameSummary(SummaryOf(list.get()), want);
        }
    }
}

}  // namespace
