// Compact rectangles, the cut runs of image rectangles and the projection cuts of
// component lists: against the profiles and the run finder read step by step, on
// generated pages of known lines and characters, on the corpus, and when memory runs
// out.

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "cc/cc_internal.h"
#include "cc_measures_reference.h"
#include "corpus.h"
#include "helpers/alloc_failure.h"
#include "helpers/cc_lists.h"
#include "helpers/picture.h"
#include "runs_reference.h"

namespace {

using ArrayRuns = std::vector<std::pair<int, int>>;

// Turns positions counted from the start of a profile into image or page coordinates: a run 5 to
// 15 in a profile that starts at 10 becomes 15 to 25. The list is taken by value, so the caller's
// copy stays as it was.
RunList Shifted(RunList runs, int offset) {
    for (auto& run : runs)
        run = {run.first + offset, run.second + offset};
    return runs;
}

// ---------------------------------------------------------------------------
// Compact rectangles

// The narrowing as stated: the runs of columns holding a set pixel, then the runs of
// rows holding one within the narrowed columns.
_qk_rect RefCompact(_qk_image* image, _qk_rect rect, int flags) {
    // Columns go first, so the row profile below is taken over the narrowed rectangle. Runs are
    // half-open, which makes the end of the last run the new right edge directly.
    if (flags & QK_PROJ_COLUMNS) {
        const RunList runs = RefRunsGet(RefColumnProfile(image, rect), true, 0, 0);
        // No run means no set pixel in the rectangle, which then keeps its edges instead of
        // collapsing to nothing.
        if (!runs.empty()) {
            // The right edge must be set before the left, because both runs count from the old
            // left edge. With left 10 and a pixel in column 71 the run is 61 to 62, giving right
            // 72 and left 71; in the other order right would become 71 + 62 = 133.
            rect.right = static_cast<unsigned short>(rect.left + runs.back().second);
            rect.left = static_cast<unsigned short>(rect.left + runs.front().first);
        }
    }
    if (flags & QK_PROJ_ROWS) {
        const RunList runs = RefRunsGet(RefRowProfile(image, rect), true, 0, 0);
        if (!runs.empty()) {
            // Bottom before top, for the same reason as right before left.
            rect.bottom = static_cast<unsigned short>(rect.top + runs.back().second);
            rect.top = static_cast<unsigned short>(rect.top + runs.front().first);
        }
    }
    return rect;
}

TEST(ImageGetCompactRect, RandomImagesNarrowAsTheProfilesSay) {
    std::mt19937 rng(81);
    // At 0.0005 the image holds only about 13 set pixels, so many rectangles are empty or hold a
    // single pixel.
    for (double density : {0.0005, 0.01, 0.3}) {
        ImagePtr image = RandomBinaryImage(rng, 300, 90, density, Padding::kSet);
        for (int trial = 0; trial < 60; ++trial) {
            // The first trial takes the whole image, so that its outer edges are covered at each
            // density.
            const _qk_rect r = trial == 0 ? Rect(0, 0, 300, 90) : RandomRect(300, 90, rng);
            // Flags of 0 ask for no narrowing, and the rectangle must come back as it was.
            for (int flags : {0, 1, 2, 3, 0x400}) {
                // The call narrows in place, so it gets a copy and r stays available for the
                // reference and the message.
                _qk_rect got = r;
                QKImageGetCompactRect(image.get(), &got, flags);
                ASSERT_EQ(RectText(got), RectText(RefCompact(image.get(), r, flags)))
                    << "density " << density << " rect " << RectText(r) << " flags " << flags;
            }
        }
    }
}

TEST(ImageGetCompactRect, OnePixelAndNone) {
    ImagePtr image(QKImageGenerateEmpty(100, 40, QK_PIXEL_BINARY, 0, 0));
    _qk_rect rect = Rect(10, 5, 90, 35);
    QKImageGetCompactRect(image.get(), &rect, 3);
    EXPECT_EQ(RectText(rect), "10,5,90,35");  // no set pixel: unchanged
    // One pixel at column 71, row 22: each direction must shrink to a width of one, 71 to 72 and
    // 22 to 23.
    QKImagePixelSet(image.get(), 71, 22, 1);
    QKImageGetCompactRect(image.get(), &rect, QK_PROJ_COLUMNS);
    EXPECT_EQ(RectText(rect), "71,5,72,35");
    // The rectangle is restored before each call, since the previous one has already narrowed it.
    rect = Rect(10, 5, 90, 35);
    QKImageGetCompactRect(image.get(), &rect, QK_PROJ_ROWS);
    EXPECT_EQ(RectText(rect), "10,22,90,23");
    rect = Rect(10, 5, 90, 35);
    QKImageGetCompactRect(image.get(), &rect, QK_PROJ_ROWS | QK_PROJ_COLUMNS);
    EXPECT_EQ(RectText(rect), "71,22,72,23");
    // Rectangles not inside the image, and nulls, change nothing.
    rect = Rect(10, 5, 101, 35);
    QKImageGetCompactRect(image.get(), &rect, 3);
    EXPECT_EQ(RectText(rect), "10,5,101,35");
    // A null image must leave the rectangle alone, and a null rectangle must simply be tolerated.
    QKImageGetCompactRect(nullptr, &rect, 3);
    QKImageGetCompactRect(image.get(), nullptr, 3);
    EXPECT_EQ(RectText(rect), "10,5,101,35");
}

// ---------------------------------------------------------------------------
// Cut runs of images

TEST(ImageFindCutPoint, RunsOfTheProfilesInImageCoordinates) {
    std::mt19937 rng(82);
    std::uniform_int_distribution<int> small(0, 4);
    for (double density : {0.02, 0.2, 0.6}) {
        ImagePtr image = RandomBinaryImage(rng, 140, 120, density, Padding::kRandom);
        for (int trial = 0; trial < 80; ++trial) {
            _qk_rect r = RandomRect(140, 120, rng);
            // Even trials look for runs that do not exceed the threshold, odd trials for runs
            // above it.
            const unsigned char above = trial % 2;
            // The threshold grows with the density so that it stays near the profile heights:
            // always 0 at density 0.02, up to about 24 at 0.6.
            const unsigned short threshold = static_cast<unsigned short>(small(rng) * density * 10);
            const unsigned short min_gap = static_cast<unsigned short>(small(rng));
            for (int flags : {QK_PROJ_ROWS, QK_PROJ_COLUMNS, QK_PROJ_ROWS | QK_PROJ_COLUMNS}) {
                // When both flags are set the row profile wins; the reference encodes that by
                // testing rows first.
                const bool rows = (flags & QK_PROJ_ROWS) != 0;
                // The reference finds runs counted from the rectangle's edge, so they are shifted
                // by its top or left to match the image coordinates the function returns.
                const RunList want = Shifted(RefRunsGet(rows ? RefRowProfile(image.get(), r)
                                                             : RefColumnProfile(image.get(), r),
                                                        above, threshold, min_gap),
                                             rows ? r.top : r.left);
                // A profile of n entries has at most (n + 1) / 2 runs, because two runs need an
                // entry between them: 5 entries allow 3 runs, or 6 numbers. One more slot holds a
                // marker.
                const int n = rows ? r.bottom - r.top : r.right - r.left;
                // The marker 0xBEEF is far above any coordinate in a 140 by 120 image, so a run
                // written there cannot look like it.
                std::vector<unsigned short> runs(2 * ((n + 1) / 2) + 1, 0xBEEF);
                const unsigned short count = QKImageFindCutPoint(
                    image.get(), &r, flags, runs.data(), above, threshold, min_gap);
                EXPECT_EQ(runs.back(), 0xBEEF) << "written past the room for the runs";
                RunList got;
                // Each run takes two slots, its start and then its end.
                for (int k = 0; k < count; ++k)
                    got.emplace_back(runs[2 * k], runs[2 * k + 1]);
                ASSERT_EQ(got, want) << "rect " << RectText(r) << " flags " << flags;
            }
        }
    }
}

TEST(ImageFindCutPoint, EmptyRowsBetweenAndAroundTextRows) {
    // Set rows 10-19 and 30-39 of rows 5-49: the empty stretches, edges included.
    ImagePtr image = Boxes(40, 60, {Rect(3, 10, 30, 20), Rect(5, 30, 8, 40)});
    _qk_rect rect = Rect(0, 5, 40, 50);
    // The rectangle has 45 rows, hence at most 23 runs of two numbers each.
    unsigned short runs[46];
    ASSERT_EQ(QKImageFindCutPoint(image.get(), &rect, QK_PROJ_ROWS, runs, 0, 0, 0), 3);
    // The first and last runs stop at the rectangle's own edges, 5 and 50, not at those of the
    // image.
    EXPECT_EQ(RunList({{runs[0], runs[1]}, {runs[2], runs[3]}, {runs[4], runs[5]}}),
              RunList({{5, 10}, {20, 30}, {40, 50}}));
    ASSERT_EQ(QKImageFindCutPoint(image.get(), &rect, QK_PROJ_ROWS, runs, 1, 0, 0), 2);
    EXPECT_EQ(RunList({{runs[0], runs[1]}, {runs[2], runs[3]}}), RunList({{10, 20}, {30, 40}}));
    // Runs closer than min_gap join.
    ASSERT_EQ(QKImageFindCutPoint(image.get(), &rect, QK_PROJ_ROWS, runs, 1, 0, 11), 1);
    // Rows 20 to 30 are a gap of 10, less than the min_gap of 11, so the two runs become one.
    EXPECT_EQ(RunList({{runs[0], runs[1]}}), RunList({{10, 40}}));
    // Without a profile flag, or with null arguments, nothing.
    EXPECT_EQ(QKImageFindCutPoint(image.get(), &rect, 0, runs, 1, 0, 0), 0);
    EXPECT_EQ(QKImageFindCutPoint(image.get(), nullptr, QK_PROJ_ROWS, runs, 1, 0, 0), 0);
    EXPECT_EQ(QKImageFindCutPoint(nullptr, &rect, QK_PROJ_ROWS, runs, 1, 0, 0), 0);
    EXPECT_EQ(QKImageFindCutPoint(image.get(), &rect, QK_PROJ_ROWS, nullptr, 1, 0, 0), 0);
    // The right edge 41 lies one column beyond the 40 columns of the image, so the rectangle is
    // refused rather than clipped.
    _qk_rect outside = Rect(0, 5, 41, 50);
    EXPECT_EQ(QKImageFindCutPoint(image.get(), &outside, QK_PROJ_COLUMNS, runs, 1, 0, 0), 0);
}

TEST(ImageFindCutPoint, RunningOutOfMemoryGivesNoRuns) {
    ImagePtr image = Boxes(40, 60, {Rect(3, 10, 30, 20), Rect(5, 30, 8, 40)});
    _qk_rect rect = Rect(0, 0, 40, 60);
    // Room for the longer direction: 60 rows give at most 30 runs.
    unsigned short runs[60];
    // Both boxes give runs in either direction when memory suffices, so a count of 0 can be read
    // as failure.
    for (int flags : {QK_PROJ_ROWS, QK_PROJ_COLUMNS})
        ExpectFailureAtEveryAllocation(
            [&] { return QKImageFindCutPoint(image.get(), &rect, flags, runs, 1, 0, 0) > 0; });
}

// ---------------------------------------------------------------------------
// Projection cuts of component lists

// The runs held by a cut array, checking its shape on the way.
ArrayRuns RunsOf(_qk_array* array) {
    // EXPECT checks do not stop the function, so a null array is reported and then returned as an
    // empty list instead of being read.
    ArrayRuns runs;
    EXPECT_NE(array, nullptr);
    if (!array) return runs;
    EXPECT_EQ(QKArrayGetSize(array), QKArrayGetElementNumber(array));
    // The array owns its runs: the out-of-memory test below releases cuts with QKArrayDestroy
    // alone and expects no block to remain.
    EXPECT_NE(array->element_free_function, nullptr);
    for (int i = 0; i < QKArrayGetElementNumber(array); ++i) {
        const _qk_run* run = static_cast<const _qk_run*>(QKArrayGetElement(array, i));
        EXPECT_NE(run, nullptr);
        // A null element is reported above and skipped here, so the comparison in the caller fails
        // without a crash.
        if (run) runs.emplace_back(run->start, run->end);
    }
    return runs;
}

// Owns both arrays of one call, so they are released when the test's scope ends, even after a
// failed ASSERT.
struct Cuts {
    ArrayPtr rows, columns;
};

Cuts CutsOf(_qk_cc_line* list, int flags) {
    // The outputs start as neither null nor a real address, so a null result proves that the
    // function stored it. The function must write both pointers on every path, since the owners
    // built below would otherwise free address 1.
    _qk_array* rows = reinterpret_cast<_qk_array*>(1);
    _qk_array* columns = reinterpret_cast<_qk_array*>(1);
    QKCCLineGetProjectionCuts(list, flags, &rows, &columns);
    return Cuts{ArrayPtr(rows), ArrayPtr(columns)};
}

// The list profile summed from the components, its runs by the run finder, moved to
// page coordinates.
RunList RefCuts(const _qk_cc_line* list, int flags, bool rows) {
    // Start of the profile on the page. Every component box has to lie within list->rect, because
    // p - base indexes the profile without a check.
    const int base = rows ? list->rect.top : list->rect.left;
    const int length =
        rows ? list->rect.bottom - list->rect.top : list->rect.right - list->rect.left;
    // A list whose rectangle has no extent gives an empty profile, and so no runs.
    std::vector<unsigned short> profile(length > 0 ? length : 0, 0);
    // Precedence when several weightings are set: count wins over extent, and extent over pixels.
    // With none set the weight is the box extent, the same as for extent itself.
    const bool count = flags & QK_PROJ_COUNT, extent = flags & QK_PROJ_EXTENT;
    const bool pixels = !count && !extent && (flags & QK_PROJ_PIXELS);
    for (const _qk_cc* cc = list->head; cc; cc = cc->next) {
        const cc_measures_reference::Shape shape = cc_measures_reference::ProcedureShape(cc);
        const int from = rows ? cc->rect.top : cc->rect.left;
        const int to = rows ? cc->rect.bottom : cc->rect.right;
        for (int p = from; p < to; ++p) {
            // For the row profile a box adds its width to each of its rows, for the column profile
            // its height to each of its columns; under count it adds 1.
            int add = count ? 1 : rows ? cc->width : cc->height;
            // Shape lines count from the top or left of the component's own box, hence p - from
            // and not p - base.
            if (pixels) add = (rows ? shape.rows : shape.columns)->lines[p - from].run_length;
            // Sums wrap at 16 bits, as the profile entries are unsigned short.
            profile[p - base] = static_cast<unsigned short>(profile[p - base] + add);
        }
    }
    // Without the empty flag the runs cover entries above 0, with it the entries equal to 0. Boxes
    // at columns 5 to 15 and 30 to 42 give profile runs 0 to 10 and 25 to 37, and adding the base
    // 5 restores the page columns.
    return Shifted(RefRunsGet(profile, !(flags & QK_PROJ_CUT_EMPTY), 0, 0), base);
}

TEST(CCLineGetProjectionCuts, RandomListsUnderEveryWeighting) {
    std::mt19937 rng(83);
    for (double density : {0.01, 0.05, 0.2}) {
        CCLinePtr list = cc_measures_reference::RandomComponents(rng, 160, 100, density);
        ASSERT_NE(list, nullptr);
        // Each weighting is tried for filled and for empty stretches; 0 and extent have to give
        // the same cuts.
        for (int weighting : {0, QK_PROJ_COUNT, QK_PROJ_EXTENT, QK_PROJ_PIXELS})
            for (int empty : {0, QK_PROJ_CUT_EMPTY}) {
                const int flags = weighting | empty;
                SCOPED_TRACE(testing::Message() << "density " << density << " flags " << flags);
                const RunList want_rows = RefCuts(list.get(), flags, true);
                const RunList want_columns = RefCuts(list.get(), flags, false);
                const Cuts cuts = CutsOf(list.get(), flags);
                EXPECT_EQ(RunsOf(cuts.rows.get()), want_rows);
                EXPECT_EQ(RunsOf(cuts.columns.get()), want_columns);
            }
    }
}

TEST(CCLineGetProjectionCuts, TwoComponentsApart) {
    ImagePtr image = Boxes(60, 30, {Rect(5, 3, 15, 20), Rect(30, 8, 42, 25)});
    CCLinePtr list(QKCCLineGet(image.get()));
    Cuts cuts = CutsOf(list.get(), 0);
    EXPECT_EQ(RunsOf(cuts.columns.get()), ArrayRuns({{5, 15}, {30, 42}}));
    // The boxes cover rows 3 to 20 and 8 to 25, which overlap and so form a single run.
    EXPECT_EQ(RunsOf(cuts.rows.get()), ArrayRuns({{3, 25}}));
    cuts = CutsOf(list.get(), QK_PROJ_CUT_EMPTY);
    // The list's own box runs from column 5 to 42, so the space between the boxes is the only
    // empty stretch.
    EXPECT_EQ(RunsOf(cuts.columns.get()), ArrayRuns({{15, 30}}));
    EXPECT_EQ(QKArrayGetSize(cuts.rows.get()), 0);  // no empty row within the list's box
    // A wider rectangle than the boxes: its empty margins are runs too.
    list->rect = Rect(0, 0, 50, 30);
    cuts = CutsOf(list.get(), QK_PROJ_CUT_EMPTY);
    EXPECT_EQ(RunsOf(cuts.columns.get()), ArrayRuns({{0, 5}, {15, 30}, {42, 50}}));
    EXPECT_EQ(RunsOf(cuts.rows.get()), ArrayRuns({{0, 3}, {25, 30}}));
    // Only the arrays asked for are made; the profile bits are not read.
    _qk_array* columns = nullptr;
    QKCCLineGetProjectionCuts(list.get(), QK_PROJ_ROWS, nullptr, &columns);
    // Takes ownership before the check, so the array is released whatever the comparison finds.
    ArrayPtr owned(columns);
    EXPECT_EQ(RunsOf(columns), ArrayRuns({{5, 15}, {30, 42}}));
    // With no array asked for, the call has nothing to store and must not write through the null
    // pointers.
    QKCCLineGetProjectionCuts(list.get(), 0, nullptr, nullptr);
}

TEST(CCLineGetProjectionCuts, EmptyAndNullLists) {
    CCLinePtr empty(QKCCLineNew(nullptr));
    // An empty list has no rows or columns at all, so even a search for empty stretches finds
    // none.
    for (int flags : {0, QK_PROJ_CUT_EMPTY}) {
        const Cuts cuts = CutsOf(empty.get(), flags);
        // A list without components gives arrays of size 0, while a null list gives no arrays;
        // callers can tell the two apart.
        ASSERT_NE(cuts.rows, nullptr);
        ASSERT_NE(cuts.columns, nullptr);
        EXPECT_EQ(QKArrayGetSize(cuts.rows.get()), 0);
        EXPECT_EQ(QKArrayGetSize(cuts.columns.get()), 0);
    }
    const Cuts cuts = CutsOf(nullptr, 0);
    EXPECT_EQ(cuts.rows, nullptr);
    EXPECT_EQ(cuts.columns, nullptr);
}

// A page of known text lines, each of glyph-like boxes between its top and baseline,
// some with descenders, some with a dot above (two components in one column span).
struct GeneratedPage {
    ImagePtr image;
    RunList lines;                    // rows of each line
    std::vector<RunList> characters;  // columns of each character, per line
};

// Draws nine lines and records where each line and character lies, so the cuts can be checked
// against known positions. Characters are separated by at least one empty column and lines by 8
// empty rows, and each line fills all its rows from ascent to descent; without that, the recorded
// runs would not match the profiles.
GeneratedPage TextPage(std::mt19937& rng) {
    GeneratedPage page;
    page.image.reset(QKImageGenerateEmpty(600, 400, QK_PIXEL_BINARY, 300, 300));
    std::uniform_int_distribution<int> glyph_width(4, 12), gap(1, 6), kind(0, 3);
    int top = 12;
    for (int line = 0; line < 9; ++line) {
        const int x_height = 14 + line % 3, ascent = 6, descent = 5;
        const int base = top + ascent + x_height;
        RunList characters;
        int x = 20 + 3 * line;
        bool ascender = false, descender = false;
        // The last glyph starts at column 559 at the latest and is at most 12 wide, so it ends
        // within the 600 columns.
        while (x < 560) {
            const int w = glyph_width(rng);
            int glyph_top = base - x_height, glyph_bottom = base;
            switch (kind(rng)) {
                case 0:
                    glyph_top = base - x_height - ascent;
                    ascender = true;
                    break;
                case 1:
                    glyph_bottom = base + descent;
                    descender = true;
                    break;
                case 2:  // a dotted stem
                    // The dot leaves two empty rows above the stem, which keeps them separate
                    // components. It starts one row below the ascent, so it does not count as an
                    // ascender.
                    QKImageRectSet(page.image.get(), Rect(x, glyph_top - 5, x + w, glyph_top - 2),
                                   1);
                    break;
                default:
                    break;
            }
            QKImageRectSet(page.image.get(), Rect(x, glyph_top, x + w, glyph_bottom), 1);
            // The dot shares the stem's columns, so both make one character.
            characters.emplace_back(x, x + w);
            x += w + gap(rng);
        }
        // Every line reaches from its ascent to its descent: the last glyph gets the
        // strokes the line lacks.
        const int last = characters.back().first;
        if (!ascender)
            QKImageRectSet(page.image.get(), Rect(last, base - x_height - ascent, last + 1, base),
                           1);
        // Starts at the baseline, directly below the glyph's last row, so that no empty row splits
        // the line.
        if (!descender)
            QKImageRectSet(page.image.get(), Rect(last, base, last + 1, base + descent), 1);
        page.lines.emplace_back(base - x_height - ascent, base + descent);
        page.characters.push_back(characters);
        top = base + descent + 8;
    }
    return page;
}

TEST(CCLineGetProjectionCuts, GeneratedPagesGiveTheirLinesAndCharacters) {
    std::mt19937 rng(84);
    for (int trial = 0; trial < 3; ++trial) {
        GeneratedPage page = TextPage(rng);
        CCLinePtr list(QKCCLineGet(page.image.get()));
        ASSERT_NE(list, nullptr);
        // The weightings change how high the profile is, not which rows are empty, so each has to
        // give the same lines.
        for (int weighting : {0, QK_PROJ_COUNT, QK_PROJ_PIXELS}) {
            const Cuts cuts = CutsOf(list.get(), weighting);
            EXPECT_EQ(RunsOf(cuts.rows.get()), page.lines) << "weighting " << weighting;
        }
        // The image's row profile cuts the same lines.
        _qk_rect whole = Rect(0, 0, 600, 400);
        // 400 rows allow at most 200 runs, two numbers each.
        std::vector<unsigned short> runs(400);
        const int count =
            QKImageFindCutPoint(page.image.get(), &whole, QK_PROJ_ROWS, runs.data(), 1, 0, 0);
        RunList image_lines;
        for (int k = 0; k < count; ++k)
            image_lines.emplace_back(runs[2 * k], runs[2 * k + 1]);
        EXPECT_EQ(image_lines, page.lines);
        // Each line's components cut into its characters.
        for (size_t line = 0; line < page.lines.size(); ++line) {
            // The band spans the full width and exactly the rows of one line. The empty rows
            // around it mean that no component reaches across its edges.
            _qk_rect band = Rect(0, page.lines[line].first, 600, page.lines[line].second);
            CCLinePtr one(QKCCLineBreak(list.get(), &band));
            ASSERT_NE(one, nullptr);
            const Cuts cuts = CutsOf(one.get(), QK_PROJ_PIXELS);
            EXPECT_EQ(RunsOf(cuts.columns.get()), page.characters[line]) << "line " << line;
            // Taken alone, the line's components must still fill its rows without a break.
            EXPECT_EQ(RunsOf(cuts.rows.get()), RunList({page.lines[line]}));
        }
    }
}

// The single-column page has 39 text lines, the page number included.
TEST(CCLineGetProjectionCuts, TheSingleColumnPageCutsIntoItsTextLines) {
    // The page image is not part of every checkout, so the test is skipped when the corpus is
    // absent.
    QK_SKIP_WITHOUT_CORPUS();
    ImagePtr image(CorpusImage("text-1col-300dpi.pbm"));
    ASSERT_NE(image, nullptr);
    CCLinePtr list(QKCCLineGet(image.get()));
    ASSERT_NE(list, nullptr);
    for (int weighting : {0, QK_PROJ_COUNT, QK_PROJ_PIXELS}) {
        const Cuts cuts = CutsOf(list.get(), weighting);
        const ArrayRuns lines = RunsOf(cuts.rows.get());
        // Not an ASSERT, so that with a wrong count the heights below still tell which line was
        // split or merged.
        EXPECT_EQ(lines.size(), 39u) << "weighting " << weighting;
        for (const auto& [top, bottom] : lines) {
            EXPECT_GE(bottom - top, 20) << "a line at " << top;
            EXPECT_LE(bottom - top, 75) << "a line at " << top;
        }
        // Beyond count and height, each run must agree with the reference profile.
        EXPECT_EQ(RunsOf(cuts.rows.get()), RefCuts(list.get(), weighting, true));
    }
}

// Every allocation failing in turn, also those of the regions the pixel weighting
// builds: null through the pointer and nothing left behind.
TEST(CCLineGetProjectionCuts, RunningOutOfMemoryStoresNull) {
    ImagePtr image = Boxes(60, 30, {Rect(5, 3, 15, 20), Rect(30, 8, 42, 25), Rect(44, 1, 46, 3)});
    CCLinePtr source(QKCCLineGet(image.get()));
    for (int flags : {0, QK_PROJ_PIXELS | QK_PROJ_CUT_EMPTY}) {
        long calls = 0;
        int nulls = 0;
        // Round 0 lets every allocation succeed and counts them; round n then makes the nth one
        // fail. With 6 calls there are 7 rounds.
        for (long n = 0; n == 0 || n <= calls; ++n) {
            // Counted before the copy is made, so the check at the end of the round covers the
            // list as well as the arrays.
            const long live = qk_test_live_blocks();
            // A new copy in each round gives every call the same starting state, so that n keeps
            // meaning the same allocation.
            CCLinePtr list(QKCCLineCopy(source.get(), 1));
            _qk_array* rows = nullptr;
            _qk_array* columns = nullptr;
            // Reset and armed only after the copy, so the copy's own allocations are neither
            // counted nor made to fail.
            qk_test_reset_allocation_calls();
            qk_test_fail_allocation(n);
            QKCCLineGetProjectionCuts(list.get(), flags, &rows, &columns);
            // Switched off before the checks, which call code that may allocate too.
            qk_test_fail_allocation(0);
            if (n == 0) {
                calls = qk_test_allocation_calls();
                EXPECT_TRUE(rows && columns);
            } else {
                EXPECT_TRUE(!rows || !columns) << "allocation " << n << " failed unnoticed";
                // Each missing array counts as one, so a round adds 0 to 2.
                nulls += !rows + !columns;
            }
            // An array that is returned despite the failure must be complete; a partly filled one
            // would fail here.
            if (rows) {
                EXPECT_EQ(RunsOf(rows), RefCuts(source.get(), flags, true));
            }
            if (columns) {
                EXPECT_EQ(RunsOf(columns), RefCuts(source.get(), flags, false));
            }
            // Either pointer may be null at this point, which QKArrayDestroy has to accept.
            QKArrayDestroy(rows);
            QKArrayDestroy(columns);
            // The list goes before the block count is compared, since the count was taken without
            // it.
            list.reset();
            EXPECT_EQ(qk_test_live_blocks(), live) << "allocation " << n << " leaks";
        }
        // Guards against a loop that tested nothing: with no counted allocation only round 0 would
        // run and this sum would stay 0.
        EXPECT_GT(nulls, 0);
    }
}

}  // namespace
