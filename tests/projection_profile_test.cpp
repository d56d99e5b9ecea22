// Projection profiles of image rectangles, component lists and run regions, against
// plain counts and sums.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "cc/cc_internal.h"
#include "cc_measures_reference.h"
#include "frame/frame_internal.h"
#include "helpers/cc_lists.h"
#include "helpers/picture.h"
#include "runs_reference.h"

namespace {

using Profile = std::vector<unsigned short>;

// The buffer gets one element more than the rectangle has lines, and that last element is a guard:
// it starts at fill and must still hold it after the call. For columns of the rectangle 5 to 90,
// that is 85 values plus the guard. With both axis flags the size follows the rows, and the
// returned profile no longer has the guard.
Profile ImageProfile(_qk_image* image, _qk_rect rect, int flags, unsigned short fill = 0) {
    const bool rows = (flags & QK_PROJ_ROWS) != 0;
    Profile values((rows ? rect.bottom - rect.top : rect.right - rect.left) + 1, fill);
    QKImageProjection(image, &rect, flags, values.data());
    // EXPECT, not ASSERT, because the ASSERT macros return without a value and so do not compile
    // in a function that returns a profile.
    EXPECT_EQ(values.back(), fill) << "written past the profile";
    values.pop_back();
    return values;
}

// The profile expected when counting starts from fill instead of 0. The sum is made as an int and
// cut back to 16 bits, so 65300 + 400 = 65700 becomes 164.
Profile Plus(Profile values, unsigned short fill) {
    for (auto& v : values)
        v = static_cast<unsigned short>(v + fill);
    return values;
}

// Every left edge over two words and every width from 1 to 130, with padding bits set
// at random after the last pixel.
TEST(ImageProjection, CountsEveryRowAndColumnAtEveryOffsetAndWidth) {
    std::mt19937 rng(11);
    for (double density : {0.1, 0.5, 0.95}) {
        ImagePtr image = RandomBinaryImage(rng, 210, 7, density, Padding::kRandom);
        // The largest right edge is 71 + 130 = 201, inside the 210 columns of the image. Larger
        // limits need a wider image, or the loop condition starts dropping widths.
        for (int left = 0; left < 72; ++left)
            for (int width = 1; width <= 130 && left + width <= 210; ++width) {
                // Row 0 stays outside the rectangle, so index 0 of the row profile belongs to
                // image row 1 and the column counts cover 6 rows, not 7.
                const _qk_rect r{static_cast<unsigned short>(left), 1,
                                 static_cast<unsigned short>(left + width), 7};
                ASSERT_EQ(ImageProfile(image.get(), r, QK_PROJ_ROWS), RefRowProfile(image.get(), r))
                    << "left " << left << " width " << width;
                ASSERT_EQ(ImageProfile(image.get(), r, QK_PROJ_COLUMNS),
                          RefColumnProfile(image.get(), r))
                    << "left " << left << " width " << width;
            }
    }
}

// Columns are counted in blocks of rows and stripes of columns: pages taller and wider
// than one of each.
TEST(ImageProjection, TallAndWideImages) {
    std::mt19937 rng(12);
    for (auto [width, height] : {std::pair{70, 1300}, std::pair{4300, 40}, std::pair{9000, 3}}) {
        ImagePtr image = RandomBinaryImage(rng, width, height, 0.9, Padding::kSet);
        // The second rectangle is inset on all four sides. On the page of 3 rows it keeps just row
        // 1, and on the page 70 wide it keeps columns 3 to 64.
        for (const _qk_rect r : {_qk_rect{0, 0, static_cast<unsigned short>(width),
                                          static_cast<unsigned short>(height)},
                                 _qk_rect{3, 1, static_cast<unsigned short>(width - 5),
                                          static_cast<unsigned short>(height - 1)}}) {
            EXPECT_EQ(ImageProfile(image.get(), r, QK_PROJ_COLUMNS),
                      RefColumnProfile(image.get(), r));
            EXPECT_EQ(ImageProfile(image.get(), r, QK_PROJ_ROWS), RefRowProfile(image.get(), r));
        }
    }
}

TEST(ImageProjection, AddsToTheValuesWrappingAt16Bits) {
    std::mt19937 rng(13);
    ImagePtr image = RandomBinaryImage(rng, 90, 600, 0.7);
    const _qk_rect r{5, 0, 90, 600};
    // The start values are chosen so that ordinary counts pass 65535: a column wraps once it has
    // 236 set pixels of its 600, and a row, started at 65500, once it has 36 of its 85.
    EXPECT_EQ(ImageProfile(image.get(), r, QK_PROJ_COLUMNS, 65300),
              Plus(RefColumnProfile(image.get(), r), 65300));
    EXPECT_EQ(ImageProfile(image.get(), r, QK_PROJ_ROWS, 65500),
              Plus(RefRowProfile(image.get(), r), 65500));
}

TEST(ImageProjection, FlagsRectanglesAndNulls) {
    std::mt19937 rng(14);
    ImagePtr image = RandomBinaryImage(rng, 40, 30, 0.4);
    const _qk_rect whole{0, 0, 40, 30};
    // Both flags: rows only. The two profiles count the same pixels.
    const Profile rows = ImageProfile(image.get(), whole, QK_PROJ_ROWS | QK_PROJ_COLUMNS);
    EXPECT_EQ(rows, RefRowProfile(image.get(), whole));
    long row_sum = 0, column_sum = 0;
    for (unsigned short v : rows)
        row_sum += v;
    for (unsigned short v : ImageProfile(image.get(), whole, QK_PROJ_COLUMNS))
        column_sum += v;
    // Compares the two directions with each other, without the reference functions: both totals
    // are the number of set pixels in the image.
    EXPECT_EQ(row_sum, column_sum);
    // A null rectangle is the whole image.
    Profile values(30, 0);
    QKImageProjection(image.get(), nullptr, QK_PROJ_ROWS, values.data());
    EXPECT_EQ(values, rows);
    // Nothing for other flags, rectangles reaching out of the image, or nulls.
    Profile untouched(64, 7);
    QKImageProjection(image.get(), nullptr, 0x400 | 0x80, untouched.data());
    // One column too wide for the image of 40. The rectangle is refused as a whole, not clipped,
    // or the first 40 columns would have been counted.
    _qk_rect outside{0, 0, 41, 30};
    QKImageProjection(image.get(), &outside, QK_PROJ_ROWS, untouched.data());
    QKImageProjection(image.get(), &outside, QK_PROJ_COLUMNS, untouched.data());
    QKImageProjection(nullptr, nullptr, QK_PROJ_ROWS, untouched.data());
    // One comparison covers the four calls above. The buffer of 64 is longer than either side of
    // the rectangles, so a mistaken write would land inside it and show up here.
    EXPECT_EQ(untouched, Profile(64, 7));
    // Nothing to compare here: the call only has to return without writing through the null
    // pointer.
    QKImageProjection(image.get(), nullptr, QK_PROJ_ROWS, nullptr);
    // An empty rectangle leaves the values as they were.
    ImagePtr blank(QKImageGenerateEmpty(40, 30, QK_PIXEL_BINARY, 0, 0));
    // The rectangle itself is 40 x 30; it is empty in that it holds no set pixels, so each column
    // adds 0 to its 3.
    EXPECT_EQ(ImageProfile(blank.get(), whole, QK_PROJ_COLUMNS, 3), Profile(40, 3));
}

// The list profile summed directly from each component's box or pixels.
Profile RefListProfile(const _qk_cc_line* list, bool rows, int weighting) {
    // Profile indexes count from the list's rectangle. Nothing is clipped below, so each component
    // must lie inside that rectangle or the index leaves the vector. A list with a smaller
    // rectangle needs its expected values written out by hand.
    const int base = rows ? list->rect.top : list->rect.left;
    Profile values(rows ? list->rect.bottom - list->rect.top : list->rect.right - list->rect.left,
                   0);
    for (const _qk_cc* cc = list->head; cc; cc = cc->next) {
        const cc_measures_reference::Shape shape = cc_measures_reference::ProcedureShape(cc);
        const int from = rows ? cc->rect.top : cc->rect.left;
        const int to = rows ? cc->rect.bottom : cc->rect.right;
        for (int p = from; p < to; ++p) {
            // Without the count weighting, a component adds the size of its box across the axis to
            // each line it spans, whatever it covers there: a box 6 wide and 4 high adds 6 to 4
            // rows, or 4 to 6 columns.
            int add = weighting == QK_PROJ_COUNT ? 1 : rows ? cc->width : cc->height;
            // The lines of a shape are numbered from the component's own box, so the index is p -
            // from here and p - base in the profile.
            if (weighting == QK_PROJ_PIXELS)
                add = (rows ? shape.rows : shape.columns)->lines[p - from].run_length;
            values[p - base] = static_cast<unsigned short>(values[p - base] + add);
        }
    }
    return values;
}

// Uses the same guard element as the image helper, but takes the size from the list's rectangle
// before the call. The list must not be null.
Profile ListProfile(_qk_cc_line* list, int flags, unsigned short fill = 0) {
    const bool rows = (flags & QK_PROJ_ROWS) != 0;
    Profile values(
        (rows ? list->rect.bottom - list->rect.top : list->rect.right - list->rect.left) + 1, fill);
    QKCCLineProjection(list, flags, values.data());
    EXPECT_EQ(values.back(), fill) << "written past the profile";
    values.pop_back();
    return values;
}

TEST(CCLineProjection, EachWeightingIsTheSumOverTheComponents) {
    std::mt19937 rng(15);
    for (double density : {0.03, 0.15, 0.35}) {
        CCLinePtr list = cc_measures_reference::RandomComponents(rng, 120, 70, density);
        ASSERT_NE(list, nullptr);
        for (int axis : {QK_PROJ_ROWS, QK_PROJ_COLUMNS}) {
            const bool rows = axis == QK_PROJ_ROWS;
            // Which weighting applies: 0x100 first, then 0x200, then 0x400, else 0x200.
            const std::pair<int, int> weightings[] = {
                {0, QK_PROJ_EXTENT},
                {QK_PROJ_COUNT, QK_PROJ_COUNT},
                {QK_PROJ_EXTENT, QK_PROJ_EXTENT},
                {QK_PROJ_PIXELS, QK_PROJ_PIXELS},
                {QK_PROJ_COUNT | QK_PROJ_PIXELS, QK_PROJ_COUNT},
                {QK_PROJ_EXTENT | QK_PROJ_PIXELS, QK_PROJ_EXTENT},
                {QK_PROJ_COUNT | QK_PROJ_EXTENT, QK_PROJ_COUNT},
            };
            for (auto [bits, applies] : weightings) {
                SCOPED_TRACE(testing::Message()
                             << "density " << density << " axis " << axis << " bits " << bits);
                // The reference gets the single weighting that should win, while the calls below
                // get the raw bits. Count and pixels together, for instance, must equal the plain
                // count.
                const Profile want = RefListProfile(list.get(), rows, applies);
                EXPECT_EQ(ListProfile(list.get(), axis | bits), want);
                // The cut-empty bit must not change the profile of these lists. Starting at 9 also
                // shows that list profiles are added to the values already there.
                EXPECT_EQ(ListProfile(list.get(), axis | bits | QK_PROJ_CUT_EMPTY, 9),
                          Plus(want, 9));
            }
        }
        EXPECT_EQ(ListProfile(list.get(), QK_PROJ_ROWS | QK_PROJ_COLUMNS),
                  RefListProfile(list.get(), true, QK_PROJ_EXTENT));
    }
}

TEST(CCLineProjection, TwoComponentsOnOneRow) {
    // Boxes spanning row 10: a 6-wide bar and an L 4 wide with 1 pixel on row 10.
    ImagePtr image = Boxes(30, 20, {{0, 8, 6, 12}, {10, 5, 11, 15}, {10, 14, 14, 15}});
    CCLinePtr list(QKCCLineGet(image.get()));
    // The last two boxes share the pixel at column 10, row 14, so they join into one L-shaped
    // component.
    ASSERT_EQ(list->cc_count, 2);
    const int row = 10 - list->rect.top;
    EXPECT_EQ(ListProfile(list.get(), QK_PROJ_ROWS | QK_PROJ_COUNT)[row], 2);
    EXPECT_EQ(ListProfile(list.get(), QK_PROJ_ROWS | QK_PROJ_EXTENT)[row], 6 + 4);
    EXPECT_EQ(ListProfile(list.get(), QK_PROJ_ROWS | QK_PROJ_PIXELS)[row], 6 + 1);
    // Building the regions for the pixel weighting leaves them with the components.
    EXPECT_NE(list->head->row_region, nullptr);
    EXPECT_EQ(list->head->first_run, nullptr);
}

TEST(CCLineProjection, NothingIsWrittenOutsideTheListsRectangle) {
    ImagePtr image = Boxes(30, 20, {{0, 2, 6, 12}, {10, 5, 20, 15}});
    CCLinePtr list(QKCCLineGet(image.get()));
    list->rect = _qk_rect{4, 6, 12, 10};  // a stale rectangle smaller than the boxes
    for (int flags : {QK_PROJ_ROWS | QK_PROJ_COUNT, QK_PROJ_COLUMNS | QK_PROJ_EXTENT,
                      QK_PROJ_ROWS | QK_PROJ_PIXELS, QK_PROJ_COLUMNS | QK_PROJ_PIXELS})
        ListProfile(list.get(), flags);  // checks the value past the end
    // Each of rows 6 to 9 crosses both boxes, 6 + 10 = 16 pixels. The rectangle limits which rows
    // are reported, not the pixels counted in them: clipping to columns 4 to 11 would give 2 + 2.
    EXPECT_EQ(ListProfile(list.get(), QK_PROJ_ROWS | QK_PROJ_PIXELS), (Profile{16, 16, 16, 16}));
    // Columns 4 and 5 meet the first box, 6 to 9 fall in the gap, and 10 and 11 meet the second.
    EXPECT_EQ(ListProfile(list.get(), QK_PROJ_COLUMNS | QK_PROJ_COUNT),
              (Profile{1, 1, 0, 0, 0, 0, 1, 1}));
    CCLinePtr empty(QKCCLineNew(nullptr));
    unsigned short value = 5;
    QKCCLineProjection(empty.get(), QK_PROJ_ROWS, &value);
    QKCCLineProjection(nullptr, QK_PROJ_ROWS, &value);
    QKCCLineProjection(list.get(), QK_PROJ_COUNT, &value);  // neither axis
    EXPECT_EQ(value, 5);
}

// A component whose regions cannot be built adds nothing to the pixel profile; the
// others add theirs.
TEST(CCLineProjection, RunningOutOfMemoryLeavesOutTheComponentsWithoutRegions) {
    std::mt19937 rng(16);
    CCLinePtr source = cc_measures_reference::RandomComponents(rng, 30, 20, 0.2);
    long calls = 0;
    // Pass 0 runs without a failure and counts the allocations; each later pass n makes allocation
    // n fail, up to that count.
    for (long n = 0; n == 0 || n <= calls; ++n) {
        const long live = qk_test_live_blocks();
        // A fresh copy for each pass, because the projection leaves the regions it builds in the
        // components and a reused list would no longer need to allocate them.
        CCLinePtr list(QKCCLineCopy(source.get(), 1));
        // Takes the list's rectangle so that the expected profile has the same length and origin,
        // even when components are left out.
        CCLinePtr built(QKCCLineNew(&list->rect));
        // Reset after the two lists are made, so their allocations are not part of the count.
        qk_test_reset_allocation_calls();
        qk_test_fail_allocation(n);
        const Profile got = ListProfile(list.get(), QK_PROJ_ROWS | QK_PROJ_PIXELS);
        // Switched off before the copies below, which must not fail.
        qk_test_fail_allocation(0);
        if (n == 0) calls = qk_test_allocation_calls();
        // The expected profile: that of the components that got their regions.
        for (_qk_cc* cc = list->head; cc; cc = cc->next)
            if (cc->row_region) cc_line_push_tail(built.get(), QKCCCopy(cc, 1));
        EXPECT_EQ(got, RefListProfile(built.get(), true, QK_PROJ_PIXELS)) << "allocation " << n;
        // Both lists are released by hand because their owners would free them only at the end of
        // the pass, after the leak check.
        list.reset();
        built.reset();
        EXPECT_EQ(qk_test_live_blocks(), live) << "allocation " << n << " leaks";
    }
    // With a count of 0 the loop would end after pass 0, and no failure would have been tried.
    ASSERT_GT(calls, 0);
}

TEST(RunRegionProjection, EitherDirectionGivesTheCoveredPixels) {
    std::mt19937 rng(17);
    for (double density : {0.2, 0.6}) {
        ImagePtr image = RandomBinaryImage(rng, 150, 40, density, Padding::kRandom);
        for (int trial = 0; trial < 20; ++trial) {
            _qk_rect r = RandomRect(150, 40, rng);
            for (unsigned char color : {0, 1}) {
                RegionPtr rows(QKRunRegionGet(image.get(), &r, color, QK_RUNS_HORIZONTAL));
                RegionPtr columns(QKRunRegionGet(image.get(), &r, color, QK_RUNS_VERTICAL));
                for (int axis : {QK_PROJ_ROWS, QK_PROJ_COLUMNS}) {
                    // The image's profile of the pixels of that colour.
                    Profile want = axis == QK_PROJ_ROWS ? RefRowProfile(image.get(), r)
                                                        : RefColumnProfile(image.get(), r);
                    // Colour 0 covers what the set pixels leave: a row 30 wide with 12 set pixels
                    // has 18 of them.
                    if (!color) {
                        const int across =
                            axis == QK_PROJ_ROWS ? r.right - r.left : r.bottom - r.top;
                        for (auto& v : want)
                            v = static_cast<unsigned short>(across - v);
                    }
                    // Each axis is asked of both encodings, so counts are taken along the runs as
                    // well as across them.
                    for (const _qk_run_region* region : {rows.get(), columns.get()}) {
                        Profile got(want.size() + 1, 4);
                        // The extra 0x300 bits must make no difference: a region's profile is its
                        // covered pixels with or without them.
                        QKRunRegionProjection(const_cast<_qk_run_region*>(region), axis | 0x300,
                                              got.data());
                        EXPECT_EQ(got.back(), 4);
                        got.pop_back();
                        ASSERT_EQ(got, Plus(want, 4)) << "direction " << region->direction;
                    }
                }
            }
        }
    }
}

TEST(RunRegionProjection, FlagsAndNulls) {
    ImagePtr image = Picture({"##..", ".##.", "...."});
    RegionPtr rows(QKRunRegionGet(image.get(), nullptr, 1, QK_RUNS_HORIZONTAL));
    Profile values(4, 0);
    QKRunRegionProjection(rows.get(), QK_PROJ_ROWS | QK_PROJ_COLUMNS, values.data());
    // The columns would give 1, 2, 1, 0, so the result tells the axes apart. The picture has 3
    // rows, and the fourth value is a guard.
    EXPECT_EQ(values, (Profile{2, 2, 0, 0}));  // rows only
    QKRunRegionProjection(rows.get(), 0, values.data());
    QKRunRegionProjection(nullptr, QK_PROJ_ROWS, values.data());
    QKRunRegionProjection(rows.get(), QK_PROJ_ROWS, nullptr);
    EXPECT_EQ(values, (Profile{2, 2, 0, 0}));
    // Runs outside the rectangle of a region that does not hold to it are not counted.
    rows->rect.right = 2;
    Profile columns(3, 0);
    QKRunRegionProjection(rows.get(), QK_PROJ_COLUMNS, columns.data());
    // The run in the second row covers columns 1 and 2, and only column 1 is still inside the
    // rectangle. Counting column 2 would turn the last value, the guard, into 1.
    EXPECT_EQ(columns, (Profile{1, 2, 0}));
}

}  // namespace
