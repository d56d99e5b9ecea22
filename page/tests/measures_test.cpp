// The faster ways the analysis measures a page give exactly what the library's own calls
// give: the components' order against QKCCLineSort with order code 80, ties included.

#include "measures.h"

#include <gtest/gtest.h>

#include <random>

#include "corpus.h"
#include "handles.h"
#include "page_pictures.h"

namespace {

// The list's components after QKCCLineSort(list, QK_CC_ORDER_TOP_LEFT) on a copy of it.
std::vector<qkpage::Box> LibraryOrder(_qk_cc_line* list) {
    CCLinePtr copy(QKCCLineCopy(list, 0));
    QKCCLineSort(copy.get(), QK_CC_ORDER_TOP_LEFT);
    std::vector<qkpage::Box> boxes;
    for (const _qk_cc* cc = copy->head; cc; cc = cc->next)
        boxes.push_back(qkpage::BoxOf(cc->rect));
    return boxes;
}

// The components in TopLeftOrder, with their identity: the same order must hold the
// same components, so ties are compared by each component's place in the list.
std::vector<int> Places(_qk_cc_line* list, const std::vector<_qk_cc*>& order) {
    std::vector<int> places;
    for (const _qk_cc* cc : order) {
        int place = 0;
        for (const _qk_cc* c = list->head; c != cc; c = c->next)
            ++place;
        places.push_back(place);
    }
    return places;
}

// The places, in the list, of the components of a sorted copy (copies keep the order).
std::vector<int> LibraryPlaces(_qk_cc_line* list) {
    // Tag each component by its place through its pixel count, then sort a copy.
    std::vector<unsigned short> saved;
    int place = 0;
    for (_qk_cc* cc = list->head; cc; cc = cc->next, ++place) {
        saved.push_back(cc->pixel_count);
        cc->pixel_count = static_cast<unsigned short>(place);
    }
    CCLinePtr copy(QKCCLineCopy(list, 0));
    QKCCLineSort(copy.get(), QK_CC_ORDER_TOP_LEFT);
    std::vector<int> places;
    for (const _qk_cc* cc = copy->head; cc; cc = cc->next)
        places.push_back(cc->pixel_count);
    place = 0;
    for (_qk_cc* cc = list->head; cc; cc = cc->next, ++place)
        cc->pixel_count = saved[place];
    return places;
}

// A "Γ" and a "┘" beside it, apart, that share their box's top and left side.
void SharedCorner(Sketch& sketch, int left, int top) {
    sketch.Fill(left, top, left + 9, top + 1);
    sketch.Fill(left, top, left + 1, top + 11);
    sketch.Fill(left + 12, top, left + 13, top + 15);
    sketch.Fill(left, top + 14, left + 13, top + 15);
}

TEST(TopLeftOrder, IsTheLibrarysSortTiesIncluded) {
    std::mt19937 random(5);
    for (int round = 0; round < 20; ++round) {
        Sketch sketch(400, 300);
        sketch.Speckle(200 + round * 20, 3, round);
        for (int k = 0; k < 15; ++k)
            SharedCorner(sketch, 20 * static_cast<int>(random() % 19),
                         20 * static_cast<int>(random() % 14));
        const PbmPage& page = sketch.page();
        ImagePtr image(ImageFromPbm(page));
        CCLinePtr list(QKCCLineGet(image.get()));
        ASSERT_TRUE(list);
        // The page has components that tie on both keys.
        const std::vector<qkpage::Box> sorted = LibraryOrder(list.get());
        int ties = 0;
        for (std::size_t k = 1; k < sorted.size(); ++k)
            ties += sorted[k].left == sorted[k - 1].left && sorted[k].top == sorted[k - 1].top;
        EXPECT_GT(ties, 0) << "round " << round;
        EXPECT_EQ(Places(list.get(), qkpage::TopLeftOrder(list.get())), LibraryPlaces(list.get()))
            << "round " << round;
    }
}

TEST(TopLeftOrder, IsTheLibrarysSortOnTheCorpus) {
    QK_SKIP_WITHOUT_CORPUS();
    for (const CorpusPage& corpus : CorpusPages()) {
        ImagePtr image(CorpusImage(corpus.file));
        ASSERT_TRUE(image) << corpus.file;
        CCLinePtr list(QKCCLineGet(image.get()));
        std::vector<qkpage::Box> order;
        for (const _qk_cc* cc : qkpage::TopLeftOrder(list.get()))
            order.push_back(qkpage::BoxOf(cc->rect));
        EXPECT_EQ(order, LibraryOrder(list.get())) << corpus.file;
    }
}

TEST(TopLeftOrder, OfNoListIsEmpty) {
    EXPECT_TRUE(qkpage::TopLeftOrder(nullptr).empty());
}

}  // namespace
