// Memory exhaustion across the library: every function that allocates, swept over each
// allocation it makes. Constructors give null, operations that degrade do so as
// documented and leave their inputs as documented, operations that cannot fail give the
// same result, and nothing leaks. Each row records the allocations it swept.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "cc/cc_internal.h"
#include "dictionary/dictionary_internal.h"
#include "handles.h"
#include "helpers/alloc_failure.h"
#include "helpers/api_table.h"
#include "helpers/cc_lists.h"
#include "qktoolbox.h"
#include "random_image.h"
#include "runs/runs_internal.h"
#include "temp_dir.h"

namespace {

// The fixture holds no state of its own. What a test needs comes with its ApiCase row, so a new
// function is covered by adding a row to one of the tables below.
class ApiAllocationFailure : public testing::TestWithParam<ApiCase> {};

TEST_P(ApiAllocationFailure, FailsCleanlyAtEveryAllocation) {
    // Building a row only stores its closure. The sweep itself runs here, inside a test, where
    // expectations and recorded properties belong to that row.
    GetParam().check();
}

// A row sweeping `run` over fresh inputs from `make`; the count goes into the test's
// record as "allocations".
template <typename Make, typename Run, typename Release>
ApiCase Sweep(const std::string& function, const std::string& what, OnFailure expected, Make make,
              Run run, Release release) {
    // The closure copies the callables and the expectation, since the row outlives this call. The
    // rows use kFails where a failed allocation costs the result, kDegrades where the result may
    // be whole or reduced, and kHolds where it must not change.
    return {function, what, [=] {
                testing::Test::RecordProperty("allocations", static_cast<int>(SweepAllocations(
                                                                 expected, make, run, release)));
            }};
}

// A row for a constructor: `make_object()` gives a new object or null.
template <typename MakeObject, typename Free>
ApiCase Constructor(const std::string& function, const std::string& what, MakeObject make_object,
                    Free free) {
    // A constructor needs no input, so an unused int stands in for it and there is nothing to
    // release afterwards.
    return Sweep(
        function, what, OnFailure::kFails, [] { return 0; },
        [make_object, free](int&, bool) {
            // The object is freed at once, on success only. A constructor that gives null must
            // therefore have given back by itself whatever it had allocated before the failure.
            auto* made = make_object();
            if (!made) return false;
            free(made);
            return true;
        },
        [](int&) {});
}

// The generator is seeded anew on each call, so equal arguments give an equal image. Rows that
// build their input repeatedly rely on this to meet the same allocations and the same expected
// result each time.
ImagePtr Page(int width, int height, double density, unsigned seed) {
    std::mt19937 rng(seed);
    return RandomBinaryImage(rng, width, height, density);
}

std::vector<unsigned char> Bytes(const _qk_image* image) {
    // Takes the rows as one contiguous block of height * line_bytes, padding bits included, so a
    // stray write past the width shows up as well.
    return std::vector<unsigned char>(image->buffer,
                                      image->buffer + image->height * image->line_bytes);
}

// The rectangles of a list's chain, in order, for comparing results.
std::vector<unsigned short> Layout(const _qk_cc_line* list) {
    // The list must not be null. The result depends on the order of the components, so it also
    // serves to check sorts, but it leaves out pixel counts and runs: two lists that differ only
    // in those compare equal.
    std::vector<unsigned short> values;
    for (const _qk_cc* cc = list->head; cc; cc = cc->next)
        values.insert(values.end(), {cc->rect.left, cc->rect.top, cc->rect.right, cc->rect.bottom});
    // The summary fields are compared too, so a list with the right components but a stale count
    // or mean height is caught.
    values.insert(values.end(),
                  {list->cc_count, list->max_height, list->mean_height, list->max_width,
                   list->mean_width, list->rect.left, list->rect.right});
    return values;
}

// A refreshed list of `count` components scattered by `seed`.
_qk_cc_line* Scattered(int count, unsigned seed) {
    // No image lies behind these components. Their boxes are 1 to 30 pixels wide and high and end
    // at 229 at most, they may overlap, and the pixel count is drawn without regard to the box.
    std::mt19937 rng(seed);
    std::vector<_qk_cc*> ccs;
    for (int i = 0; i < count; ++i) {
        const unsigned short left = rng() % 200, top = rng() % 200;
        // The compiler chooses the order in which the three random arguments are drawn. Lists of
        // one build agree with each other, but the layout of a seed should not be written down as
        // a constant.
        ccs.push_back(MakeCC(left, top, left + 1 + rng() % 30, top + 1 + rng() % 30, rng() % 500));
    }
    _qk_cc_line* list = LinkList(ccs);
    // Without the refresh the summary fields that Layout reads would not describe the components
    // just linked.
    cc_line_refresh(list);
    return list;
}

// Replaces the run chain of `cc` by its two run regions, as the measures build them.
void GiveRegions(_qk_cc* cc) {
    // The image reaches just to the component's right and bottom, so the component can be drawn at
    // its own page coordinates and the regions need no shift.
    ImagePtr image(QKImageGenerateEmpty(cc->rect.right, cc->rect.bottom, QK_PIXEL_BINARY, 0, 0));
    QKImageCCSet(image.get(), cc, 0, 0);
    cc->row_region = QKRunRegionGet(image.get(), &cc->rect, 1, QK_RUNS_HORIZONTAL);
    cc->column_region = QKRunRegionGet(image.get(), &cc->rect, 1, QK_RUNS_VERTICAL);
    // The chain goes only after the image has been drawn and the regions taken from it. Clearing
    // both pointers keeps a later free of the component from releasing the chain a second time.
    cc_run_chain_free(cc->first_run);
    cc->first_run = cc->last_run = nullptr;
}

// Single rows come first, then loops add one row for each combination of parameters. The lambdas
// capture loop variables by value because they run long after the loops have ended.
std::vector<ApiCase> GeometryAndImageRows() {
    std::vector<ApiCase> rows = {
        Constructor(
            "QKPointNew", "point", [] { return QKPointNew(1, 2); }, QKPointFree),
        Constructor(
            "QKRectNew", "rectangle", [] { return QKRectNew(1, 2, 3, 4); }, QKRectFree),
        Constructor(
            "QKImageGenerateTrans", "binary transpose",
            [] {
                // Static, because the lambda runs again for each step of the sweep and hands out
                // pointers into these rows. Each row has 32 bits and the rectangle takes 30, so
                // the last two lie outside it.
                static unsigned char rows[2][4] = {{0xA5, 0x5A, 1, 2}, {0xFF, 0, 3, 4}};
                static unsigned char* table[2] = {rows[0], rows[1]};
                _qk_rect rect{0, 0, 30, 2};
                return QKImageGenerateTrans(&rect, 0, reinterpret_cast<unsigned char*>(table), 0, 0,
                                            0, 0);
            },
            QKImageFree),
        Sweep(
            "QKImageQKImageSet", "paste changes nothing without its scratch row", OnFailure::kFails,
            [] {
                // The pair holds raw pointers, so ownership leaves the ImagePtr here and the row's
                // release function frees both images.
                return std::make_pair(Page(70, 9, 0.4, 1).release(),
                                      QKImageGenerateEmpty(60, 8, QK_PIXEL_BINARY, 0, 0));
            },
            [](std::pair<_qk_image*, _qk_image*>& images, bool) {
                _qk_rect rect{3, 1, 60, 9};
                QKImageQKImageSet(images.second, 5, 0, images.first, &rect);
                // The paste reports nothing that is used here, so its effect is read from the
                // destination. That image starts empty, so one nonzero byte shows that pixels
                // arrived, and a failed paste must leave every byte at zero.
                for (unsigned char byte : Bytes(images.second))
                    if (byte) return true;
                return false;
            },
            [](std::pair<_qk_image*, _qk_image*>& images) {
                QKImageFree(images.first);
                QKImageFree(images.second);
            }),
    };
    for (unsigned char type : {QK_PIXEL_BINARY, QK_PIXEL_GREY, QK_PIXEL_COLOUR})
        rows.push_back(Constructor(
            "QKImageGenerateEmpty", "pixel type " + std::to_string(type),
            [type] { return QKImageGenerateEmpty(33, 7, type, 300, 300); }, QKImageFree));
    // Six conversion codes, each with two source layouts, make twelve rows.
    for (unsigned char code : {0, 1, 2, 3, 4, 5})
        for (unsigned short stride : {0, 64}) {
            rows.push_back(Constructor(
                "QKImageGenerate",
                "conversion " + std::to_string(code) +
                    (stride ? " from a buffer" : " from a line table"),
                [code, stride] {
                    static unsigned char source[4][64];
                    static unsigned char* table[4] = {source[0], source[1], source[2], source[3]};
                    // The fill is the same on each call. As 37 is odd, the 256 positions take each
                    // byte value exactly once: position 7 gives 259, stored as 3.
                    for (int i = 0; i < 4 * 64; ++i)
                        source[i / 64][i % 64] = static_cast<unsigned char>(i * 37);
                    _qk_rect rect{3, 1, 19, 4};
                    // With a stride of 64 the function gets the first pixel byte. With a stride of
                    // 0 it gets a table of row pointers, cast to the same parameter type.
                    unsigned char* data =
                        stride ? &source[0][0] : reinterpret_cast<unsigned char*>(table);
                    return QKImageGenerate(&rect, code, data, stride, 1, 0, 0);
                },
                QKImageFree));
        }
    // Two thresholds with two scaling modes give four rows, all reducing 90 x 70 pixels to 31 x
    // 17, so neither side shrinks by a whole factor.
    for (float threshold : {0.0f, 0.5f})
        for (unsigned char uniform : {0, 1})
            rows.push_back(Sweep(
                "QKImageResize",
                std::string(threshold > 0 ? "majority" : "any pixel") +
                    (uniform ? " uniform" : " independent"),
                OnFailure::kFails, [] { return Page(90, 70, 0.3, 2).release(); },
                [threshold, uniform](_qk_image*& source, bool) {
                    _qk_image* result = QKImageResize(source, 31, 17, threshold, uniform, 1);
                    QKImageFree(result);
                    return result != nullptr;
                },
                QKImageFree));
    return rows;
}

// The rows cover making a run, copying a region, measuring it and building it, the last in both
// directions and for both colours.
std::vector<ApiCase> RunRows() {
    std::vector<ApiCase> rows = {
        Constructor(
            "QKRunNew", "run", [] { return QKRunNew(1, 2); }, QKRunFree),
        Sweep(
            "run_region_copy", "deep copy", OnFailure::kFails,
            [] {
                // The image is gone when this lambda returns, so the region handed to the sweep
                // has to hold its runs by itself.
                ImagePtr image = Page(50, 20, 0.4, 3);
                return QKRunRegionGet(image.get(), nullptr, 1, QK_RUNS_VERTICAL);
            },
            [](_qk_run_region*& region, bool) {
                // The copy is freed within the step while the source region stays with the row, so
                // a copy that shared runs with its source would release them twice.
                _qk_run_region* copy = run_region_copy(region);
                QKRunRegionFree(copy);
                return copy != nullptr;
            },
            QKRunRegionFree),
        Sweep(
            "QKRunRegionMostRunLength", "gives 0 without its histogram", OnFailure::kFails,
            [] {
                ImagePtr image = Page(50, 20, 0.4, 4);
                return QKRunRegionGet(image.get(), nullptr, 1, QK_RUNS_HORIZONTAL);
            },
            [](_qk_run_region*& region, bool) { return QKRunRegionMostRunLength(region) != 0; },
            QKRunRegionFree),
    };
    for (unsigned short direction : {0, 90})
        for (unsigned char color : {0, 1})
            rows.push_back(Sweep(
                "QKRunRegionGet",
                "direction " + std::to_string(direction) + " colour " + std::to_string(color),
                OnFailure::kFails, [] { return Page(75, 23, 0.35, 5).release(); },
                [direction, color](_qk_image*& image, bool) {
                    // The rectangle is inset on all four sides, and neither 3 nor 71 is a multiple
                    // of 8, so runs begin and end inside bytes.
                    _qk_rect rect{3, 2, 71, 21};
                    _qk_run_region* region = QKRunRegionGet(image, &rect, color, direction);
                    QKRunRegionFree(region);
                    return region != nullptr;
                },
                QKImageFree));
    return rows;
}

// An extraction of a random page under `property` and factors: null, or (when only
// the summary refresh's scratch blocks fail, which it does without) the full list.
ApiCase Extraction(const std::string& what, int property, int x_factor, int y_factor,
                   int limit = 0) {
    // One closure serves both the reference and the swept call, so the two cannot drift apart in
    // their options. The option record is made inside it, which puts its allocation into the sweep
    // as well.
    auto extract = [=](_qk_image* image) {
        OptionPtr option(QKGetCCOptionCreate(image, nullptr, property, x_factor, y_factor));
        // Passed on for all extraction rows, with a limit of 0 unless the row gives one. The row
        // with both removals gives 3.
        QKGetCCOptionRemoveSmallCCSet(option.get(), limit);
        return CCLinePtr(QKCCLineGet(option.get()));
    };
    return Sweep(
        "QKCCLineGet", what, OnFailure::kDegrades,
        [extract] {
            ImagePtr image = Page(120, 60, 0.3, 6);
            // Layout reads the list without a null check, so the reference has to be taken while
            // allocations succeed. It is kept beside the image for the swept calls to compare
            // with.
            CCLinePtr list = extract(image.get());
            return std::make_pair(image.release(), Layout(list.get()));
        },
        [extract](std::pair<_qk_image*, std::vector<unsigned short>>& input, bool) {
            CCLinePtr list = extract(input.first);
            // Null is an accepted outcome, but a list that does come back must be complete. A
            // partial one fails the comparison instead of counting as degraded.
            if (!list) return false;
            EXPECT_EQ(Layout(list.get()), input.second);
            return true;
        },
        [](std::pair<_qk_image*, std::vector<unsigned short>>& input) {
            QKImageFree(input.first);
        });
}

// An edit of a scattered list, given a spare list made beforehand, that must give the
// same list with any allocation failing.
template <typename Edit>
ApiCase Holds(const std::string& function, const std::string& what, Edit edit) {
    // Keeps both lists so that release can free them whatever the edit did. An edit may move
    // components out of the spare but must leave the spare list itself to be freed.
    struct Input {
        _qk_cc_line* list;
        _qk_cc_line* spare;
        std::vector<unsigned short> expected;
    };
    return Sweep(
        function, what, OnFailure::kHolds,
        [edit] {
            // The edit is first done on a throwaway pair of lists. The pair handed to the sweep is
            // built from the same seeds, so it starts out equal to what the reference was before
            // its edit.
            _qk_cc_line* reference = Scattered(40, 7);
            _qk_cc_line* spare = Scattered(20, 12);
            edit(reference, spare);
            Input input{Scattered(40, 7), Scattered(20, 12), Layout(reference)};
            QKCCLineFree(reference);
            QKCCLineFree(spare);
            return input;
        },
        [edit](Input& input, bool) {
            edit(input.list, input.spare);
            // Returns false on a difference rather than reporting it, since for these rows the
            // result has to be true at every step.
            return Layout(input.list) == input.expected;
        },
        [](Input& input) {
            QKCCLineFree(input.list);
            QKCCLineFree(input.spare);
        });
}

// The spare's first component, taken out of it.
_qk_cc* TakeHead(_qk_cc_line* spare) {
    _qk_cc* cc = spare->head;
    // The component must survive its removal because it is returned. From here on it belongs to
    // the caller, who has to link it into another list or free it.
    QKCCLineRemoveCC(spare, cc, 0, 0);
    return cc;
}

// The rows go from the option record and the empty list through extraction and copying to the
// edits of a list. The Extraction rows differ in properties, sampling factors and limit, and so
// take different paths through the library.
std::vector<ApiCase> ComponentRows() {
    return {
        Constructor(
            "QKGetCCOptionCreate", "option record",
            [] { return QKGetCCOptionCreate(nullptr, nullptr, 1, 1, 1); }, QKGetCCOptionFree),
        Constructor(
            "QKCCLineNew", "empty list", [] { return QKCCLineNew(nullptr); }, QKCCLineFree),
        Extraction("set pixels, 8-connected", QK_GETCC_BLACK, 1, 1),
        Extraction("clear pixels, 4-connected", QK_GETCC_WHITE | QK_GETCC_FOUR_CONNECTED, 1, 1),
        Extraction("sub-sampled", QK_GETCC_BLACK, 8, 3),
        Extraction("two-pass", QK_GETCC_BLACK | QK_GETCC_COARSE_FIRST, 8, 2),
        Extraction("with both removals",
                   QK_GETCC_BLACK | QK_GETCC_REMOVE_BORDER | QK_GETCC_REMOVE_SMALL, 1, 1, 3),
        Sweep(
            "QKCCLineGet on an image", "whole image", OnFailure::kDegrades,
            [] {
                // This row calls QKCCLineGet on the image directly, without an option record, so
                // the sweep covers just the allocations of the extraction.
                ImagePtr image = Page(90, 40, 0.3, 8);
                CCLinePtr list(QKCCLineGet(image.get()));
                return std::make_pair(image.release(), Layout(list.get()));
            },
            [](std::pair<_qk_image*, std::vector<unsigned short>>& input, bool) {
                CCLinePtr list(QKCCLineGet(input.first));
                if (!list) return false;
                EXPECT_EQ(Layout(list.get()), input.second);
                return true;
            },
            [](std::pair<_qk_image*, std::vector<unsigned short>>& input) {
                QKImageFree(input.first);
            }),
        Sweep(
            "QKCCLineCopy", "deep and shallow", OnFailure::kFails,
            [] {
                ImagePtr image = Page(60, 30, 0.3, 9);
                _qk_cc_line* list = QKCCLineGet(image.get());
                // Only the head gets regions while the other components keep their run chains, so
                // one deep copy of the list has to duplicate both forms.
                GiveRegions(list->head);
                return list;
            },
            [](_qk_cc_line*& list, bool) {
                _qk_cc_line* deep = QKCCLineCopy(list, 1);
                // The shallow copy is tried only once the deep one exists. A failure in either
                // gives false, and whatever was made is freed before the step ends.
                _qk_cc_line* shallow = deep ? QKCCLineCopy(list, 0) : nullptr;
                QKCCLineFree(deep);
                QKCCLineFree(shallow);
                return shallow != nullptr;
            },
            QKCCLineFree),
        Sweep(
            "QKCCCopy", "deep copy of a component with regions and one with a chain",
            OnFailure::kFails,
            [] {
                ImagePtr image = Page(60, 30, 0.5, 10);
                _qk_cc_line* list = QKCCLineGet(image.get());
                // The head then has regions and the tail still has its chain, provided the list
                // holds at least two components. Both must be copied for the step to count as
                // complete.
                GiveRegions(list->head);
                return list;
            },
            [](_qk_cc_line*& list, bool) {
                _qk_cc* with_regions = QKCCCopy(list->head, 1);
                _qk_cc* with_chain = with_regions ? QKCCCopy(list->tail, 1) : nullptr;
                QKCCFree(with_regions);
                QKCCFree(with_chain);
                return with_chain != nullptr;
            },
            QKCCLineFree),
        Sweep(
            "QKCCLineBreak", "moves nothing without its new list", OnFailure::kDegrades,
            [] { return Scattered(30, 11); },
            [](_qk_cc_line*& list, bool failing) {
                // Taken anew in each step, because a successful break takes components out of the
                // list.
                const std::vector<unsigned short> before = Layout(list);
                // Components start anywhere from 0 to 199 in both directions, so this corner holds
                // some of the thirty and leaves others behind.
                _qk_rect rect{0, 0, 120, 120};
                _qk_cc_line* moved = QKCCLineBreak(list, &rect);
                // Null without a failing allocation is not examined here. It makes the step return
                // false, which the sweep can judge for itself.
                if (!moved && failing) {
                    EXPECT_EQ(Layout(list), before);
                }
                QKCCLineFree(moved);
                return moved != nullptr;
            },
            QKCCLineFree),
        Holds("QKCCLineSort", "left then top",
              [](_qk_cc_line* list, _qk_cc_line*) { QKCCLineSort(list, 40); }),
        Holds("QKCCLineSort", "pixel count descending",
              [](_qk_cc_line* list, _qk_cc_line*) { QKCCLineSort(list, 112); }),
        Holds("QKCCLineMerge", "with a sort",
              [](_qk_cc_line* list, _qk_cc_line* spare) { QKCCLineMerge(list, spare, 103); }),
        Holds("QKCCLineInsertCC", "with a refresh",
              [](_qk_cc_line* list, _qk_cc_line* spare) {
                  // The head is taken from the spare within the edit, so the reference and the
                  // swept list each receive an equal component from their own spare.
                  QKCCLineInsertCC(list, TakeHead(spare), 101, 1);
              }),
        Holds("QKCCLineRemoveCC", "with a refresh",
              [](_qk_cc_line* list, _qk_cc_line*) {
                  // Removes the second component, so links on both sides of it have to be joined.
                  // TakeHead passes 0 as the third argument because it still needs its component.
                  // This edit keeps no pointer to the one it removes.
                  QKCCLineRemoveCC(list, list->head->next, 1, 1);
              }),
    };
}

std::vector<ApiCase> PeakRows() {
    // Static, so that the lambdas can use it after this function has returned. Its 19 samples
    // include a plateau (3, 3), a negative value and several rises and falls of different height.
    static std::vector<int> signal = {5, 4, 3, 2, 3, 4, 5, 2, 1, 6, -1, 3, 3, 8, 0, 2, 6, 5, 7};
    return {
        Constructor(
            "QKPeakArrayAlloc", "12 records", [] { return QKPeakArrayAlloc(12); }, QKPeakArrayFree),
        Constructor(
            "QKPeakArrayAlloc", "no records", [] { return QKPeakArrayAlloc(0); }, QKPeakArrayFree),
        Constructor(
            "QKPeakAlloc", "record", [] { return QKPeakAlloc(); }, QKPeakFree),
        Constructor(
            "QKPeakArrayFind", "valleys",
            [] {
                return QKPeakArrayFind(signal.data(), static_cast<int>(signal.size()), 0, 19,
                                       0x8400);
            },
            QKPeakArrayFree),
        Constructor(
            "QKPeakArrayFind", "peaks",
            [] {
                // Searches samples 2 to 17 only, so both ends of the range lie inside the signal,
                // unlike the valley row, which takes all of it.
                return QKPeakArrayFind(signal.data(), static_cast<int>(signal.size()), 2, 17,
                                       0x0800);
            },
            QKPeakArrayFree),
        Constructor(
            "QKPeakFind", "first extremum", [] { return QKPeakFind(signal.data(), 19, 4, 0x4C00); },
            QKPeakFree),
        Constructor(
            "QKPeakFindNext", "next extremum",
            [] {
                // Built once and reused. The braces zero the other fields, and index 3 is the
                // first low sample, the 2 in 5, 4, 3, 2, 3, so the search goes on from there.
                static _qk_peak start = [] {
                    _qk_peak peak{};
                    peak.right_first_index = 3;
                    return peak;
                }();
                return QKPeakFindNext(signal.data(), 19, 0x0C00, &start);
            },
            QKPeakFree),
        Sweep(
            "QKArrayRemoveSmallPeak", "ends early with the signal flattened so far",
            OnFailure::kDegrades,
            [] { return std::vector<int>{2, 6, 5, 6, 5, 9, 1, 4, 3, 4, 0, 7, 6, 7}; },
            [](std::vector<int>& samples, bool) {
                QKArrayRemoveSmallPeak(samples.data(), static_cast<int>(samples.size()), 1);
                // How far the flattening got cannot be told from outside, so the step always
                // returns true. What is checked is that no sample leaves the range 0 to 9 of the
                // input, as it would with stray values written.
                for (int sample : samples)
                    EXPECT_TRUE(sample >= 0 && sample <= 9);
                return true;
            },
            [](std::vector<int>&) {}),
    };
}

std::vector<ApiCase> ContainerRows() {
    // Both arrays are static because the lambdas use them later. The letters are passed with a
    // count of 3, while the word ends in a zero.
    static unsigned short letters[] = {'x', 'y', 'z'};
    static const unsigned short kWord[] = {'c', 'a', 't', 0};
    std::vector<ApiCase> rows = {
        Sweep(
            "QKArrayInit", "capacity 0 without its slots", OnFailure::kDegrades, [] { return 0; },
            [](int&, bool failing) {
                // Two outcomes are reduced: no array at all, or an array without slots. The second
                // must be consistent, with size 0 and a highest valid index of -1, so that a loop
                // over it does nothing.
                ArrayPtr array(QKArrayInit(10));
                if (!array) return false;
                if (failing && QKArrayGetSize(array.get()) == 0) {
                    EXPECT_EQ(QKArrayGetMaxValidIndex(array.get()), -1);
                }
                return QKArrayGetSize(array.get()) == 10;
            },
            [](int&) {}),
        Sweep(
            "QKArraySetSize", "keeps the array as it was", OnFailure::kFails,
            [] {
                _qk_array* array = QKArrayInit(4);
                // The array stores its own address, a pointer that is at hand without another
                // allocation and easy to recognise after the failed resize.
                QKArrayAppendElement(array, array);
                return array;
            },
            [](_qk_array*& array, bool) {
                QKArraySetSize(array, 9, 1);
                // The new size is the only sign of success. If it is not 9, the old four slots and
                // the stored element must still be there.
                if (QKArrayGetSize(array) == 9) return true;
                EXPECT_EQ(QKArrayGetSize(array), 4);
                EXPECT_EQ(QKArrayGetElement(array, 0), array);
                return false;
            },
            QKArrayDestroy),
        Sweep(
            "QKDictionaryAddWord", "stops, leaving the word unstored", OnFailure::kFails,
            [] { return QKDictionaryInit(QK_DICT_ALPHABET_LATIN, 0, nullptr); },
            [](_qk_dict*& dict, bool) {
                QKDictionaryAddWord(dict, const_cast<unsigned short*>(kWord));
                // An answer of -1 counts here as the word being stored, so any other value means
                // that adding it stopped short.
                return QKDictionaryFindWord(dict, const_cast<unsigned short*>(kWord)) == -1;
            },
            QKDictionaryFree),
        Sweep(
            "QKDictionaryLoad", "file of three words", OnFailure::kFails,
            [] {
                // TempDir cannot be copied, so it lives on the heap and the sweep passes the
                // pointer around. Deleting it in the release function removes the directory and
                // the saved file.
                auto* dir = new TempDir;
                DictPtr dict(QKDictionaryInit(QK_DICT_ALPHABET_LATIN, 0, nullptr));
                // The words share a prefix (cat, car) and differ from the first letter (dog), so
                // loading rebuilds both a branch and a separate path. The literals bring their own
                // closing zero.
                for (const char16_t* word : {u"cat", u"car", u"dog"})
                    QKDictionaryAddWord(
                        dict.get(), reinterpret_cast<unsigned short*>(const_cast<char16_t*>(word)));
                QKDictionarySave(dict.get(), (*dir / "d").c_str());
                return dir;
            },
            [](TempDir*& dir, bool) {
                // The file was written beforehand and is only read here, so each step loads the
                // same bytes.
                _qk_dict* dict = QKDictionaryLoad((*dir / "d").c_str());
                QKDictionaryFree(dict);
                return dict != nullptr;
            },
            [](TempDir*& dir) { delete dir; }),
        Constructor(
            "QKFileOpen", "stream file",
            [] {
                // The path and mode are arrays because the parameters are not const. The null
                // device needs no set-up and can be opened for reading at once.
                char path[] = "/dev/null", mode[] = "rb";
                return QKFileOpen(path, mode, 0);
            },
            QKFileDestroy),
        Sweep(
            "QKFileCreate", "memory file without its buffer", OnFailure::kDegrades,
            [] { return 0; },
            [](int&, bool) {
                FilePtr file(QKFileCreate(QK_FILE_MEMORY, 0));
                if (!file) return false;
                // A file record without its buffer is accepted as a reduced result. Only the full
                // 2048 bytes count as complete.
                return file->buffer_size == 2048;
            },
            [](int&) {}),
        Sweep(
            "QKFileWrite", "memory file keeps its contents", OnFailure::kFails,
            [] {
                _qk_file* file = QKFileCreate(QK_FILE_MEMORY, 0);
                char text[] = "kept";
                // Writes the four letters without the closing zero, which is why the length
                // checked after a failed write is 4.
                QKFileWrite(file, text);
                return file;
            },
            [](_qk_file*& file, bool) {
                // 3000 bytes on top of the four do not fit into the 2048 of a new memory file, so
                // the write has to enlarge the buffer and meets the failing allocation.
                std::vector<unsigned char> bytes(3000, 'x');
                if (QKFileWrite(file, bytes.data(), 3000)) return true;
                // A write that cannot grow the file must not store a part of the new bytes either,
                // so the length and the contents are both compared with the state before.
                EXPECT_EQ(file->data_length, 4);
                EXPECT_EQ(std::string(reinterpret_cast<char*>(file->data), 4), "kept");
                return false;
            },
            QKFileDestroy),
    };
    for (unsigned char id : {1, 101, 102, 9})
        rows.push_back(Constructor(
            "QKDictionaryInit", "alphabet " + std::to_string(id),
            [id] { return QKDictionaryInit(id, 3, letters); },
            [](_qk_dict* dict) { QKDictionaryFree(dict); }));
    return rows;
}

// Only the addresses are used, as elements for the lists and trees. The values are not read.
int g_items[16];

int ByAddress(void* a, void* b) {
    // Gives 1 when a must come after b and 0 otherwise, equal elements included. The pointers all
    // lie in one array, so comparing them is well defined.
    return a > b ? 1 : 0;
}

// The elements of a list in order, for comparing results.
std::vector<void*> Elements(_qk_list* list) {
    // Keeps duplicates and their order, so equality of two results means an equal sequence of
    // elements.
    std::vector<void*> out;
    for (_qk_list_node* n = QKListGetFirstNode(list); n; n = QKListNodeGetNextNode(n))
        out.push_back(QKListNodeGetElement(n));
    return out;
}

// The rectangles of a bag's list in order.
std::vector<unsigned short> Rects(_qk_list* list) {
    std::vector<unsigned short> out;
    for (_qk_list_node* n = QKListGetFirstNode(list); n; n = QKListNodeGetNextNode(n)) {
        auto* r = static_cast<_qk_rect*>(QKListNodeGetElement(n));
        // Four numbers for each rectangle, so results can be compared with plain vector equality.
        out.insert(out.end(), {r->left, r->top, r->right, r->bottom});
    }
    return out;
}

std::vector<ApiCase> CollectionRows() {
    return {
        Constructor(
            "QKListInit", "empty list", [] { return QKListInit(); }, QKListDestroy),
        Constructor(
            "QKSetInit", "set", [] { return QKSetInit(9); }, QKSetDestroy),
        Constructor(
            "QKStackInit", "stack", [] { return QKStackInit(9); }, QKStackDestroy),
        Constructor(
            "QKQueueInit", "queue", [] { return QKQueueInit(9); }, QKQueueDestroy),
        Constructor(
            "QKTreeInit", "empty tree", [] { return QKTreeInit(); }, QKTreeDestroy),
        Constructor(
            "QKTreeNodeNew", "unlinked node", [] { return QKTreeNodeNew(&g_items[0]); },
            [](_qk_tree_node* node) { QKMemFree(node); }),
        Constructor(
            "QKBagCreate", "empty bag", [] { return QKBagCreate(); }, QKBagFree),
        Sweep(
            "QKListInsertElement", "leaves the list unchanged", OnFailure::kFails,
            [] {
                _qk_list* list = QKListInit();
                // The list holds items 0, 2, 4, 6 and 8. The swept insertion of item 5 then falls
                // between 4 and 6, where a half-made link would damage the chain on both sides.
                for (int i = 0; i < 5; ++i)
                    QKListInsertElement(list, &g_items[2 * i], ByAddress);
                return list;
            },
            [](_qk_list*& list, bool) {
                const std::vector<void*> before = Elements(list);
                if (QKListInsertElement(list, &g_items[5], ByAddress)) return true;
                EXPECT_EQ(Elements(list), before);
                return false;
            },
            QKListDestroy),
        Sweep(
            "QKListSort", "sorts in place without its scratch arrays", OnFailure::kHolds,
            [] {
                // Long enough for the merge of sorted runs, which takes scratch arrays.
                _qk_list* list = QKListInit();
                // Stepping by 7 visits the items as 0, 7, 14, 5, 12 and so on, all sixteen before
                // repeating. 200 entries thus hold 12 or 13 copies of each, in an order far from
                // sorted.
                for (int i = 0; i < 200; ++i)
                    QKListInsertElement(list, &g_items[(i * 7) % 16], nullptr);
                return list;
            },
            [](_qk_list*& list, bool) {
                QKListSort(list, ByAddress);
                std::vector<void*> sorted = Elements(list);
                // The size is checked along with the order, since a sort that lost elements could
                // still leave the rest in order.
                return std::is_sorted(sorted.begin(), sorted.end()) && sorted.size() == 200;
            },
            QKListDestroy),
        Sweep(
            "QKTreeInsertNode", "root of an empty tree", OnFailure::kFails,
            [] { return QKTreeInit(); },
            [](_qk_tree*& tree, bool) {
                if (QKTreeInsertNode(tree, &g_items[0])) return true;
                // A failed insertion must leave the tree empty in both respects, the root pointer
                // and the node count.
                EXPECT_EQ(QKTreeGetRoot(tree), nullptr);
                EXPECT_EQ(QKTreeGetNodeNumber(tree), 0);
                return false;
            },
            QKTreeDestroy),
        Sweep(
            "QKTreeNodeInsertChild", "leaves the tree unchanged", OnFailure::kFails,
            [] {
                _qk_tree* tree = QKTreeInit();
                QKTreeInsertNode(tree, &g_items[0]);
                return tree;
            },
            [](_qk_tree*& tree, bool) {
                if (QKTreeNodeInsertChild(QKTreeGetRoot(tree), &g_items[1], ByAddress)) return true;
                // The count and the child link are checked separately, because either one could
                // have been updated before the allocation failed.
                EXPECT_EQ(QKTreeGetNodeNumber(tree), 1);
                EXPECT_EQ(QKTreeNodeGetFirstChild(QKTreeGetRoot(tree)), nullptr);
                return false;
            },
            QKTreeDestroy),
        Sweep(
            "QKTreeTraverse", "post-order array", OnFailure::kFails,
            [] {
                _qk_tree* tree = QKTreeInit();
                _qk_tree_node* root = QKTreeInsertNode(tree, &g_items[0]);
                // Odd items go under the root and even ones under the root's first child, which
                // exists from i = 1 on. This gives six nodes on three levels for the traversal to
                // collect.
                for (int i = 1; i < 6; ++i)
                    QKTreeNodeInsertChild(i % 2 ? root : QKTreeNodeGetFirstChild(root), &g_items[i],
                                          nullptr);
                return tree;
            },
            [](_qk_tree*& tree, bool) {
                _qk_array* array = QKTreeTraverse(tree, 0);
                QKArrayDestroy(array);
                return array != nullptr;
            },
            QKTreeDestroy),
        Sweep(
            "QKBagGet", "each list whole or null", OnFailure::kDegrades,
            [] {
                ImagePtr image = Page(60, 30, 0.5, 13);
                _qk_bag* reference = QKBagCreate();
                // Run once with allocations working, and its rectangles are copied out as numbers
                // so that the reference bag can be freed before the sweep.
                QKBagGet(reference, image.get(), nullptr);
                auto expected = std::make_pair(Rects(reference->h_list), Rects(reference->v_list));
                QKBagFree(reference);
                return std::make_tuple(image.release(), QKBagCreate(), expected);
            },
            [](std::tuple<_qk_image*, _qk_bag*,
                          std::pair<std::vector<unsigned short>, std::vector<unsigned short>>>& in,
               bool) {
                auto& [image, bag, expected] = in;
                QKBagGet(bag, image, nullptr);
                // The two lists are judged separately: one may be null while the other is
                // complete, but a list that is there must hold all its rectangles. The step counts
                // as complete only with both.
                if (bag->h_list) {
                    EXPECT_EQ(Rects(bag->h_list), expected.first);
                }
                if (bag->v_list) {
                    EXPECT_EQ(Rects(bag->v_list), expected.second);
                }
                return bag->h_list && bag->v_list;
            },
            [](std::tuple<_qk_image*, _qk_bag*,
                          std::pair<std::vector<unsigned short>, std::vector<unsigned short>>>&
                   in) {
                QKImageFree(std::get<0>(in));
                QKBagFree(std::get<1>(in));
            }),
    };
}

// A fresh extraction of a random page for the measures to build regions on.
_qk_cc_line* Extracted(unsigned seed, double density = 0.3) {
    // The image is freed on return, so the measures have just the components' own run data to
    // build regions from.
    ImagePtr image = Page(70, 40, density, seed);
    return QKCCLineGet(image.get());
}

// The pairs (start, end) of an array of runs, for comparing cut results.
std::vector<unsigned short> Runs(_qk_array* array) {
    // The elements are read as runs, two numbers each, which makes the cut arrays comparable after
    // they are destroyed.
    std::vector<unsigned short> out;
    for (int i = 0; i < QKArrayGetElementNumber(array); ++i) {
        auto* run = static_cast<_qk_run*>(QKArrayGetElement(array, i));
        out.insert(out.end(), {run->start, run->end});
    }
    return out;
}

std::vector<ApiCase> MeasureRows() {
    return {
        Sweep(
            "QKCCRunRegionGet", "keeps the run chain when the regions cannot be built",
            OnFailure::kFails, [] { return Extracted(14); },
            [](_qk_cc_line*& list, bool failing) {
                _qk_cc* cc = list->head;
                // The chain may be dropped only once the regions are in place. When building
                // fails, the component must still have its chain, otherwise it would have lost its
                // pixels.
                if (QKCCRunRegionGet(cc, QK_CC_COLUMN_REGION)) return true;
                if (failing) {
                    EXPECT_EQ(cc->row_region, nullptr);
                    EXPECT_NE(cc->first_run, nullptr);
                }
                return false;
            },
            QKCCLineFree),
        Sweep(
            "QKCCDistance", "answers as for a component without pixels", OnFailure::kDegrades,
            [] { return Extracted(15, 0.5); },
            [](_qk_cc_line*& list, bool) {
                QKCCDistance(list->head, list->tail, QK_CC_DISTANCE_VERTICAL);
                // The distance itself is ignored, since a component without regions still gets an
                // answer. Whether both regions were built tells a full measurement from a reduced
                // one.
                return list->head->row_region && list->tail->row_region;
            },
            QKCCLineFree),
        Sweep(
            "QKCCLineStrokeWidth", "gives 0 without its histogram", OnFailure::kFails,
            [] {
                _qk_cc_line* list = Extracted(16);
                // The row regions are built beforehand, outside the swept call, so a result of 0
                // comes from the histogram and not from missing regions.
                for (_qk_cc* cc = list->head; cc; cc = cc->next)
                    QKCCRunRegionGet(cc, QK_CC_ROW_REGION);
                return list;
            },
            [](_qk_cc_line*& list, bool) { return QKCCLineStrokeWidth(list, 3) != 0; },
            QKCCLineFree),
        Sweep(
            "QKImageFindHole", "holes of a page", OnFailure::kDegrades,
            [] {
                ImagePtr image = Page(60, 40, 0.5, 17);
                _qk_rect rect{0, 0, 60, 40};
                // The reference uses the same image and rectangle as the swept calls. The list
                // must exist here, as Layout reads it unchecked.
                CCLinePtr holes(QKImageFindHole(image.get(), &rect, 0));
                return std::make_pair(image.release(), Layout(holes.get()));
            },
            [](std::pair<_qk_image*, std::vector<unsigned short>>& in, bool) {
                _qk_rect rect{0, 0, 60, 40};
                CCLinePtr holes(QKImageFindHole(in.first, &rect, 0));
                if (!holes) return false;
                EXPECT_EQ(Layout(holes.get()), in.second);
                return true;
            },
            [](std::pair<_qk_image*, std::vector<unsigned short>>& in) { QKImageFree(in.first); }),
        Sweep(
            "QKCCFindHole", "holes of a component", OnFailure::kDegrades,
            [] {
                // The higher density joins more pixels, which makes it likelier that the first
                // component is large enough to enclose holes.
                _qk_cc_line* list = Extracted(18, 0.6);
                CCLinePtr holes(QKCCFindHole(list->head));
                return std::make_pair(list, Layout(holes.get()));
            },
            [](std::pair<_qk_cc_line*, std::vector<unsigned short>>& in, bool) {
                CCLinePtr holes(QKCCFindHole(in.first->head));
                if (!holes) return false;
                EXPECT_EQ(Layout(holes.get()), in.second);
                return true;
            },
            [](std::pair<_qk_cc_line*, std::vector<unsigned short>>& in) {
                QKCCLineFree(in.first);
            }),
        Sweep(
            "QKCCLineSelectHorizontalLine", "deep copies of the rules", OnFailure::kDegrades,
            [] {
                ImagePtr image(QKImageGenerateEmpty(80, 40, QK_PIXEL_BINARY, 0, 0));
                // Four bars of 68 x 2 pixels with tops at 5, 13, 21 and 29. Six clear rows between
                // them keep them four separate components, each long and flat enough to count as a
                // rule.
                for (int i = 0; i < 4; ++i)
                    QKImageRectSet(image.get(),
                                   _qk_rect{2, static_cast<unsigned short>(5 + 8 * i), 70,
                                            static_cast<unsigned short>(7 + 8 * i)},
                                   1);
                return QKCCLineGet(image.get());
            },
            [](_qk_cc_line*& list, bool) {
                // The selected list and the source are both freed, so the components in it have to
                // be copies. Any list that comes back must hold all four rules.
                CCLinePtr rules(QKCCLineSelectHorizontalLine(list));
                if (!rules) return false;
                EXPECT_EQ(rules->cc_count, 4);
                return true;
            },
            QKCCLineFree),
        Sweep(
            "QKCCLineProjection", "adds nothing for a component whose regions cannot be built",
            OnFailure::kDegrades, [] { return Extracted(19); },
            [](_qk_cc_line*& list, bool) {
                // One counter for each row that the list covers, starting at zero, because the
                // projection adds to what is there.
                std::vector<unsigned short> values(list->rect.bottom - list->rect.top);
                QKCCLineProjection(list, QK_PROJ_ROWS | QK_PROJ_PIXELS, values.data());
                // A single component without its region means that its pixels are missing from the
                // sums, so the step counts as reduced.
                for (_qk_cc* cc = list->head; cc; cc = cc->next)
                    if (!cc->row_region) return false;
                return true;
            },
            QKCCLineFree),
        Sweep(
            "QKImageFindCutPoint", "gives 0 without its profile", OnFailure::kFails,
            [] { return Page(60, 40, 0.2, 20).release(); },
            [](_qk_image*& image, bool) {
                _qk_rect rect{3, 2, 57, 39};
                // Room for 28 runs of two numbers each. The rectangle is 57 - 3 = 54 columns wide,
                // and runs with a gap between them number at most 27 in that width.
                std::vector<unsigned short> runs(2 * 28);
                return QKImageFindCutPoint(image, &rect, QK_PROJ_COLUMNS, runs.data(), 1, 3, 0) !=
                       0;
            },
            QKImageFree),
        Sweep(
            "QKCCLineGetProjectionCuts", "stores null for the cuts it cannot make",
            OnFailure::kDegrades,
            [] {
                // The reference cuts come from a separate extraction with the same seed. The swept
                // call gets a fresh list, so nothing that the reference call stored in its
                // components can spare it an allocation.
                _qk_cc_line* reference = Extracted(21);
                _qk_array* rows = nullptr;
                _qk_array* columns = nullptr;
                QKCCLineGetProjectionCuts(reference, QK_PROJ_COUNT, &rows, &columns);
                auto expected = std::make_pair(Runs(rows), Runs(columns));
                QKArrayDestroy(rows);
                QKArrayDestroy(columns);
                QKCCLineFree(reference);
                return std::make_pair(Extracted(21), expected);
            },
            [](std::pair<_qk_cc_line*,
                         std::pair<std::vector<unsigned short>, std::vector<unsigned short>>>& in,
               bool) {
                // Both pointers start out non-null on purpose. The function has to overwrite them,
                // with null where it fails, and a result left unset would be taken for an array
                // below and show up.
                _qk_array* rows = reinterpret_cast<_qk_array*>(&rows);
                _qk_array* columns = rows;
                QKCCLineGetProjectionCuts(in.first, QK_PROJ_COUNT, &rows, &columns);
                // Noted before the arrays are destroyed. One of the two may be null, and the other
                // is then still compared in full.
                const bool whole = rows && columns;
                if (rows) {
                    EXPECT_EQ(Runs(rows), in.second.first);
                }
                if (columns) {
                    EXPECT_EQ(Runs(columns), in.second.second);
                }
                QKArrayDestroy(rows);
                QKArrayDestroy(columns);
                return whole;
            },
            [](std::pair<_qk_cc_line*,
                         std::pair<std::vector<unsigned short>, std::vector<unsigned short>>>& in) {
                QKCCLineFree(in.first);
            }),
    };
}

// Each table becomes a suite of its own, so one area can be selected by name, and ApiCaseName
// supplies the names of the rows.
INSTANTIATE_TEST_SUITE_P(GeometryAndImages, ApiAllocationFailure,
                         testing::ValuesIn(GeometryAndImageRows()), ApiCaseName);
INSTANTIATE_TEST_SUITE_P(Runs, ApiAllocationFailure, testing::ValuesIn(RunRows()), ApiCaseName);
INSTANTIATE_TEST_SUITE_P(Components, ApiAllocationFailure, testing::ValuesIn(ComponentRows()),
                         ApiCaseName);
INSTANTIATE_TEST_SUITE_P(MeasuresAndProjections, ApiAllocationFailure,
                         testing::ValuesIn(MeasureRows()), ApiCaseName);
INSTANTIATE_TEST_SUITE_P(Peaks, ApiAllocationFailure, testing::ValuesIn(PeakRows()), ApiCaseName);
INSTANTIATE_TEST_SUITE_P(Collections, ApiAllocationFailure, testing::ValuesIn(CollectionRows()),
                         ApiCaseName);
INSTANTIATE_TEST_SUITE_P(ContainersDictionaryFile, ApiAllocationFailure,
                         testing::ValuesIn(ContainerRows()), ApiCaseName);

}  // namespace
