// The run lengths that the stroke width counts, taken straight from the components'
// chains when their regions are not built: the same histogram, length by length, as
// over the regions that drawing each component and encoding it gives, for components
// narrow and wide, dense and sparse, chains no extraction makes, lists where some
// components have their regions and the corpus pages; and the components left as they
// were.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "cc/cc_internal.h"
#include "cc_measures_reference.h"
#include "corpus.h"
#include "helpers/alloc_failure.h"
#include "helpers/cc_lists.h"
#include "random_image.h"

namespace {

using cc_measures_reference::ProcedureShapes;
using cc_measures_reference::Shape;

using Histogram = std::vector<std::uint32_t>;

// The lengths of the runs of the procedure's regions of every component, up to
// `longest`.
Histogram ReferenceHistogram(const std::vector<Shape>& shapes, unsigned char flags,
                             unsigned int longest) {
    Histogram counts(longest + 1, 0);
    for (const Shape& shape : shapes)
        for (const _qk_run_region* region :
             {flags & QK_CC_STROKE_ROWS ? shape.rows.get() : nullptr,
              flags & QK_CC_STROKE_COLUMNS ? shape.columns.get() : nullptr})
            for (int i = 0; region && i < region->line_count; ++i)
                for (int k = 0; k < region->lines[i].run_count; ++k) {
                    const int length =
                        region->lines[i].runs[k].end - region->lines[i].runs[k].start;
                    if (length >= 0 && static_cast<unsigned>(length) <= longest) ++counts[length];
                }
    return counts;
}

Histogram LibraryHistogram(const _qk_cc_line* list, unsigned char flags, unsigned int longest) {
    Histogram counts(longest + 1, 0);
    EXPECT_TRUE(cc_line_count_run_lengths(list, flags, counts.data(), longest));
    return counts;
}

// What a component holds: its chain and whether it has regions.
std::string Form(const _qk_cc_line* list) {
    std::string text;
    for (const _qk_cc* cc = list->head; cc; cc = cc->next) {
        text += cc->row_region ? "R" : "-";
        text += cc->column_region ? "C" : "-";
        for (const _qk_cc_run* run = cc->first_run; run; run = run->next)
            text += " " + std::to_string(run->row) + ":" + std::to_string(run->start) + "-" +
                    std::to_string(run->end);
        text += ";";
    }
    return text;
}

// Compares the histograms for rows, columns and both, with `longest` the list's own
// bound and a smaller one that leaves long runs out, and checks that the count leaves
// every component as it was.
void ExpectReferenceHistograms(_qk_cc_line* list, const std::string& what) {
    const std::vector<Shape> shapes = ProcedureShapes(list);
    const std::string form = Form(list);
    const unsigned int longest = std::max(list->max_height, list->max_width);
    for (unsigned int bound : {longest, longest / 3})
        for (unsigned char flags :
             {QK_CC_STROKE_ROWS, QK_CC_STROKE_COLUMNS, QK_CC_STROKE_ROWS | QK_CC_STROKE_COLUMNS}) {
            SCOPED_TRACE(what + ", flags " + std::to_string(flags) + ", longest " +
                         std::to_string(bound));
            ASSERT_EQ(LibraryHistogram(list, flags, bound),
                      ReferenceHistogram(shapes, flags, bound));
        }
    EXPECT_EQ(Form(list), form) << what;
}

// Components of every shape the sweeps tell apart: glyph-sized ones (a row in one word
// of pixels), wider ones (a few words), long bars and frames wider than that, and
// sparse diagonals whose boxes are far larger than their pixels.
ImagePtr ShapesImage(std::mt19937& rng, int width, int height, double noise) {
    ImagePtr image = RandomBinaryImage(rng, width, height, noise);
    std::uniform_int_distribution<int> any_x(0, width - 1), any_y(0, height - 1);
    auto set = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < width && y < height) QKImagePixelSet(image.get(), x, y, 1);
    };
    for (int n = 0; n < 12; ++n) {
        const int x = any_x(rng), y = any_y(rng);
        const int length = std::uniform_int_distribution<int>(20, width)(rng);
        const int thickness = std::uniform_int_distribution<int>(1, 4)(rng);
        for (int k = 0; k < length; ++k)
            for (int t = 0; t < thickness; ++t) {
                switch (n % 4) {
                    case 0:  // a bar across
                        set(x + k, y + t);
                        break;
                    case 1:  // a stroke down
                        set(x + t, y + k / 2);
                        break;
                    case 2:  // a diagonal
                        set(x + k, y + k + t);
                        break;
                    default:  // a ring
                        set(x + k % 90, y + (k / 90) * 40 + t);
                        set(x + (k / 40) * 90 + t, y + k % 40);
                }
            }
    }
    return image;
}

