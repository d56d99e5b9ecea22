// Objects read from several threads at once: eight threads extract components from
// one shared page image (each with its own option record), measure their own
// components (building their regions is a write, so each thread measures its own
// list), project and cut the page and their lists, encode and measure its regions,
// resize it and paste from it, find the peaks of one shared signal and look words up in
// one shared dictionary, each keeping its own results, which must equal those of a
// single thread. scripts/check also runs this test under ThreadSanitizer.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "handles.h"
#include "qktoolbox.h"
#include "random_image.h"

namespace {

// Runs one fixed list of library calls on a single thread, then on many threads at once, and
// compares the numbers. Work performs the whole list and returns the results as one vector; it
// calls Measure and AddList, which append to that vector in a fixed order, so plain vector
// equality compares everything. The page, the dictionary and the signal are built before the first
// thread starts and are shared by all; lists, regions, options and result slots belong to one
// call. The comparison with the baseline waits until every thread is joined.
constexpr int kThreads = 8;
constexpr int kRounds = 3;

// A page-like image: blobs of text-line height on a clear background, with some noise.
ImagePtr Page() {
    // The fixed seed gives the same sequence of numbers on each run, so a failure can be repeated.
    std::mt19937 rng(41);
    ImagePtr page(QKImageGenerateEmpty(640, 400, QK_PIXEL_BINARY, 300, 300));
    for (int line = 0; line < 12; ++line)
        for (int x = 10; x < 620;) {
            // Widths run from 3 to 16 and heights from 6 to 17. The largest box therefore ends at
            // column 619 + 16 = 635 and at row 20 + 330 + 5 + 17 = 372, inside the 640 x 400 page.
            const int w = 3 + static_cast<int>(rng() % 14), h = 6 + static_cast<int>(rng() % 12);
            const int top = 20 + line * 30 + static_cast<int>(rng() % 6);
            QKImageRectSet(
                page.get(),
                _qk_rect{static_cast<unsigned short>(x), static_cast<unsigned short>(top),
                         static_cast<unsigned short>(x + w), static_cast<unsigned short>(top + h)},
                1);
            // Leaves 1 to 6 clear columns before the next box, so neighbouring boxes stay apart
            // until the noise below joins some of them.
            x += w + 1 + static_cast<int>(rng() % 6);
        }
    // The two coordinates may be drawn in either order, so the noise can differ between compilers.
    // The baseline is computed from this same page, so the comparison holds either way.
    for (int i = 0; i < 3000; ++i)
        QKImagePixelSet(page.get(), static_cast<int>(rng() % 640), static_cast<int>(rng() % 400),
                        1);
    return page;
}

// Everything one thread computes, as numbers to compare.
using Results = std::vector<long>;

// Takes ownership of the list: its numbers are copied out, then it is freed. Callers pass a
// library result straight in and must not use it afterwards.
void AddList(Results& out, _qk_cc_line* list) {
    if (!list) {
        // A missing list still leaves a mark, so a call that gives nothing on one thread and a
        // list on another makes the vectors differ.
        out.push_back(-1);
        return;
    }
    out.insert(out.end(), {list->cc_count, list->mean_height, list->mean_width, list->rect.left,
                           list->rect.bottom});
    for (const _qk_cc* cc = list->head; cc; cc = cc->next)
        out.insert(out.end(),
                   {cc->rect.left, cc->rect.top, cc->rect.right, cc->rect.bottom, cc->pixel_count});
    QKCCLineFree(list);
}

// Measures, holes, rules, projections and cuts of the thread's own list of the page.
void Measure(Results& out, _qk_image* page) {
    CCLinePtr list(QKCCLineGet(page));
    // A failed ASSERT leaves only this function; Work goes on with its own steps.
    ASSERT_NE(list, nullptr);
    // Takes the components in separate pairs, two steps at a time. With five of them it measures 1
    // with 2 and 3 with 4, and leaves out the fifth.
    for (_qk_cc* cc = list->head; cc && cc->next; cc = cc->next->next) {
        out.insert(out.end(),
                   {QKCCDistance(cc, cc->next, QK_CC_DISTANCE_HORIZONTAL),
                    QKCCDistance(cc, cc->next, QK_CC_DISTANCE_VERTICAL), QKCCLeftCC(cc, cc->next),
                    QKCCAspectRatio(cc), QKCCDensityRatio(cc)});
    }
    out.push_back(QKCCLineStrokeWidth(list.get(), QK_CC_STROKE_ROWS | QK_CC_STROKE_COLUMNS));
    out.push_back(QKCCLineDistance(list->head, list.get(), 0));
    _qk_rect middle{100, 100, 500, 300};
    out.push_back(QKCCLineDistanceFromRect(list.get(), &middle, QK_POS_ABOVE, QK_DIST_V_GAP));
    AddList(out, QKCCLineSelectHorizontalLine(list.get()));
    AddList(out, QKCCFindHole(list->head));

    // One entry for each row between the list's top and its bottom, the latter being one past the
    // last row.
    std::vector<unsigned short> profile(list->rect.bottom - list->rect.top);
    QKCCLineProjection(list.get(), QK_PROJ_ROWS | QK_PROJ_PIXELS, profile.data());
    out.insert(out.end(), profile.begin(), profile.end());
    _qk_array* rows = nullptr;
    _qk_array* columns = nullptr;
    // Both arrays are handed to the caller, so each is counted and then destroyed below.
    QKCCLineGetProjectionCuts(list.get(), QK_PROJ_COUNT, &rows, &columns);
    for (_qk_array* cuts : {rows, columns}) {
        out.push_back(QKArrayGetElementNumber(cuts));
        QKArrayDestroy(cuts);
    }

    std::vector<unsigned short> columns_of_page(640), runs(640);
    QKImageProjection(page, nullptr, QK_PROJ_COLUMNS, columns_of_page.data());
    out.insert(out.end(), columns_of_page.begin(), columns_of_page.end());
    _qk_rect rect{0, 0, 640, 400};
    const unsigned short lines =
        QKImageFindCutPoint(page, &rect, QK_PROJ_ROWS, runs.data(), 1, 4, 2);
    // Each line found takes two entries of runs, so three lines give six numbers. Only this filled
    // part is compared.
    out.insert(out.end(), runs.begin(), runs.begin() + 2 * lines);
    // rect goes in as the whole page and is read back after the call, which is why it is recorded
    // only now.
    QKImageGetCompactRect(page, &rect, 3);
    out.insert(out.end(), {rect.left, rect.top, rect.right, rect.bottom});
    _qk_rect inner{100, 50, 400, 200};
    AddList(out, QKImageFindHole(page, &inner, 0));
}

Results Work(_qk_image* page, _qk_dict* dict, const std::vector<int>& signal) {
    Results out;
    Measure(out, page);
    // Four kinds of extraction, each with an option record made and released inside the loop, so
    // no record is shared between threads.
    const int properties[] = {QK_GETCC_BLACK, QK_GETCC_WHITE | QK_GETCC_FOUR_CONNECTED,
                              QK_GETCC_BLACK | QK_GETCC_COARSE_FIRST | QK_GETCC_REMOVE_SMALL,
                              QK_GETCC_BLACK | QK_GETCC_REMOVE_BORDER};
    for (int property : properties) {
        _qk_rect region{5, 5, 600, 380};
        OptionPtr option(QKGetCCOptionCreate(page, &region, property,
                                             property & QK_GETCC_COARSE_FIRST ? 8 : 1, 2));
        QKGetCCOptionRemoveSmallCCSet(option.get(), 3);
        AddList(out, QKCCLineGet(option.get()));
    }
    AddList(out, QKCCLineGet(page));

    for (unsigned short direction : {QK_RUNS_HORIZONTAL, QK_RUNS_VERTICAL}) {
        _qk_rect rect{17, 9, 611, 377};
        RegionPtr region(QKRunRegionGet(page, &rect, 1, direction));
        // Positions in a region are page coordinates: vertical runs are indexed by column, so they
        // start at the rectangle's left, 17; horizontal runs by row, so at its top, 9. The
        // furthest position used, from + 300, is 317 or 309, inside the rectangle's 611 columns
        // and 377 rows.
        const unsigned short from = direction == QK_RUNS_VERTICAL ? 17 : 9;
        unsigned short low = 0, high = 0;
        out.push_back(QKRunRegionMostRunLength(region.get()));
        // Fills low and high, so it must stay a statement of its own ahead of the one that records
        // them.
        out.push_back(QKFrameBound(region.get(), from, from + 200, &low, &high));
        out.insert(out.end(), {low, high, QKFrameDensity(region.get(), from, from + 300),
                               QKFramePointIsPeak(region.get(), from + 40, 0x7401)});
    }

    ImagePtr small(QKImageResize(page, 160, 100, 0.0f, 0, 1));
    ImagePtr target(QKImageGenerateEmpty(300, 200, QK_PIXEL_BINARY, 0, 0));
    _qk_rect part{13, 7, 290, 190};
    QKImageQKImageSet(target.get(), 3, 5, page, &part);
    // Every seventh byte of each buffer is recorded, which keeps the vector short; a difference
    // confined to the bytes between would not show.
    for (const _qk_image* image : {small.get(), target.get()})
        for (int i = 0; i < image->height * image->line_bytes; i += 7)
            out.push_back(image->buffer[i]);

    PeakArrayPtr valleys(QKPeakArrayFind(const_cast<int*>(signal.data()),
                                         static_cast<int>(signal.size()), 0,
                                         static_cast<int>(signal.size()), 0x8400));
    for (int i = 0; i < QKPeakArrayGetPeakNumber(valleys.get()); ++i)
        out.push_back(QKPeakArrayGetPeakAttribute(valleys.get(), i, QK_PEAK_LAST_INDEX));

    // Mixes stored words with a bare prefix (ca), a word that leaves a stored one at its last
    // letter (dot), an unknown letter and the empty word.
    for (const char16_t* word : {u"cat", u"catalog", u"ca", u"dog", u"dot", u"x", u""})
        out.push_back(QKDictionaryFindWord(
            dict, reinterpret_cast<unsigned short*>(const_cast<char16_t*>(word))));
    return out;
}

TEST(Threads, SharedImageSignalAndDictionaryReadFromEightThreads) {
    ImagePtr page = Page();
    // All words are added before the threads start; from then on the dictionary is only looked up.
    DictPtr dict(QKDictionaryInit(QK_DICT_ALPHABET_LATIN, 0, nullptr));
    for (const char16_t* word : {u"cat", u"car", u"catalog", u"dog"})
        QKDictionaryAddWord(dict.get(),
                            reinterpret_cast<unsigned short*>(const_cast<char16_t*>(word)));
    std::mt19937 rng(5);
    std::vector<int> signal(4000);
    for (int& sample : signal)
        sample = static_cast<int>(rng() % 50) - 1;

    const Results expected = Work(page.get(), dict.get(), signal);
    // Guards against a baseline that is nearly empty, with which the equality below would prove
    // little.
    ASSERT_GT(expected.size(), 1000u);

    // Every slot exists before the threads start, so the outer vectors never move while threads
    // write, and each thread assigns only to its own row.
    std::vector<std::vector<Results>> results(kThreads, std::vector<Results>(kRounds));
    std::vector<std::thread> threads;
    // t is captured by copy because the loop changes it while the threads run; the rest is
    // captured by reference and outlives the joins.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round)
                results[t][round] = Work(page.get(), dict.get(), signal);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        for (int round = 0; round < kRounds; ++round)
            EXPECT_EQ(results[t][round], expected) << "thread " << t << " round " << round;
}

}  // namespace
