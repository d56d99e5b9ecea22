// Filling bags: the two lists against a direct transcription of the stacking rule and
// of the stable score sort, on small random images; the worked cases; refills, null
// and refused inputs, and memory exhaustion.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "bag_reference.h"
#include "frame/frame_internal.h"
#include "corpus.h"
#include "handles.h"
#include "helpers/list_chain.h"
#include "helpers/picture.h"
#include "random_image.h"

namespace {

using namespace bag_reference;

// The rectangles of a bag list, in order; the list's links are checked on the way.
std::vector<Box> Boxes(_qk_list* list) {
    std::vector<Box> boxes;
    for (void* e : ListElements(list)) {
        const auto* r = static_cast<_qk_rect*>(e);
        boxes.push_back(Box{r->left, r->top, r->right, r->bottom});
    }
    return boxes;
}

BagPtr Bag(unsigned char color = 0, int direction = 3, int min_h = 0, int min_v = 0) {
    BagPtr bag(QKBagCreate());
    bag->color = color;
    QKBagSetDirection(bag.get(), direction);
    bag->min_h_length = min_h;
    bag->min_v_length = min_v;
    return bag;
}

// ---- Against the transcription ----

TEST(BagFill, RandomImagesFollowTheRule) {
    std::mt19937 rng(21);
    for (int round = 0; round < 600; ++round) {
        const int width = 1 + static_cast<int>(rng() % 40);
        const int height = 1 + static_cast<int>(rng() % 30);
        // Sparse and dense images give many single-pixel runs of one colour or the other.
        const double densities[] = {0.05, 0.3, 0.5, 0.7, 0.95};
        ImagePtr image = RandomBinaryImage(rng, width, height, densities[round % 5],
                                           static_cast<Padding>(round % 4));
        _qk_rect rect{0, 0, static_cast<unsigned short>(width),
                      static_cast<unsigned short>(height)};
        if (round % 3 == 0) {
            rect.left = static_cast<unsigned short>(rng() % width);
            rect.right = static_cast<unsigned short>(rect.left + rng() % (width - rect.left + 1));
            rect.top = static_cast<unsigned short>(rng() % height);
            rect.bottom = static_cast<unsigned short>(rect.top + rng() % (height - rect.top + 1));
        }
        const unsigned char color = round % 2;
        const int min_h = static_cast<int>(rng() % 4), min_v = static_cast<int>(rng() % 4);
        SCOPED_TRACE("round " + std::to_string(round));
        const Lists want = TranscribedFill(image.get(), rect, color, min_h, min_v);
        BagPtr bag = Bag(color, 3, min_h, min_v);
        QKBagGet(bag.get(), image.get(), &rect);
        ASSERT_TRUE(bag->h_list && bag->v_list);
        EXPECT_EQ(Boxes(bag->h_list), want.horizontal);
        EXPECT_EQ(Boxes(bag->v_list), want.vertical);
        EXPECT_TRUE(QKRectEqu(&bag->rect, &rect));
        EXPECT_EQ(bag->image, image.get());

        // One direction at a time gives the same list and leaves the other unbuilt.
        for (int direction : {1, 2}) {
            BagPtr one = Bag(color, direction, min_h, min_v);
            QKBagGet(one.get(), image.get(), &rect);
            ASSERT_EQ(one->h_list != nullptr, direction == 1);
            ASSERT_EQ(one->v_list != nullptr, direction == 2);
            EXPECT_EQ(Boxes(direction == 1 ? one->h_list : one->v_list),
                      direction == 1 ? want.horizontal : want.vertical);
        }
    }
}

// Pages of glyph-like blobs, rules and noise, large enough that the main chain holds
// many rectangles of the line before and many stale ones, with single pixels among the
// runs of both colours, sub-rectangles and minimum lengths.
TEST(BagFill, LargerPagesFollowTheRule) {
    std::mt19937 rng(5150);
    for (int round = 0; round < 24; ++round) {
        const int width = 120 + static_cast<int>(rng() % 200);
        const int height = 90 + static_cast<int>(rng() % 150);
        ImagePtr image = RandomBinaryImage(rng, width, height, round % 3 == 0 ? 0.02 : 0.0);
        for (int blob = 0; blob < width * height / 150; ++blob) {
            const int x = static_cast<int>(rng() % width), y = static_cast<int>(rng() % height);
            const int w = 1 + static_cast<int>(rng() % 9), h = 1 + static_cast<int>(rng() % 12);
            for (int dy = 0; dy < h; ++dy)
                for (int dx = 0; dx < w; ++dx)
                    if ((dx + dy + blob) % 4 != 0 && x + dx < width && y + dy < height)
                        QKImagePixelSet(image.get(), x + dx, y + dy, 1);
        }
        for (int rule = 0; rule < 3; ++rule) {
            const int y = static_cast<int>(rng() % height);
            for (int x = 0; x < width; ++x)
                QKImagePixelSet(image.get(), x, y, 1);
        }
        _qk_rect rect{0, 0, static_cast<unsigned short>(width),
                      static_cast<unsigned short>(height)};
        if (round % 4 == 3)
            rect = _qk_rect{7, 5, static_cast<unsigned short>(width - 3),
                            static_cast<unsigned short>(height - 11)};
        const unsigned char color = round % 2;
        const int min_h = round % 5 == 4 ? 2 : 0, min_v = round % 7 == 6 ? 3 : 0;
        SCOPED_TRACE("round " + std::to_string(round));
        const Lists want = TranscribedFill(image.get(), rect, color, min_h, min_v, true);
        BagPtr bag = Bag(color, 3, min_h, min_v);
        QKBagGet(bag.get(), image.get(), &rect);
        ASSERT_TRUE(bag->h_list && bag->v_list);
        EXPECT_EQ(Boxes(bag->h_list), want.horizontal);
        EXPECT_EQ(Boxes(bag->v_list), want.vertical);
    }
}

TEST(BagFill, CorpusPageFollowsTheRule) {
    QK_SKIP_WITHOUT_CORPUS();
    ImagePtr image(CorpusImage("twocol-300dpi.pbm"));
    ASSERT_NE(image, nullptr);
    _qk_rect rect{0, 0, image->width, image->height};
    for (unsigned char color : {0, 1}) {
        SCOPED_TRACE(color ? "set pixels" : "clear pixels");
        const Lists want = TranscribedFill(image.get(), rect, color, 0, 0, true);
        BagPtr bag = Bag(color);
        QKBagGet(bag.get(), image.get(), nullptr);
        ASSERT_TRUE(bag->h_list && bag->v_list);
        EXPECT_EQ(Boxes(bag->h_list), want.horizontal);
        EXPECT_EQ(Boxes(bag->v_list), want.vertical);
    }
}

// ---- Worked cases ----

struct Case {
    const char* name;
    std::vector<std::string> picture;
    unsigned char color;
    int min_h;
    std::vector<Box> horizontal;
    std::vector<Box> vertical;
};

TEST(BagFill, WorkedCases) {
    const Case cases[] = {
        {"a clear page is one rectangle both ways",
         {"..........", "..........", ".........."},
         0,
         0,
         {{0, 0, 10, 3}},
         {{0, 0, 10, 3}}},
        {"a different span in between separates two rows",
         {".###.", ".##..", ".###."},
         1,
         0,
         {{1, 0, 4, 1}, {1, 2, 4, 3}, {1, 1, 3, 2}},
         {{1, 0, 3, 3}, {3, 0, 4, 1}, {3, 2, 4, 3}}},
        {"the same span on three rows stacks",
         {".###.", ".###.", ".###."},
         1,
         0,
         {{1, 0, 4, 3}},
         {{1, 0, 4, 3}}},
        {"a run shorter than the minimum leaves no trace",
         {"#.....", "#####."},
         1,
         2,
         {{0, 1, 5, 2}},
         {{1, 1, 5, 2}, {0, 0, 1, 2}}},
        // 10 * ln 2 = 6.93 against 5 * ln 9 = 10.99: the narrower, taller one leads. Down
        // the columns, the single pixels of the top row join from left to right.
        {"the score weighs width against height",
         {"##########.", "...........", ".#####.....", ".#####.....", ".#####.....", ".#####.....",
          ".#####.....", ".#####.....", ".#####.....", ".#####....."},
         1,
         0,
         {{1, 2, 6, 10}, {0, 0, 10, 1}},
         {{1, 2, 6, 10}, {0, 0, 10, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImagePtr image = Picture(c.picture);
        BagPtr bag = Bag(c.color, 3, c.min_h, 0);
        QKBagGet(bag.get(), image.get(), nullptr);
        EXPECT_EQ(Boxes(bag->h_list), c.horizontal);
        EXPECT_EQ(Boxes(bag->v_list), c.vertical);
    }
}

TEST(BagFill, Record) {
    BagPtr bag(QKBagCreate());
    ASSERT_TRUE(bag);
    EXPECT_EQ(bag->image, nullptr);
    EXPECT_EQ(bag->rect.left + bag->rect.top + bag->rect.right + bag->rect.bottom, 0);
    EXPECT_EQ(bag->color, 0);
    EXPECT_EQ(bag->direction, 3);
    EXPECT_EQ(bag->min_h_length, 0);
    EXPECT_EQ(bag->min_v_length, 0);
    EXPECT_EQ(QKBagGetHList(bag.get()), nullptr);
    EXPECT_EQ(QKBagGetVList(bag.get()), nullptr);
    QKBagSetDirection(bag.get(), 6);
    EXPECT_EQ(bag->direction, 2);
    QKBagSetDirection(bag.get(), -1);
    EXPECT_EQ(bag->direction, 3);

    QKBagSetDirection(nullptr, 1);
    QKBagGet(nullptr, nullptr, nullptr);
    EXPECT_EQ(QKBagGetHList(nullptr), nullptr);
    EXPECT_EQ(QKBagGetVList(nullptr), nullptr);
    EXPECT_EQ(QKBagFree(nullptr), 1);
    EXPECT_EQ(QKBagFree(QKBagCreate()), 1);
}

// A second fill replaces the lists it rebuilds, releasing the old ones, and sorts again a
// list it does not rebuild.
TEST(BagFill, RefillReplacesOnlyTheListsItBuilds) {
    ImagePtr first = Picture({"#.#", "#.#"});
    ImagePtr second = Picture({"...", "###"});
    BagPtr bag = Bag(1);
    QKBagGet(bag.get(), first.get(), nullptr);
    const long live = qk_test_live_blocks();
    _qk_list* vertical = bag->v_list;
    QKBagSetDirection(bag.get(), QK_BAG_HORIZONTAL);
    QKBagGet(bag.get(), second.get(), nullptr);
    EXPECT_EQ(qk_test_live_blocks(), live - 2 * 2 + 2);  // two boxes out, one box in
    EXPECT_EQ(Boxes(bag->h_list), (std::vector<Box>{{0, 1, 3, 2}}));
    ASSERT_EQ(bag->v_list, vertical);
    EXPECT_EQ(Boxes(bag->v_list), (std::vector<Box>{{0, 0, 1, 2}, {2, 0, 3, 2}}));

    // The kept list is sorted again: shuffled, it comes back in score order.
    _qk_list_node* tail = bag->v_list->last;
    _qk_rect* wider = static_cast<_qk_rect*>(tail->element);
    wider->right = 3;  // {2, 0, 3, 2} becomes {0, 0, 3, 2}, scoring more
    wider->left = 0;
    QKBagGet(bag.get(), second.get(), nullptr);
    EXPECT_EQ(Boxes(bag->v_list), (std::vector<Box>{{0, 0, 3, 2}, {0, 0, 1, 2}}));
}

TEST(BagFill, InputsThatCannotBeEncodedLeaveNoList) {
    ImagePtr image = Picture({"#..", "..."});
    BagPtr bag = Bag(0);
    QKBagGet(bag.get(), image.get(), nullptr);
    ASSERT_TRUE(bag->h_list && bag->v_list);

    // A null image: the whole of nothing is analysed, and no list is built.
    QKBagGet(bag.get(), nullptr, nullptr);
    EXPECT_EQ(bag->h_list, nullptr);
    EXPECT_EQ(bag->v_list, nullptr);
    EXPECT_EQ(bag->image, nullptr);
    EXPECT_EQ(bag->rect.right, 0);

    _qk_rect outside{1, 0, 4, 2};
    QKBagGet(bag.get(), image.get(), &outside);
    EXPECT_EQ(bag->h_list, nullptr);
    EXPECT_EQ(bag->v_list, nullptr);

    // An empty rectangle inside the image gives empty lists.
    _qk_rect empty{2, 1, 2, 1};
    QKBagGet(bag.get(), image.get(), &empty);
    ASSERT_TRUE(bag->h_list && bag->v_list);
    EXPECT_TRUE(Boxes(bag->h_list).empty());
    EXPECT_TRUE(Boxes(bag->v_list).empty());
}

// With any one allocation failing, each list is either whole or absent, and nothing
// is left behind.
TEST(BagFill, MemoryExhaustion) {
    std::mt19937 rng(8);
    ImagePtr image = RandomBinaryImage(rng, 12, 9, 0.4);
    const Lists want = TranscribedFill(image.get(), _qk_rect{0, 0, 12, 9}, 0, 0, 0);
    const long live = qk_test_live_blocks();
    qk_test_reset_allocation_calls();
    QKBagFree(QKBagCreate());
    BagPtr bag(QKBagCreate());
    qk_test_reset_allocation_calls();
    QKBagGet(bag.get(), image.get(), nullptr);
    const long calls = qk_test_allocation_calls();
    bag.reset();
    ASSERT_EQ(qk_test_live_blocks(), live);
    bool some_list_lost = false;
    for (long n = 1; n <= calls; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(calls));
        BagPtr filled(QKBagCreate());
        qk_test_fail_allocation(n);
        QKBagGet(filled.get(), image.get(), nullptr);
        qk_test_fail_allocation(0);
        if (filled->h_list) {
            EXPECT_EQ(Boxes(filled->h_list), want.horizontal);
        }
        if (filled->v_list) {
            EXPECT_EQ(Boxes(filled->v_list), want.vertical);
        }
        some_list_lost = some_list_lost || !filled->h_list || !filled->v_list;
        filled.reset();
        EXPECT_EQ(qk_test_live_blocks(), live);
    }
    EXPECT_TRUE(some_list_lost);

    qk_test_fail_allocation(1);
    EXPECT_EQ(QKBagCreate(), nullptr);
    qk_test_fail_allocation(0);
}

}  // namespace