CCLinePtr Extract(_qk_image* image, bool four_connected) {
    OptionPtr option(QKGetCCOptionCreate(
        image, nullptr, QK_GETCC_BLACK | (four_connected ? QK_GETCC_FOUR_CONNECTED : 0), 1, 1));
    return CCLinePtr(QKCCLineGet(option.get()));
}

TEST(CCStrokeWidthRuns, ChainsGiveTheRunsOfTheirRegions) {
    std::mt19937 rng(2024);
    struct Size {
        int width, height;
    };
    for (Size size : {Size{90, 70}, Size{300, 160}, Size{1200, 300}})
        for (double noise : {0.01, 0.08, 0.3})
            for (bool four : {false, true}) {
                ImagePtr image = ShapesImage(rng, size.width, size.height, noise);
                CCLinePtr list = Extract(image.get(), four);
                ASSERT_NE(list, nullptr);
                ExpectReferenceHistograms(
                    list.get(), std::to_string(size.width) + " x " + std::to_string(size.height) +
                                    ", noise " + std::to_string(noise) + (four ? ", 4" : ", 8"));
            }
}

TEST(CCStrokeWidthRuns, ComponentsWithRegionsAreCountedOverThem) {
    // Every other component has its regions built (and its chain released), the others
    // keep their chains: the histogram is the same as with every region built.
    std::mt19937 rng(31);
    ImagePtr image = ShapesImage(rng, 400, 200, 0.05);
    CCLinePtr list = Extract(image.get(), false);
    ASSERT_NE(list, nullptr);
    const unsigned int longest = std::max(list->max_height, list->max_width);
    int k = 0;
    for (_qk_cc* cc = list->head; cc; cc = cc->next)
        if (k++ % 2) QKCCRunRegionGet(cc, QK_CC_ROW_REGION);
    ExpectReferenceHistograms(list.get(), "half built");
    const Histogram mixed = LibraryHistogram(list.get(), 3, longest);
    for (_qk_cc* cc = list->head; cc; cc = cc->next)
        QKCCRunRegionGet(cc, QK_CC_ROW_REGION);
    EXPECT_EQ(LibraryHistogram(list.get(), 3, longest), mixed);
}

