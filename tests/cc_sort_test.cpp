// Order codes: ordered insertion, the sort of a whole list and the sort after an
// append, against a direct transcription of the insertion rule.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "cc/cc_internal.h"
#include "cc_order_reference.h"
#include "helpers/cc_lists.h"

namespace {

using namespace cc_order_reference;

// Components with few distinct values, so that every key ties often, and
// `pixel_count` and sizes that do not always follow the rectangle.
std::vector<_qk_cc*> RandomComponents(std::mt19937& rng, int count, int spread) {
    std::uniform_int_distribution<int> coordinate(0, spread);
    std::uniform_int_distribution<int> extent(0, spread);
    std::uniform_int_distribution<int> odd(0, 9);
    std::vector<_qk_cc*> ccs;
    for (int i = 0; i < count; ++i) {
        const int left = coordinate(rng), top = coordinate(rng);
        _qk_cc* cc = MakeCC(static_cast<unsigned short>(left), static_cast<unsigned short>(top),
                            static_cast<unsigned short>(left + extent(rng)),
                            static_cast<unsigned short>(top + extent(rng)),
                            static_cast<unsigned short>(coordinate(rng)));
        if (odd(rng) == 0) {  // sizes large enough that the area needs 32 bits
            cc->height = static_cast<unsigned short>(65535 - coordinate(rng));
            cc->width = static_cast<unsigned short>(65535 - coordinate(rng));
        }
        ccs.push_back(cc);
    }
    return ccs;
}

std::vector<_qk_cc*> Lefts(std::initializer_list<unsigned short> lefts) {
    std::vector<_qk_cc*> ccs;
    for (unsigned short left : lefts)
        ccs.push_back(MakeCC(left, 0, static_cast<unsigned short>(left + 1), 1));
    return ccs;
}

std::vector<std::pair<int, int>> LeftTopsOf(const _qk_cc_line* list) {
    std::vector<std::pair<int, int>> pairs;
    for (const _qk_cc* cc : Chain(list))
        pairs.emplace_back(cc->rect.left, cc->rect.top);
    return pairs;
}

// ---- Behaviour on small fixtures ----

TEST(CCOrder, InsertionPlacesByCode) {
    struct Case {
        unsigned char code;
        std::vector<unsigned short> lefts;
    };
    const Case cases[] = {{101, {10, 20, 30}},
                          {102, {30, 20, 10}},
                          {7, {20, 10, 30}},
                          {0, {20, 10, 30}},
                          {255, {20, 10, 30}}};
    for (const Case& c : cases) {
        CCLinePtr list(QKCCLineNew(nullptr));
        for (_qk_cc* cc : Lefts({30, 10, 20}))
            QKCCLineInsertCC(list.get(), cc, c.code, 0);
        EXPECT_EQ(LeftsOf(list.get()), c.lefts) << int(c.code);
        EXPECT_EQ(list->cc_count, 0) << "insertion without refresh keeps the count";
    }
}

TEST(CCOrder, TwoKeyCodes) {
    struct Case {
        unsigned char code;
        std::vector<std::pair<int, int>> order;
    };
    const Case cases[] = {
        {40, {{1, 7}, {5, 2}, {5, 9}}}, {41, {{1, 7}, {5, 2}, {5, 9}}},
        {30, {{1, 7}, {5, 9}, {5, 2}}}, {10, {{5, 9}, {5, 2}, {1, 7}}},
        {20, {{5, 2}, {5, 9}, {1, 7}}}, {80, {{5, 2}, {1, 7}, {5, 9}}},
        {50, {{5, 9}, {1, 7}, {5, 2}}},
    };
    for (const Case& c : cases) {
        CCLinePtr list(QKCCLineNew(nullptr));
        for (auto [left, top] : {std::pair<int, int>{5, 9}, {5, 2}, {1, 7}})
            QKCCLineInsertCC(
                list.get(),
                MakeCC(static_cast<unsigned short>(left), static_cast<unsigned short>(top),
                       static_cast<unsigned short>(left + 2), static_cast<unsigned short>(top + 2)),
                c.code, 0);
        EXPECT_EQ(LeftTopsOf(list.get()), c.order) << int(c.code);
    }
}

TEST(CCOrder, SizeKeysBreakTiesByLeftAndAreaUsesThirtyTwoBits) {
    // Code 105: equal heights order by ascending left.
    CCLinePtr heights(LinkList({MakeCC(50, 0, 60, 10), MakeCC(10, 0, 20, 10)}));
    cc_line_refresh(heights.get());
    QKCCLineSort(heights.get(), 105);
    EXPECT_EQ(LeftsOf(heights.get()), (std::vector<unsigned short>{10, 50}));
    // Code 109: 256 x 256 (area 65536) after 100 x 100 (area 10000).
    CCLinePtr areas(LinkList({MakeCC(0, 0, 256, 256), MakeCC(300, 0, 400, 100)}));
    cc_line_refresh(areas.get());
    QKCCLineSort(areas.get(), 109);
    EXPECT_EQ(LeftsOf(areas.get()), (std::vector<unsigned short>{300, 0}));
}

TEST(CCOrder, EqualComponentsGoInFrontOfTheirEquals) {
    _qk_cc* a = MakeCC(5, 5, 9, 9);
    _qk_cc* b = MakeCC(5, 5, 9, 9);
    _qk_cc* c = MakeCC(5, 5, 9, 9);
    CCLinePtr list(QKCCLineNew(nullptr));
    QKCCLineInsertCC(list.get(), a, 40, 0);
    QKCCLineInsertCC(list.get(), b, 40, 0);
    EXPECT_EQ(Chain(list.get()), (std::vector<_qk_cc*>{b, a}));
    QKCCLineInsertCC(list.get(), c, 40, 1);
    EXPECT_EQ(Chain(list.get()), (std::vector<_qk_cc*>{c, b, a}));
    EXPECT_EQ(list->cc_count, 3);  // refreshed by the last insertion
    QKCCLineSort(list.get(), 40);
    EXPECT_EQ(Chain(list.get()), (std::vector<_qk_cc*>{a, b, c}));
    QKCCLineSort(list.get(), 3);  // no order: reversed
    EXPECT_EQ(Chain(list.get()), (std::vector<_qk_cc*>{c, b, a}));
}

TEST(CCOrder, ReinsertionIntoAListEmptiedByItsHeadAlone) {
    // The sort's own recipe: clear the head (the tail still points at the old last
    // component), then insert the old components one by one in their old order.
    for (int code : {40, 102, 7}) {
        const std::vector<_qk_cc*> old = Lefts({30, 10, 20, 10});
        CCLinePtr list(LinkList(old));
        list->head = nullptr;
        for (_qk_cc* cc : old)
            QKCCLineInsertCC(list.get(), cc, static_cast<unsigned char>(code), 0);
        EXPECT_EQ(Chain(list.get()), TranscribedSort(old, code)) << "code " << code;
    }
}

TEST(CCOrder, SortNeedsARecordedCountOfTwo) {
    // Built with refresh flag 0: the count still says 0 and the sort does nothing.
    CCLinePtr list(QKCCLineNew(nullptr));
    for (_qk_cc* cc : Lefts({30, 10, 20}))
        QKCCLineInsertCC(list.get(), cc, 0, 0);
    QKCCLineSort(list.get(), 101);
    EXPECT_EQ(LeftsOf(list.get()), (std::vector<unsigned short>{20, 10, 30}));
    EXPECT_EQ(list->cc_count, 0);
    list->cc_count = 1;
    QKCCLineSort(list.get(), 101);
    EXPECT_EQ(LeftsOf(list.get()), (std::vector<unsigned short>{20, 10, 30}));
    list->cc_count = 2;  // as recorded: the whole chain is sorted and refreshed
    QKCCLineSort(list.get(), 101);
    EXPECT_EQ(LeftsOf(list.get()), (std::vector<unsigned short>{10, 20, 30}));
    EXPECT_EQ(list->cc_count, 3);
    QKCCLineSort(list.get(), 0);  // code 0: nothing, not even a reversal
    EXPECT_EQ(LeftsOf(list.get()), (std::vector<unsigned short>{10, 20, 30}));
    QKCCLineSort(nullptr, 101);
}

TEST(CCOrder, SortRefreshesTheSummary) {
    CCLinePtr list(LinkList({MakeCC(50, 5, 60, 35), MakeCC(10, 0, 30, 30)}));
    list->cc_count = 2;
    QKCCLineSort(list.get(), 101);
    EXPECT_TRUE(RectIs(list->rect, 10, 0, 60, 35));
    EXPECT_EQ(list->max_height, 30);
    EXPECT_EQ(list->max_width, 20);
    EXPECT_EQ(list->mean_height, 30);
    EXPECT_EQ(list->mean_width, 15);
}

// ---- The fast sort against the transcription, for every code ----

TEST(CCOrder, SortMatchesRepeatedInsertionForEveryCode) {
    std::mt19937 rng(7);
    for (int code = 1; code <= 255; ++code) {
        for (int round = 0; round < 6; ++round) {
            const int count = round == 0 ? 2 : 1 + static_cast<int>(rng() % 120);
            const int spread = round % 2 ? 3 : 40;
            const std::vector<_qk_cc*> old = RandomComponents(rng, count, spread);
            const std::vector<_qk_cc*> want = TranscribedSort(old, code);
            CCLinePtr list(LinkList(old));
            list->cc_count = 2;
            // Odd rounds sort without memory for the sort's arrays (first or second
            // allocation): the chain is then merge-sorted in place, to the same order.
            qk_test_fail_allocation(round % 2 ? 1 + round % 4 / 2 : 0);
            QKCCLineSort(list.get(), static_cast<unsigned char>(code));
            qk_test_fail_allocation(0);
            ASSERT_EQ(Chain(list.get()), want) << "code " << code << ", " << count << " components";
        }
    }
}

TEST(CCOrder, OneByOneInsertionMatchesTheTranscription) {
    std::mt19937 rng(11);
    for (int code = 0; code <= 255; ++code) {
        const std::vector<_qk_cc*> ccs = RandomComponents(rng, 40, code % 2 ? 3 : 30);
        CCLinePtr list(QKCCLineNew(nullptr));
        std::vector<_qk_cc*> want;
        for (_qk_cc* cc : ccs) {
            QKCCLineInsertCC(list.get(), cc, static_cast<unsigned char>(code), 0);
            TranscribedInsert(want, cc, code);
        }
        ASSERT_EQ(Chain(list.get()), want) << "code " << code;
    }
}

TEST(CCOrder, MergeSortsTheJoinedListLikeRepeatedInsertion) {
    std::mt19937 rng(5);
    for (int code : {0, 7, 33, 40, 64, 80, 106, 110, 112, 200}) {
        std::vector<_qk_cc*> first = RandomComponents(rng, 30, 4);
        std::vector<_qk_cc*> second = RandomComponents(rng, 25, 4);
        CCLinePtr list(LinkList(first));
        CCLinePtr other(LinkList(second));
        cc_line_refresh(list.get());
        cc_line_refresh(other.get());
        std::vector<_qk_cc*> joined = first;
        joined.insert(joined.end(), second.begin(), second.end());
        QKCCLineMerge(list.get(), other.get(), static_cast<unsigned char>(code));
        const std::vector<_qk_cc*> want = code == 0 ? joined : TranscribedSort(joined, code);
        EXPECT_EQ(Chain(list.get()), want) << "code " << code;
        EXPECT_EQ(other->head, nullptr);
    }
}

}  // namespace
