// Pages of every width from 65520 to 65535 made from a caller's raster, as a page
// reader hands them over, with ink in the last column: the widened width of the
// constructors stays whole (the span of 65536 columns past 65528 used to wrap to 0 and
// leave an image without pixels), and extraction in both connectivities and both
// colours, run regions, projections and holes all reach the last column.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "cc_extract_reference.h"
#include "handles.h"
#include "helpers/region_checks.h"
#include "qktoolbox.h"
#include "runs_reference.h"

namespace {

constexpr int kRows = 8;
constexpr int kWidestImage = 65535;

// A page raster of `width` columns, rows stride bytes apart (one spare byte a row):
// a dot at (0, 0); a 3 x 3 ring with one hole whose right side is the last column
// (rows 1 to 3); a diagonal step (last, 5) - (last - 1, 6), joined only with
// 8-connectivity; and row 7 set from the first column to the last.
struct Raster {
    int width, stride;
    std::vector<unsigned char> bytes;

    explicit Raster(int w) : width(w), stride((w + 7) / 8 + 1), bytes(stride * kRows, 0) {
        const int last = w - 1;
        set(0, 0);
        for (int y = 1; y <= 3; ++y)
            for (int x = last - 2; x <= last; ++x)
                if (!(y == 2 && x == last - 1)) set(x, y);
        set(last, 5);
        set(last - 1, 6);
        for (int x = 0; x < w; ++x)
            set(x, 7);
    }
    void set(int x, int y) { bytes[y * stride + x / 8] |= 0x80 >> (x % 8); }
};

class WidestPages : public testing::TestWithParam<int> {};

TEST_P(WidestPages, EveryOperationReachesTheLastColumn) {
    const int w = GetParam();
    const Raster raster(w);
    _qk_rect whole;
    QKRectAssign(&whole, 0, 0, w, kRows);
    ImagePtr image(QKImageGenerate(&whole, QK_CONVERT_BINARY,
                                   const_cast<unsigned char*>(raster.bytes.data()),
                                   static_cast<unsigned short>(raster.stride), 0, 300, 300));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, std::min((w + 7) / 8 * 8, kWidestImage));
    EXPECT_EQ(image->line_bytes, (w + 7) / 8);
    for (int y = 0; y < kRows; ++y)
        ASSERT_TRUE(std::equal(image->line_table[y], image->line_table[y] + image->line_bytes,
                               raster.bytes.begin() + y * raster.stride))
            << "row " << y;
    const int width = image->width;

    // Components of both colours and both connectivities against a flood fill.
    const cc_extract_reference::Box box{0, 0, width, kRows};
    for (const bool black : {true, false})
        for (const bool four : {false, true}) {
            SCOPED_TRACE(testing::Message() << (black ? "black" : "white") << (four ? " 4" : " 8"));
            const int property =
                (black ? QK_GETCC_BLACK : QK_GETCC_WHITE) | (four ? QK_GETCC_FOUR_CONNECTED : 0);
            OptionPtr option(QKGetCCOptionCreate(image.get(), nullptr, property, 1, 1));
            CCLinePtr list(QKCCLineGet(option.get()));
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(
                cc_extract_reference::DiffFromLabelling(
                    list.get(), cc_extract_reference::FloodFill(image.get(), box, black, !four)),
                "");
            if (!black) continue;
            // The components at the right: the ring, then the step with row 7 (8-connected)
            // or the step's upper pixel alone (4-connected); each ends at the last column.
            int at_right = 0;
            for (const _qk_cc* cc = list->head; cc; cc = cc->next)
                at_right += cc->rect.right == w;
            EXPECT_EQ(at_right, four ? 3 : 2);
        }

    // The ring's hole, from the component and from the image.
    CCLinePtr black(QKCCLineGet(image.get()));
    ASSERT_NE(black, nullptr);
    _qk_cc* ring = nullptr;
    for (_qk_cc* cc = black->head; cc; cc = cc->next)
        if (cc->rect.top == 1) ring = cc;
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->rect.right, w);
    CCLinePtr from_component(QKCCFindHole(ring));
    CCLinePtr from_image(QKImageFindHole(image.get(), &whole, 0));
    for (const _qk_cc_line* holes : {from_component.get(), from_image.get()}) {
        ASSERT_NE(holes, nullptr);
        ASSERT_EQ(holes->cc_count, 1);
        EXPECT_EQ(holes->head->rect.left, w - 2);
        EXPECT_EQ(holes->head->rect.top, 2);
        EXPECT_EQ(holes->head->pixel_count, 1);
    }

    // Run regions of both directions and colours, and both profiles, pixel by pixel.
    _qk_rect all;
    QKRectAssign(&all, 0, 0, width, kRows);
    for (const unsigned char color : {1, 0})
        for (const int direction : {QK_RUNS_HORIZONTAL, QK_RUNS_VERTICAL}) {
            SCOPED_TRACE(testing::Message()
                         << "color " << int(color) << " direction " << direction);
            RegionPtr region(QKRunRegionGet(image.get(), nullptr, color, direction));
            ExpectRegionMatches(region.get(), all, color, direction,
                                RefRegion(image.get(), all, color, direction));
        }
    RegionPtr rows(QKRunRegionGet(image.get(), nullptr, 1, QK_RUNS_HORIZONTAL));
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->lines[kRows - 1].last, w) << "row 7 runs to the last column";
    std::vector<unsigned short> row_profile(kRows, 0), column_profile(width, 0);
    QKImageProjection(image.get(), nullptr, QK_PROJ_ROWS, row_profile.data());
    QKImageProjection(image.get(), nullptr, QK_PROJ_COLUMNS, column_profile.data());
    EXPECT_EQ(row_profile, RefRowProfile(image.get(), all));
    EXPECT_EQ(column_profile, RefColumnProfile(image.get(), all));
    EXPECT_EQ(column_profile[w - 1], 5) << "the last column holds five set pixels";
}

// The transposing constructor widens the source's rows the same way: a source of
// `w` rows becomes lines of min(w rounded up to 8, 65535) columns.
TEST_P(WidestPages, TheTransposeOfThatManyRowsKeepsItsLastColumn) {
    const int w = GetParam();
    std::vector<unsigned char> rows(w, 0);
    rows[w - 1] = 0x80;  // source pixel (0, w - 1)
    std::vector<unsigned char*> table(w);
    for (int j = 0; j < w; ++j)
        table[j] = &rows[j];
    _qk_rect rect;
    QKRectAssign(&rect, 0, 0, 8, w);
    ImagePtr image(QKImageGenerateTrans(
        &rect, QK_CONVERT_BINARY, reinterpret_cast<unsigned char*>(table.data()), 0, 0, 0, 0));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, std::min((w + 7) / 8 * 8, kWidestImage));
    EXPECT_EQ(image->line_bytes, (w + 7) / 8);
    EXPECT_EQ(QKImagePixelGet(image.get(), static_cast<unsigned short>(w - 1), 0), 1);
    CCLinePtr list(QKCCLineGet(image.get()));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->cc_count, 1);
    EXPECT_EQ(list->head->rect.left, w - 1);
    EXPECT_EQ(list->head->rect.right, w);
}

INSTANTIATE_TEST_SUITE_P(Widths65520To65535, WidestPages, testing::Range(65520, 65536),
                         [](const auto& info) { return std::to_string(info.param); });

}  // namespace