TEST(CCStrokeWidthRuns, ChainsNoExtractionMakesAreCountedOverTheirRegions) {
    // Unordered, overlapping, touching and empty runs, runs beyond the rectangle, rows
    // left out, an inverted rectangle; regular chains that break only at their last
    // node; and regular ones of every width class.
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> any(0, 700);
    std::vector<_qk_cc*> ccs;
    for (int trial = 0; trial < 240; ++trial) {
        const int span = trial % 3 == 0 ? 60 : trial % 3 == 1 ? 300 : 700;
        std::uniform_int_distribution<int> pos(0, span);
        int left = pos(rng), right = pos(rng), top = pos(rng) / 4, bottom = pos(rng) / 4;
        if (trial % 17 != 0) {  // now and then a rectangle that cannot be encoded
            if (left > right) std::swap(left, right);
            if (top > bottom) std::swap(top, bottom);
        }
        _qk_cc* cc = MakeCC(left, top, right, bottom);
        const int kind = trial % 6;
        if (kind == 0) {  // anything
            for (int k = std::uniform_int_distribution<int>(0, 40)(rng); k > 0; --k) {
                const int start = pos(rng);
                AppendRun(cc, start, start + std::uniform_int_distribution<int>(-2, 40)(rng),
                          pos(rng) / 4);
            }
        } else if (right > left + 1 && bottom > top) {
            // Regular, rows ascending with gaps now and then; kind 3 breaks at the end,
            // kind 4 has runs that touch in some rows, kind 5 a row given twice.
            for (int row = top; row < bottom; row += 1 + (row % 7 == 6)) {
                int x = left + std::uniform_int_distribution<int>(0, 2)(rng);
                while (x < right) {
                    const int end =
                        std::min(right, x + std::uniform_int_distribution<int>(1, 30)(rng));
                    AppendRun(cc, x, end, row);
                    const bool touch = kind == 4 && row % 5 == 2;
                    x = end + (touch ? 0 : std::uniform_int_distribution<int>(1, 20)(rng));
                }
                if (kind == 5 && row == (top + bottom) / 2) AppendRun(cc, left, left + 1, row - 1);
            }
            if (kind == 3) AppendRun(cc, left, right, top);
        }
        ccs.push_back(cc);
    }
    CCLinePtr list(LinkList(ccs));
    list->max_width = list->max_height = 700;
    ExpectReferenceHistograms(list.get(), "hand-made chains");
}

TEST(CCStrokeWidthRuns, CorpusPagesGiveTheRunsOfTheirBuiltRegions) {
    QK_SKIP_WITHOUT_CORPUS();
    for (const CorpusPage& page : CorpusPages()) {
        ImagePtr image(CorpusImage(page.file));
        ASSERT_NE(image, nullptr);
        for (bool four : {false, true}) {
            if (four && page.file != "twocol-300dpi.pbm") continue;
            SCOPED_TRACE(page.file + (four ? ", 4-connected" : ", 8-connected"));
            CCLinePtr list = Extract(image.get(), four);
            ASSERT_NE(list, nullptr);
            const unsigned int longest = std::max(list->max_height, list->max_width);
            Histogram chains[4], regions[4];
            unsigned short widths[4];
            for (unsigned char flags : {1, 2, 3}) {
                chains[flags] = LibraryHistogram(list.get(), flags, longest);
                widths[flags] = QKCCLineStrokeWidth(list.get(), flags);
            }
            for (const _qk_cc* cc = list->head; cc; cc = cc->next)
                ASSERT_TRUE(cc->first_run && !cc->row_region && !cc->column_region);
            for (_qk_cc* cc = list->head; cc; cc = cc->next)
                ASSERT_NE(QKCCRunRegionGet(cc, QK_CC_ROW_REGION), nullptr);
            for (unsigned char flags : {1, 2, 3}) {
                regions[flags] = LibraryHistogram(list.get(), flags, longest);
                EXPECT_EQ(chains[flags], regions[flags]) << "flags " << int(flags);
                EXPECT_EQ(QKCCLineStrokeWidth(list.get(), flags), widths[flags])
                    << "flags " << int(flags);
            }
        }
    }
}

TEST(CCStrokeWidthRuns, RunningOutOfMemoryLeavesTheComponentsAsTheyWere) {
    // Chains counted directly and chains that need their regions made for the count:
    // whatever allocation fails, no block is left behind and no component changes.
    std::mt19937 rng(9);
    ImagePtr image = ShapesImage(rng, 200, 90, 0.05);
    CCLinePtr list = Extract(image.get(), false);
    ASSERT_NE(list, nullptr);
    // An unordered chain among them.
    AppendRun(list->head, list->head->rect.left, list->head->rect.left + 1, list->head->rect.top);
    const std::string form = Form(list.get());
    const unsigned int longest = std::max(list->max_height, list->max_width);
    const Histogram want = LibraryHistogram(list.get(), 3, longest);
    ExpectFailureAtEveryAllocation([&] {
        Histogram counts(longest + 1, 0);
        const bool counted = cc_line_count_run_lengths(list.get(), 3, counts.data(), longest);
        EXPECT_EQ(Form(list.get()), form);
        return counted && counts == want;
    });
}

}  // namespace
