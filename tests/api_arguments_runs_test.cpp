// Wrong arguments to the run finder, the run-length encoder and the outline measures:
// null arrays and regions, rectangles outside the image or inverted, unknown
// directions, ranges outside the region and positions outside its lines.

#include <gtest/gtest.h>

#include <vector>

#include "handles.h"
#include "helpers/api_table.h"
#include "qktoolbox.h"

namespace {

// A 30 x 20 image holding a filled square over columns 10-19 and rows 5-14.
ImagePtr SquareImage() {
    ImagePtr image(QKImageGenerateEmpty(30, 20, QK_PIXEL_BINARY, 0, 0));
    // Right and bottom are exclusive: 10 to 20 and 5 to 15 fill ten columns by ten rows. The
    // bounds expected in the frame rows come from these numbers.
    QKImageRectSet(image.get(), _qk_rect{10, 5, 20, 15}, 1);
    return image;
}

// The square's vertical region: columns 10-19 of rows 0-19.
RegionPtr SquareColumns() {
    // The image is released when this function returns, while the region lives on in the caller.
    // The region therefore has to be measured from its own runs, not from the pixels.
    ImagePtr image = SquareImage();
    // The rectangle takes the full height but only the square's columns, so the bounds 5 and 15
    // measured later are the square's edges and not the rectangle's.
    _qk_rect rect{10, 0, 20, 20};
    return RegionPtr(QKRunRegionGet(image.get(), &rect, 1, QK_RUNS_VERTICAL));
}

ApiCase RegionRefused(const std::string& what, _qk_rect rect, unsigned short direction = 0) {
    return {"QKRunRegionGet", what, [rect, direction] {
                ImagePtr image = SquareImage();
                // Captured values are const inside this lambda, so the call gets the address of a
                // local copy that it may modify.
                _qk_rect r = rect;
                EXPECT_EQ(QKRunRegionGet(image.get(), &r, 1, direction), nullptr);
            }};
}

// Frame ranges that are not valid for SquareColumns: each function's answer for them.
struct BadRange {
    const char* what;
    // The end is exclusive. For SquareColumns a range is valid when 10 <= from < to <= 20, so 10
    // to 20 covers the whole region and 19 is its last column.
    unsigned short from, to;
};
// The first four entries each break one condition: 12 to 12 has no columns, 15 to 12 runs
// backwards, 9 is one column too early and 21 is one past the largest valid end.
const BadRange kBadRanges[] = {
    {"empty range", 12, 12},
    {"inverted range", 15, 12},
    {"range starting left of the region", 9, 15},
    {"range ending right of the region", 12, 21},
    {"range far outside the region", 60000, 65535},
};

// Crosses the five bad ranges with five functions, giving 25 rows. A refusal looks different in
// each function's result or outputs, so the expected answers are spelled out per function.
std::vector<ApiCase> FrameRangeRows() {
    std::vector<ApiCase> rows;
    for (const BadRange& bad : kBadRanges) {
        const std::string what = bad.what;
        const unsigned short from = bad.from, to = bad.to;
        rows.push_back({"QKFrameBound", what + " writes 0xFFFF and 0 and gives 0", [from, to] {
                            RegionPtr region = SquareColumns();
                            // Both outputs start at 1, which is neither of the expected values, so
                            // the checks prove that a refused range still writes them. The pair
                            // 0xFFFF and 0 has its minimum above its maximum, which no real bound
                            // can have.
                            unsigned short low = 1, high = 1;
                            EXPECT_EQ(QKFrameBound(region.get(), from, to, &low, &high), 0);
                            EXPECT_EQ(low, 0xFFFF);
                            EXPECT_EQ(high, 0);
                        }});
        rows.push_back(
            {"QKFrameBoundPosition", what + " writes 0xFFFF twice and gives 0", [from, to] {
                 RegionPtr region = SquareColumns();
                 unsigned short low = 1, high = 1;
                 EXPECT_EQ(QKFrameBoundPosition(region.get(), from, to, &low, &high), 0);
                 // The outputs here are column positions, not bounds, so 0xFFFF in both means that
                 // no column was found.
                 EXPECT_EQ(low, 0xFFFF);
                 EXPECT_EQ(high, 0xFFFF);
             }});
        rows.push_back({"QKFrameDensity", what + " gives 0", [from, to] {
                            EXPECT_EQ(QKFrameDensity(SquareColumns().get(), from, to), 0u);
                        }});
        rows.push_back({"QKFrameHollow", what + " gives 0", [from, to] {
                            EXPECT_EQ(QKFrameHollow(SquareColumns().get(), from, to, 0), 0);
                        }});
        rows.push_back({"QKFrameUnderOrAboveLine", what + " gives from", [from, to] {
                            RegionPtr region = SquareColumns();
                            // The second argument selects one of two tests, and both must fall
                            // back to the start of the range: 15 to 12 gives 15. The caller cannot
                            // tell this from a real answer at that column.
                            EXPECT_EQ(QKFrameUnderOrAboveLine(region.get(), 1, from, to, 10), from);
                            EXPECT_EQ(QKFrameUnderOrAboveLine(region.get(), 0, from, to, 10), from);
                        }});
    }
    return rows;
}

std::vector<ApiCase> RunRows() {
    return Rows({
        {
            {"QKRunFree", "null run gives 1", [] { EXPECT_EQ(QKRunFree(nullptr), 1); }},
            {"QKRunNew", "values past 16 bits keep their low bits",
             [] {
                 // The fields hold 16 bits, so -1 becomes 65535 and 65537 becomes 65537 - 65536 =
                 // 1. Nothing is rejected or reordered, and the run ends up with its end below its
                 // start.
                 _qk_run* run = QKRunNew(-1, 65537);
                 ASSERT_NE(run, nullptr);
                 EXPECT_EQ(run->start, 65535);
                 EXPECT_EQ(run->end, 1);
                 QKRunFree(run);
             }},
            {"QKRunsGet", "length 0 gives 0 and writes nothing",
             [] {
                 unsigned short values[2] = {5, 5}, runs[2] = {9, 9};
                 EXPECT_EQ(QKRunsGet(values, 0, runs, 1, 0, 3), 0);
                 EXPECT_EQ(runs[0], 9);
             }},
            {"QKRunsMerge", "count 0 gives 0 and writes nothing",
             [] {
                 unsigned short in[2] = {1, 2}, out[2] = {9, 9};
                 EXPECT_EQ(QKRunsMerge(in, 0, 5, out), 0);
                 EXPECT_EQ(out[0], 9);
             }},
        },
        EachPointerNull("QKRunsGet", {"values", "runs"},
                        [](unsigned mask) {
                            unsigned short values[4] = {0, 3, 3, 0}, runs[4] = {9, 9, 9, 9};
                            EXPECT_EQ(QKRunsGet(Or(mask, 0, values), 4, Or(mask, 1, runs), 1, 0, 0),
                                      0);
                            // With null values this shows that the output was left alone. With
                            // null runs the array was not passed at all, so the returned 0 is what
                            // counts.
                            EXPECT_EQ(runs[0], 9);
                        }),
        EachPointerNull("QKRunsMerge", {"runs in", "runs out"},
                        [](unsigned mask) {
                            unsigned short in[4] = {1, 2, 3, 4}, out[4] = {9, 9, 9, 9};
                            EXPECT_EQ(QKRunsMerge(Or(mask, 0, in), 2, 5, Or(mask, 1, out)), 0);
                            EXPECT_EQ(out[0], 9);
                        }),
        {
            {"QKRunRegionGet", "null image gives null",
             [] { EXPECT_EQ(QKRunRegionGet(nullptr, nullptr, 1, 0), nullptr); }},
            {"QKRunRegionGet", "null rectangle encodes the whole image",
             [] {
                 ImagePtr image = SquareImage();
                 RegionPtr region(QKRunRegionGet(image.get(), nullptr, 1, QK_RUNS_VERTICAL));
                 ASSERT_NE(region, nullptr);
                 // A vertical region has one line per column, hence 30 for the width and not 20
                 // for the height. The bottom of 20 shows that the missing rectangle was replaced
                 // by the image's full size.
                 EXPECT_EQ(region->line_count, 30);
                 EXPECT_EQ(region->rect.bottom, 20);
             }},
            RegionRefused("direction 45 gives null", _qk_rect{0, 0, 30, 20}, 45),
            RegionRefused("direction 180 gives null", _qk_rect{0, 0, 30, 20}, 180),
            RegionRefused("right past the width gives null", _qk_rect{0, 0, 31, 20}),
            RegionRefused("bottom past the height gives null", _qk_rect{0, 0, 30, 21}, 90),
            RegionRefused("inverted columns give null", _qk_rect{20, 0, 10, 20}),
            RegionRefused("inverted rows give null", _qk_rect{0, 15, 30, 5}, 90),
            RegionRefused("rectangle far outside gives null", _qk_rect{65000, 65000, 65535, 65535}),
            {"QKRunRegionGet", "empty rectangle gives a region without lines",
             [] {
                 ImagePtr image = SquareImage();
                 // Equal edges are allowed, in contrast to the inverted rectangles above: the
                 // answer is a region with line_count 0, not null. Code that walks the lines must
                 // cope with having none.
                 _qk_rect rect{4, 7, 4, 7};
                 RegionPtr region(QKRunRegionGet(image.get(), &rect, 1, 0));
                 ASSERT_NE(region, nullptr);
                 EXPECT_EQ(region->line_count, 0);
             }},
            {"QKRunRegionFree", "null region does nothing", [] { QKRunRegionFree(nullptr); }},
            {"QKRunRegionMostRunLength", "null region gives 0",
             [] { EXPECT_EQ(QKRunRegionMostRunLength(nullptr), 0); }},
        },
    });
}

// The two bound functions with each output null: the region's square gives `result`,
// `low` and `high`; without a region the outputs get 0xFFFF and `no_high`.
std::vector<ApiCase> BoundRows(const std::string& function,
                               unsigned short (*bound)(_qk_run_region*, unsigned short,
                                                       unsigned short, unsigned short*,
                                                       unsigned short*),
                               int result, int low, int high, int no_high) {
    // Rows run after BoundRows has returned, so the function pointer and the expected numbers are
    // captured by copy. The region is built anew for each call.
    return EachPointerNull(function, {"region", "min out", "max out"}, [=](unsigned mask) {
        RegionPtr region = SquareColumns();
        unsigned short got_low = 1, got_high = 1;
        const bool has = !(mask & 1);
        EXPECT_EQ(
            bound(Or(mask, 0, region.get()), 10, 20, Or(mask, 1, &got_low), Or(mask, 2, &got_high)),
            has ? result : 0);
        // Bit 1 of the mask stands for the minimum output and bit 2 for the maximum. A null output
        // leaves its variable at 1 while the other is still written: with mask 2, got_low stays 1
        // and got_high gets the square's value.
        EXPECT_EQ(got_low, mask & 2 ? 1 : has ? low : 0xFFFF);
        EXPECT_EQ(got_high, mask & 4 ? 1 : has ? high : no_high);
    });
}

// QKFrameBound is expected to return 10, which equals 15 - 5. The ten columns have equal bounds,
// so QKFrameBoundPosition reports the first, 10, for both outputs. Its return of 0 is the same as
// for a refused range, so only the outputs tell the two apart.
std::vector<ApiCase> FrameRows() {
    return Rows({
        BoundRows("QKFrameBound", QKFrameBound, 10, 5, 15, 0),
        BoundRows("QKFrameBoundPosition", QKFrameBoundPosition, 0, 10, 10, 0xFFFF),
        FrameRangeRows(),
        {
            {"QKFrameDensity", "null region gives 0",
             [] { EXPECT_EQ(QKFrameDensity(nullptr, 0, 5), 0u); }},
            {"QKFrameHollow", "null region gives 0",
             [] { EXPECT_EQ(QKFrameHollow(nullptr, 0, 5, 1), 0); }},
            {"QKFrameUnderOrAboveLine", "null region gives from",
             [] { EXPECT_EQ(QKFrameUnderOrAboveLine(nullptr, 1, 3, 9, 4), 3); }},
            {"QKFrameAboveLine", "null region crosses nowhere",
             [] {
                 // Without a crossing the scan returns the last column it would have visited:
                 // forward 9 - 1 = 8, backward the start, 3. That is also a possible crossing, so
                 // the result alone does not show whether one was found.
                 EXPECT_EQ(QKFrameAboveLine(nullptr, QK_FRAME_TOP | QK_FRAME_FORWARD, 3, 9, 0), 8);
                 EXPECT_EQ(QKFrameAboveLine(nullptr, QK_FRAME_TOP, 3, 9, 0), 3);
             }},
            {"QKFrameUnderLine", "null region crosses nowhere",
             [] {
                 EXPECT_EQ(QKFrameUnderLine(nullptr, QK_FRAME_BOTTOM | QK_FRAME_FORWARD, 3, 9, 100),
                           8);
                 EXPECT_EQ(QKFrameUnderLine(nullptr, QK_FRAME_BOTTOM, 3, 9, 100), 3);
             }},
            {"QKFrameAboveLine", "lines outside the region cross nowhere",
             [] {
                 RegionPtr region = SquareColumns();
                 EXPECT_EQ(QKFrameAboveLine(region.get(), QK_FRAME_TOP | QK_FRAME_FORWARD, 0, 9, 0),
                           8);
                 EXPECT_EQ(QKFrameAboveLine(region.get(), QK_FRAME_TOP, 21, 65535, 0), 21);
             }},
            {"QKFrameUnderLine", "lines outside the region cross nowhere",
             [] {
                 RegionPtr region = SquareColumns();
                 EXPECT_EQ(
                     QKFrameUnderLine(region.get(), QK_FRAME_TOP | QK_FRAME_FORWARD, 30, 300, 100),
                     299);
                 // The end 10 is exclusive, so this range stops just before the region's first
                 // column. The backward scan then finds nothing and returns its start, 0.
                 EXPECT_EQ(QKFrameUnderLine(region.get(), QK_FRAME_TOP, 0, 10, 100), 0);
             }},
            {"QKFrameAboveLine", "flags without a contour cross nowhere",
             [] {
                 RegionPtr region = SquareColumns();
                 // The range lies inside the region, so only the missing top or bottom flag
                 // prevents a crossing, and the forward scan ends at 20 - 1 = 19.
                 EXPECT_EQ(QKFrameAboveLine(region.get(), QK_FRAME_FORWARD, 10, 20, -100), 19);
             }},
            {"QKFramePointIsPeak", "null region gives 0",
             [] { EXPECT_EQ(QKFramePointIsPeak(nullptr, 12, 0xF401), 0); }},
            {"QKFramePointIsPeak", "position left of the region gives 0",
             [] { EXPECT_EQ(QKFramePointIsPeak(SquareColumns().get(), 9, 0xF401), 0); }},
            {"QKFramePointIsPeak", "position right of the region gives 0",
             [] { EXPECT_EQ(QKFramePointIsPeak(SquareColumns().get(), 20, 0xF401), 0); }},
            {"QKFramePointIsPeak", "position 65535 gives 0",
             [] { EXPECT_EQ(QKFramePointIsPeak(SquareColumns().get(), 65535, 0xF401), 0); }},
            {"QKFramePointIsPeak", "flags without a test give 0",
             [] { EXPECT_EQ(QKFramePointIsPeak(SquareColumns().get(), 12, 0x7001), 0); }},
        },
        EachPointerNull("QKFrameTopContourGet", {"region", "values"},
                        [](unsigned mask) {
                            RegionPtr region = SquareColumns();
                            // The caller provides the room: one int for each of the region's ten
                            // columns. 77 lies outside the image's 20 rows, so an entry that still
                            // holds it was not written.
                            std::vector<int> values(10, 77);
                            QKFrameTopContourGet(Or(mask, 0, region.get()),
                                                 Or(mask, 1, values.data()));
                            EXPECT_EQ(values[0], mask ? 77 : 5);
                        }),
        EachPointerNull("QKFrameBtmContourGet", {"region", "values"},
                        [](unsigned mask) {
                            RegionPtr region = SquareColumns();
                            std::vector<int> values(10, 77);
                            QKFrameBtmContourGet(Or(mask, 0, region.get()),
                                                 Or(mask, 1, values.data()));
                            // The bottom contour is exclusive, 15 for a square whose last row is
                            // 14. Looking at the last entry shows that the contour was written
                            // through to column 19.
                            EXPECT_EQ(values[9], mask ? 77 : 15);
                        }),
    });
}

QK_API_TABLE(Runs, RunRows());
QK_API_TABLE(Frames, FrameRows());

}  // namespace
