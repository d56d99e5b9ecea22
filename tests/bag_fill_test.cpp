// Filling bags: the two lists against a direct transcription of the stacking rule and
// of the stable score sort, on small random images; the worked cases; refills, null
// and refused inputs, and memory exhaustion.

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <list>
#include <random>
#include <string>
#include <vector>

#include "frame/frame_internal.h"
#include "support/handles.h"
#include "support/list_chain.h"
#include "support/picture.h"
#include "support/random_image.h"

namespace {

struct Box {
    int left, top, right, bottom;
    bool operator==(const Box& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "{" << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << "}";
}

// ---- The stacking rule and the sort, written out over standard containers ----

// One pass of the rule over a list of boxes with its side chain.
class Stacker {
  public:
    void AddRun(int l, int t, int r, int b) {
        if (!main_.empty()) {
            if (b == t + 1) {
                for (auto it = main_.begin(); it != main_.end();) {
                    Box& e = *it;
                    if (r == l + 1) {
                        const Step step = ColumnRule(e, l, t, b);
                        if (step == Step::kAbsorbed) return;
                        if (step == Step::kSetAside) {
                            it = SetAside(it);
                            continue;
                        }
                    }
                    if (e.left == l && e.right == r && e.bottom == t) {
                        e.bottom = t + 1;
                        return;
                    }
                    if (t - e.bottom > 1) {
                        it = SetAside(it);
                        continue;
                    }
                    ++it;
                }
            } else if (r == l + 1) {
                for (auto it = main_.begin(); it != main_.end();) {
                    const Step step = ColumnRule(*it, l, t, b);
                    if (step == Step::kAbsorbed) return;
                    it = step == Step::kSetAside ? SetAside(it) : std::next(it);
                }
            }
        }
        main_.push_back(Box{l, t, r, b});
    }

    // The boxes after the side chain has come back.
    std::vector<Box> Restored() const {
        std::vector<Box> boxes(main_.begin(), main_.end());
        boxes.insert(boxes.end(), aside_.begin(), aside_.end());
        return boxes;
    }

  private:
    enum class Step { kAbsorbed, kSetAside, kNone };

    // The one-column rule, for single pixels and taller one-column runs alike: box e
    // against the run [l, l + 1) x [t, b).
    static Step ColumnRule(Box& e, int l, int t, int b) {
        if (e.top == t && e.bottom == b && e.right == l) {
            e.right = l + 1;
            return Step::kAbsorbed;
        }
        return l - e.right > 1 ? Step::kSetAside : Step::kNone;
    }

    std::list<Box>::iterator SetAside(std::list<Box>::iterator it) {
        aside_.push_front(*it);
        return main_.erase(it);
    }

    std::list<Box> main_;
    std::list<Box> aside_;
};

double HorizontalScore(const Box& b) {
    return (b.right - b.left) * std::log(b.bottom - b.top + 1.0);
}
double VerticalScore(const Box& b) {
    return (b.bottom - b.top) * std::log(b.right - b.left + 1.0);
}

// The list sort: each box re-inserted before the first one scoring strictly less.
std::vector<Box> SortedByScore(const std::vector<Box>& boxes, double (*score)(const Box&)) {
    std::vector<Box> sorted;
    for (const Box& box : boxes) {
        auto place = sorted.begin();
        while (place != sorted.end() && !(score(*place) < score(box)))
            ++place;
        sorted.insert(place, box);
    }
    return sorted;
}

// The maximal runs [start, end) of pixels equal to `color` along one line.
template <typename Pixel>
std::vector<std::pair<int, int>> Runs(int length, bool color, Pixel pixel) {
    std::vector<std::pair<int, int>> runs;
    for (int i = 0; i < length;) {
        if (pixel(i) != color) {
            ++i;
            continue;
        }
        int end = i;
        while (end < length && pixel(end) == color)
            ++end;
        runs.emplace_back(i, end);
        i = end;
    }
    return runs;
}

struct Lists {
    std::vector<Box> horizontal, vertical;
};

Lists TranscribedFill(_qk_image* image, const _qk_rect& rect, bool color, int min_h, int min_v) {
    auto set = [&](int x, int y) { return QKImagePixelGet(image, x, y) != 0; };
    Stacker rows;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (auto [s, e] :
             Runs(rect.right - rect.left, color, [&](int i) { return set(rect.left + i, y); }))
            if (e - s >= min_h) rows.AddRun(rect.left + s, y, rect.left + e, y + 1);
    Stacker columns;
    for (int x = rect.left; x < rect.right; ++x)
        for (auto [s, e] :
             Runs(rect.bottom - rect.top, color, [&](int i) { return set(x, rect.top + i); }))
            if (e - s >= min_v) columns.AddRun(x, rect.top + s, x + 1, rect.top + e);
    return {SortedByScore(rows.Restored(), HorizontalScore),
            SortedByScore(columns.Restored(), VerticalScore)};
}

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
