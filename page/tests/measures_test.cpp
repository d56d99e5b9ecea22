// The faster ways the analysis measures a page give exactly what the library's own calls
// give: the components' order against QKCCLineSort with order code 80, ties included, and
// the vertical runs found from a component's run chain against its column region.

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

// A component's column runs, as its column region has them (building the region).
std::vector<std::vector<int>> RegionRuns(_qk_cc* cc) {
    std::vector<std::vector<int>> runs;
    const _qk_run_region* region = QKCCRunRegionGet(cc, QK_CC_COLUMN_REGION);
    if (!region) return runs;
    for (int i = 0; i < region->line_count; ++i)
        for (int k = 0; k < region->lines[i].run_count; ++k)
            runs.push_back({region->lines[i].position, region->lines[i].runs[k].start,
                            region->lines[i].runs[k].end});
    return runs;
}

std::vector<std::vector<int>> AsLists(const std::vector<qkpage::ColumnRun>& runs) {
    std::vector<std::vector<int>> lists;
    for (const qkpage::ColumnRun& run : runs)
        lists.push_back({run.column, run.start, run.end});
    return lists;
}

// Grids, rings, letters and specks, and the columns of each component from its chain,
// then from its region once built: both the region's runs, in its order.
TEST(ColumnRuns, AreTheColumnRegionsRuns) {
    std::mt19937 random(11);
    for (int round = 0; round < 10; ++round) {
        Sketch sketch(500, 400);
        sketch.Speckle(300, 4, round);
        for (int k = 0; k < 6; ++k) {
            const int x = static_cast<int>(random() % 300), y = static_cast<int>(random() % 250);
            sketch.Ring(x, y, x + 40 + static_cast<int>(random() % 150),
                        y + 30 + static_cast<int>(random() % 120),
                        1 + static_cast<int>(random() % 4));
        }
        for (int k = 0; k < 4; ++k)
            sketch.Line(10, 40 + 90 * k, 490, round * 10 + k);
        // A grid with touching letters.
        for (int c = 0; c <= 4; ++c)
            sketch.Fill(100 + 60 * c, 150, 102 + 60 * c, 330);
        for (int r = 0; r <= 3; ++r)
            sketch.Fill(100, 150 + 60 * r, 342, 152 + 60 * r);
        ImagePtr image(ImageFromPbm(sketch.page()));
        CCLinePtr list(QKCCLineGet(image.get()));
        ASSERT_TRUE(list);
        int count = 0;
        for (_qk_cc* cc = list->head; cc; cc = cc->next, ++count) {
            ASSERT_NE(cc->first_run, nullptr);
            const std::vector<std::vector<int>> from_chain = AsLists(qkpage::ColumnRuns(cc));
            const std::vector<std::vector<int>> region = RegionRuns(cc);
            ASSERT_FALSE(region.empty());
            EXPECT_EQ(from_chain, region) << "round " << round << ", component " << count;
            EXPECT_EQ(AsLists(qkpage::ColumnRuns(cc)), region)
                << "round " << round << ", component " << count << " with its regions";
        }
        EXPECT_GT(count, 100);
    }
}

TEST(TopLeftOrder, OfNoListIsEmpty) {
    EXPECT_TRUE(qkpage::TopLeftOrder(nullptr).empty());
}

}  // namespace
