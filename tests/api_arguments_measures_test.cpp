// Wrong arguments to the component measures, holes and rule lines, projections and
// cuts: null components, lists, rectangles, images and arrays, unknown region and axis
// codes, flags that ask for nothing, degenerate components, rectangles outside the image.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "handles.h"
#include "helpers/api_table.h"
#include "helpers/cc_lists.h"
#include "qktoolbox.h"

namespace {

// A 40 x 20 image with a ring (a hole inside) and a bar, and its component list.
ImagePtr Page() {
    // The ring's outline runs through columns and rows 2 and 11, which leaves the 8 x 8 hole of 64
    // pixels that HoleAndRuleRows expects. The bar stops before column 38 and row 17, so ring and
    // bar together span the rectangle 2, 2, 38, 17. Moving either shape changes numbers used
    // further down.
    ImagePtr image(QKImageGenerateEmpty(40, 20, QK_PIXEL_BINARY, 0, 0));
    QKImageRectBoundSet(image.get(), 2, 2, 11, 11, 1);
    QKImageRectSet(image.get(), _qk_rect{15, 15, 38, 17}, 1);
    return image;
}

CCLinePtr PageList() {
    // The image handle ends with this function, so the rows work on a list whose source image is
    // already gone.
    ImagePtr image = Page();
    return CCLinePtr(QKCCLineGet(image.get()));
}

// One row or column of the 40 x 20 page holds at most 40 pixels, so a real count cannot be
// mistaken for this value.
const unsigned short kUntouched = 7777;

// A profile array preset so that a write shows.
std::vector<unsigned short> Preset() {
    // 64 entries cover the 40 columns of the page and also the 41 that the widest rectangle in
    // kOutside asks for. A call that wrongly accepts that rectangle then writes inside the array
    // and fails the comparison instead of damaging memory.
    return std::vector<unsigned short>(64, kUntouched);
}

// The fixed rows come first, then loops append rows for families of functions and bad codes. The
// lambdas run only after this function has returned, so they capture copies and build their own
// page instead of referring to locals here.
std::vector<ApiCase> MeasureRows() {
    using Relation = short (*)(_qk_cc*, _qk_cc*);
    using Finder = _qk_cc* (*)(unsigned short, unsigned short, _qk_rect*, _qk_cc_line*);
    std::vector<ApiCase> rows = {
        {"QKCCRunRegionGet", "null component gives null",
         [] { EXPECT_EQ(QKCCRunRegionGet(nullptr, 1), nullptr); }},
        {"QKCCLineDistance", "empty list gives 32767",
         [] {
             // The component is a real one from the page, so the answer can only come from the
             // list having nothing to measure against. Null arguments give the same 32767 further
             // down.
             CCLinePtr list = PageList();
             CCLinePtr empty(QKCCLineNew(nullptr));
             EXPECT_EQ(QKCCLineDistance(list->head, empty.get(), 1), 32767);
         }},
        {"QKCCAspectRatio", "null component gives 0",
         [] { EXPECT_EQ(QKCCAspectRatio(nullptr), 0); }},
        {"QKCCAspectRatio", "height 0 gives 0",
         [] {
             // Top and bottom are both 4, so the height is 4 - 4 = 0 while the width is 9 - 3 = 6.
             // A plain width by height division would fail here.
             CCPtr cc(MakeCC(3, 4, 9, 4));
             EXPECT_EQ(QKCCAspectRatio(cc.get()), 0);
         }},
        {"QKCCDensityRatio", "null component gives 0",
         [] { EXPECT_EQ(QKCCDensityRatio(nullptr), 0); }},
        {"QKCCDensityRatio", "zero area gives 0",
         [] {
             // Left and right are both 3, so the area is 0 x 5 = 0. The last argument is 5 and not
             // 0, which means the expected 0 has to come from a check on the area and not from an
             // empty component.
             CCPtr cc(MakeCC(3, 4, 3, 9, 5));
             EXPECT_EQ(QKCCDensityRatio(cc.get()), 0);
         }},
        {"QKCCLineStrokeWidth", "null list gives 0",
         [] { EXPECT_EQ(QKCCLineStrokeWidth(nullptr, 3), 0); }},
        {"QKCCLineStrokeWidth", "flags without rows or columns give 0",
         [] { EXPECT_EQ(QKCCLineStrokeWidth(PageList().get(), 0xFC), 0); }},
        {"QKCCRunRegionGet", "inverted rectangle gives null and keeps the component",
         [] {
             // Left 9 lies beyond right 3, so the width would be -6, while the rows 1 to 4 are in
             // order. One bad axis is enough for a refusal.
             CCPtr cc(MakeCC(9, 1, 3, 4, 3));
             AppendRun(cc.get(), 3, 6, 1);
             EXPECT_EQ(QKCCRunRegionGet(cc.get(), 1), nullptr);
             // A refusal has to come before any work on the component: its runs are still attached
             // and no region has been stored on it.
             EXPECT_NE(cc->first_run, nullptr);
             EXPECT_EQ(cc->row_region, nullptr);
         }},
    };
    // 3 has both low bits set and is still refused, which shows that the argument is one code out
    // of a list and not a mask that could ask for two regions at once. 255 is the top of the
    // unsigned char range.
    for (int which : {0, 3, 255})
        rows.push_back(
            {"QKCCRunRegionGet",
             "which " + std::to_string(which) + " gives null but builds the regions", [which] {
                 CCLinePtr list = PageList();
                 EXPECT_EQ(QKCCRunRegionGet(list->head, static_cast<unsigned char>(which)),
                           nullptr);
                 // The regions are stored on the component before the code is looked at, so a null
                 // answer here does not mean that the component was left alone. This differs from
                 // the inverted rectangle above, where nothing is stored.
                 EXPECT_NE(list->head->row_region, nullptr);
                 EXPECT_NE(list->head->column_region, nullptr);
             }});
    for (int axis : {0, 3, 255})
        rows.push_back(
            {"QKCCDistance", "axis " + std::to_string(axis) + " gives 0", [axis] {
                 CCLinePtr list = PageList();
                 // Ring and bar are apart on both axes, the ring ending at 11 and the bar starting
                 // at 15. The 0 is therefore the answer for an unknown axis and not the distance
                 // of two touching components.
                 EXPECT_EQ(QKCCDistance(list->head, list->tail, static_cast<unsigned char>(axis)),
                           0);
             }});
    // Both relations share one signature, so a table of function pointers lets the same null check
    // serve the two.
    const std::pair<const char*, Relation> relations[] = {{"QKCCLeftCC", QKCCLeftCC},
                                                          {"QKCCAboveCC", QKCCAboveCC}};
    for (const auto& [name, relation] : relations) {
        // C++17 does not let a lambda capture a structured binding by its name, hence the capture
        // with an initializer. It also copies the function pointer, which matters because the
        // relations array is gone when the row runs.
        const auto each = EachPointerNull(name, {"a", "b"}, [relation = relation](unsigned mask) {
            CCLinePtr list = PageList();
            // Or passes null for the argument whose bit is set in the mask: bit 0 stands for the
            // first name in the list above and bit 1 for the second. Mask 1 makes a null, mask 2
            // makes b null.
            EXPECT_EQ(relation(Or(mask, 0, list->head), Or(mask, 1, list->tail)), -1);
        });
        rows.insert(rows.end(), each.begin(), each.end());
    }
    const auto distance = EachPointerNull("QKCCDistance", {"a", "b"}, [](unsigned mask) {
        CCLinePtr list = PageList();
        // The null answer is 0 here but 32767 for the distances to a list below, so the two kinds
        // of result must not be tested in the same way.
        EXPECT_EQ(QKCCDistance(Or(mask, 0, list->head), Or(mask, 1, list->tail), 1), 0);
    });
    const auto to_list = EachPointerNull("QKCCLineDistance", {"cc", "list"}, [](unsigned mask) {
        CCLinePtr list = PageList();
        EXPECT_EQ(QKCCLineDistance(Or(mask, 0, list->head), Or(mask, 1, list.get()), 1), 32767);
    });
    const auto from_rect =
        EachPointerNull("QKCCLineDistanceFromRect", {"list", "rect"}, [](unsigned mask) {
            CCLinePtr list = PageList();
            // The rectangle is small but valid, with a width and height of 1, so a refusal can
            // only be caused by the null argument.
            _qk_rect rect{0, 0, 1, 1};
            EXPECT_EQ(QKCCLineDistanceFromRect(Or(mask, 0, list.get()), Or(mask, 1, &rect), 0, 1),
                      32767);
        });
    // Pointers to the groups avoid copying the vectors, which stay alive until the function
    // returns.
    for (const auto* group : {&distance, &to_list, &from_rect})
        rows.insert(rows.end(), group->begin(), group->end());
    // Each search with a point on the edge it searches from (rect 2, 2, 38, 17).
    struct Search {
        const char* name;
        Finder finder;
        unsigned short x, y;
    };
    // The points for top and left, (5, 2) and (2, 5), lie on the ring's own outline, and null is
    // still expected: black pixels under the point do not count as a find. The points for bottom
    // and right use 17 and 38, one past the last row and column of the bar.
    const Search searches[] = {{"QKFindTopCC", QKFindTopCC, 5, 2},
                               {"QKFindBottomCC", QKFindBottomCC, 5, 17},
                               {"QKFindLeftCC", QKFindLeftCC, 2, 5},
                               {"QKFindRightCC", QKFindRightCC, 38, 5}};
    for (const Search& search : searches) {
        const auto each =
            EachPointerNull(search.name, {"rect", "list"}, [finder = search.finder](unsigned mask) {
                CCLinePtr list = PageList();
                _qk_rect rect{0, 0, 40, 20};
                // The point (5, 5) is inside the ring's hole with the outline on all four sides,
                // and the rectangle covers the page. The null result is therefore not explained by
                // empty surroundings.
                EXPECT_EQ(finder(5, 5, Or(mask, 0, &rect), Or(mask, 1, list.get())), nullptr);
            });
        rows.insert(rows.end(), each.begin(), each.end());
        // The whole Search entry is captured by value, since the searches array is a local that
        // ends before the row runs.
        rows.push_back({search.name, "point on the searched edge gives null", [search] {
                            CCLinePtr list = PageList();
                            _qk_rect rect{2, 2, 38, 17};
                            EXPECT_EQ(search.finder(search.x, search.y, &rect, list.get()),
                                      nullptr);
                        }});
        rows.push_back({search.name, "empty list gives null", [finder = search.finder] {
                            // An empty list is a valid object without components, a different case
                            // from the null list covered by the mask rows.
                            CCLinePtr empty(QKCCLineNew(nullptr));
                            _qk_rect rect{0, 0, 40, 20};
                            EXPECT_EQ(finder(5, 5, &rect, empty.get()), nullptr);
                        }});
    }
    return rows;
}

std::vector<ApiCase> HoleAndRuleRows() {
    std::vector<ApiCase> rows = {
        {"QKImageFindHole", "rectangle past the image is clamped",
         [] {
             ImagePtr image = Page();
             // The far corner is cut back to 40 and 20 here, whereas the projections and cuts
             // further down refuse a rectangle that is just one column too wide.
             _qk_rect rect{0, 0, 65535, 65535};
             CCLinePtr holes(QKImageFindHole(image.get(), &rect, 0));
             ASSERT_NE(holes, nullptr);
             // The hole takes columns 3 to 10 and rows 3 to 10, so 8 x 8 = 64 pixels. Getting the
             // full count shows that the clamped rectangle still contains the entire ring.
             EXPECT_EQ(holes->head->pixel_count, 64);
         }},
        {"QKImageFindHole", "inverted rectangle gives null",
         [] {
             ImagePtr image = Page();
             // All four values lie within the page, so clamping cannot repair the rectangle: left
             // 30 stays beyond right 1 and top 15 below bottom 1.
             _qk_rect rect{30, 15, 1, 1};
             EXPECT_EQ(QKImageFindHole(image.get(), &rect, 0), nullptr);
         }},
        {"QKCCFindHole", "null component gives null",
         [] { EXPECT_EQ(QKCCFindHole(nullptr), nullptr); }},
        {"QKCCFindHole", "component without pixel data gives null",
         [] {
             // 36 is the pixel count of a one pixel outline around a 10 x 10 box, 4 x 10 - 4. The
             // numbers alone suggest a hole of 64 pixels, but without runs there is nothing to
             // trace it from.
             CCPtr cc(MakeCC(0, 0, 10, 10, 36));
             EXPECT_EQ(QKCCFindHole(cc.get()), nullptr);
         }},
        {"QKCCFindHole", "component of zero size gives null",
         [] {
             CCPtr cc(MakeCC(4, 4, 4, 4));
             EXPECT_EQ(QKCCFindHole(cc.get()), nullptr);
         }},
        {"QKCCLineSelectHorizontalLine", "null list gives null",
         [] { EXPECT_EQ(QKCCLineSelectHorizontalLine(nullptr), nullptr); }},
        {"QKCCLineSelectVerticalLine", "null list gives null",
         [] { EXPECT_EQ(QKCCLineSelectVerticalLine(nullptr), nullptr); }},
        {"QKCCLineSelectVerticalLine", "list without rules gives null",
         [] { EXPECT_EQ(QKCCLineSelectVerticalLine(PageList().get()), nullptr); }},
        {"QKCCLineSelectHorizontalLine", "components without area are never chosen",
         [] {
             // Both components are 40 wide and 0 high, a shape that a test on length against
             // thickness could take for a perfect rule. One has a pixel count of 40 and the other
             // 0, so the count does not rescue a component without area.
             CCLinePtr list(LinkList({MakeCC(0, 5, 40, 5, 40), MakeCC(0, 9, 40, 9, 0)}));
             EXPECT_EQ(QKCCLineSelectHorizontalLine(list.get()), nullptr);
         }},
    };
    const auto image_holes =
        EachPointerNull("QKImageFindHole", {"image", "rect"}, [](unsigned mask) {
            ImagePtr image = Page();
            // The rectangle covers the whole page, in which the first row of this table does find
            // a hole, so null has to come from the missing argument.
            _qk_rect rect{0, 0, 40, 20};
            EXPECT_EQ(QKImageFindHole(Or(mask, 0, image.get()), Or(mask, 1, &rect), 0), nullptr);
        });
    rows.insert(rows.end(), image_holes.begin(), image_holes.end());
    return rows;
}

// A rectangle of the page that is not inside it, for the image projections and cuts.
struct Outside {
    const char* what;
    // Right and bottom are exclusive, so 40 and 20 are still valid on this page and 41 and 21 are
    // the first values past it. The inverted entries keep all their values inside the page so that
    // only the order is wrong.
    _qk_rect rect;
};
const Outside kOutside[] = {
    {"right past the width", {0, 0, 41, 20}},
    {"bottom past the height", {0, 0, 40, 21}},
    {"inverted columns", {30, 0, 10, 20}},
    {"inverted rows", {0, 15, 40, 5}},
};

std::vector<ApiCase> ProjectionRows() {
    std::vector<ApiCase> rows = {
        {"QKImageProjection", "flags without rows or columns add nothing",
         [] {
             ImagePtr image = Page();
             std::vector<unsigned short> values = Preset();
             // 0x7FC sets bits 2 to 10 and leaves bits 0 and 1 clear, the two that ask for rows or
             // columns. The remaining flags must not start a projection by themselves.
             QKImageProjection(image.get(), nullptr, 0x7FC, values.data());
             EXPECT_EQ(values, Preset());
         }},
        {"QKCCLineProjection", "flags without rows or columns add nothing",
         [] {
             std::vector<unsigned short> values = Preset();
             // The temporary list lives until the end of the full call expression, so the pointer
             // stays valid during the call.
             QKCCLineProjection(PageList().get(), 0x700, values.data());
             EXPECT_EQ(values, Preset());
         }},
        {"QKRunRegionProjection", "flags without rows or columns add nothing",
         [] {
             ImagePtr image = Page();
             RegionPtr region(QKRunRegionGet(image.get(), nullptr, 1, 0));
             std::vector<unsigned short> values = Preset();
             QKRunRegionProjection(region.get(), 0x7FC, values.data());
             EXPECT_EQ(values, Preset());
         }},
        {"QKImageGetCompactRect", "flags without rows or columns change nothing",
         [] {
             ImagePtr image = Page();
             // The black pixels fill only 2, 2, 38, 17, so a call that did shrink the rectangle
             // would change all four sides.
             _qk_rect rect{0, 0, 40, 20};
             QKImageGetCompactRect(image.get(), &rect, 0x7FC);
             EXPECT_TRUE(RectIs(rect, 0, 0, 40, 20));
         }},
        {"QKImageFindCutPoint", "flags without rows or columns give 0",
         [] {
             ImagePtr image = Page();
             _qk_rect rect{0, 0, 40, 20};
             std::vector<unsigned short> runs = Preset();
             EXPECT_EQ(QKImageFindCutPoint(image.get(), &rect, 0x7FC, runs.data(), 1, 0, 0), 0);
             EXPECT_EQ(runs, Preset());
         }},
        {"QKCCLineGetProjectionCuts", "null list stores null",
         [] {
             // The pointer is given its own address as a value that is not null, so a stored null
             // can be told from an output left alone. It is compared but not dereferenced.
             _qk_array* rows_out = reinterpret_cast<_qk_array*>(&rows_out);
             _qk_array* columns_out = rows_out;
             QKCCLineGetProjectionCuts(nullptr, 0, &rows_out, &columns_out);
             EXPECT_EQ(rows_out, nullptr);
             EXPECT_EQ(columns_out, nullptr);
         }},
        {"QKCCLineGetProjectionCuts", "no output pointers make nothing",
         [] { QKCCLineGetProjectionCuts(PageList().get(), 0, nullptr, nullptr); }},
        {"QKCCLineGetProjectionCuts", "empty list gives arrays of capacity 0",
         [] {
             CCLinePtr empty(QKCCLineNew(nullptr));
             _qk_array* rows_out = nullptr;
             _qk_array* columns_out = nullptr;
             QKCCLineGetProjectionCuts(empty.get(), QK_PROJ_CUT_EMPTY, &rows_out, &columns_out);
             // The handles take over the arrays before the asserts, because a failed ASSERT leaves
             // the function at once and raw pointers would then leak. A null list stores nulls,
             // but an empty list makes two real arrays that the caller has to free.
             ArrayPtr r(rows_out), c(columns_out);
             ASSERT_NE(r, nullptr);
             ASSERT_NE(c, nullptr);
             EXPECT_EQ(QKArrayGetSize(r.get()), 0);
             EXPECT_EQ(QKArrayGetSize(c.get()), 0);
         }},
    };
    for (const Outside& bad : kOutside) {
        const std::string what = bad.what;
        const _qk_rect rect = bad.rect;
        rows.push_back({"QKImageProjection", what + " adds nothing", [rect] {
                            ImagePtr image = Page();
                            // The captured rect is const inside the lambda and the call takes a
                            // plain pointer, so it gets a copy.
                            _qk_rect r = rect;
                            std::vector<unsigned short> values = Preset();
                            QKImageProjection(image.get(), &r, QK_PROJ_ROWS, values.data());
                            // Each bad rectangle is tried in both directions. Inverted columns,
                            // for example, leave the row range 0 to 20 in order, and the row
                            // projection must still refuse.
                            QKImageProjection(image.get(), &r, QK_PROJ_COLUMNS, values.data());
                            EXPECT_EQ(values, Preset());
                        }});
        rows.push_back({"QKImageGetCompactRect", what + " changes nothing", [rect] {
                            ImagePtr image = Page();
                            _qk_rect r = rect;
                            QKImageGetCompactRect(image.get(), &r, 3);
                            // Comparing with the original values shows that a bad rectangle is
                            // neither clamped nor has its sides swapped.
                            EXPECT_TRUE(RectIs(r, rect.left, rect.top, rect.right, rect.bottom));
                        }});
        rows.push_back(
            {"QKImageFindCutPoint", what + " gives 0", [rect] {
                 ImagePtr image = Page();
                 _qk_rect r = rect;
                 std::vector<unsigned short> runs = Preset();
                 EXPECT_EQ(QKImageFindCutPoint(image.get(), &r, QK_PROJ_ROWS, runs.data(), 1, 0, 0),
                           0);
                 EXPECT_EQ(
                     QKImageFindCutPoint(image.get(), &r, QK_PROJ_COLUMNS, runs.data(), 0, 0, 0),
                     0);
                 // The run buffer is shared by both calls, so a single comparison covers the two
                 // directions.
                 EXPECT_EQ(runs, Preset());
             }});
    }
    const auto image = EachPointerNull("QKImageProjection", {"image", "values"}, [](unsigned mask) {
        ImagePtr page = Page();
        std::vector<unsigned short> values = Preset();
        QKImageProjection(Or(mask, 0, page.get()), nullptr, QK_PROJ_ROWS,
                          Or(mask, 1, values.data()));
        // When the values pointer is the null one, the vector is not passed at all and stays as it
        // was. That case then checks only that the call returns.
        EXPECT_EQ(values, Preset());
    });
    const auto list = EachPointerNull("QKCCLineProjection", {"list", "values"}, [](unsigned mask) {
        CCLinePtr page = PageList();
        std::vector<unsigned short> values = Preset();
        QKCCLineProjection(Or(mask, 0, page.get()), QK_PROJ_COLUMNS | QK_PROJ_PIXELS,
                           Or(mask, 1, values.data()));
        EXPECT_EQ(values, Preset());
    });
    const auto region =
        EachPointerNull("QKRunRegionProjection", {"region", "values"}, [](unsigned mask) {
            ImagePtr page = Page();
            // The region is built with direction 90 here and with 0 in the flag row above, so both
            // run directions reach the projection.
            RegionPtr r(QKRunRegionGet(page.get(), nullptr, 1, 90));
            std::vector<unsigned short> values = Preset();
            QKRunRegionProjection(Or(mask, 0, r.get()), QK_PROJ_ROWS, Or(mask, 1, values.data()));
            EXPECT_EQ(values, Preset());
        });
    const auto compact =
        EachPointerNull("QKImageGetCompactRect", {"image", "rect"}, [](unsigned mask) {
            ImagePtr page = Page();
            _qk_rect rect{0, 0, 40, 20};
            QKImageGetCompactRect(Or(mask, 0, page.get()), Or(mask, 1, &rect), 3);
            // The full page rectangle would shrink to the content if the call went through, so
            // this check notices a missing refusal when the image is null.
            EXPECT_TRUE(RectIs(rect, 0, 0, 40, 20));
        });
    const auto cuts =
        EachPointerNull("QKImageFindCutPoint", {"image", "rect", "runs"}, [](unsigned mask) {
            ImagePtr page = Page();
            _qk_rect rect{0, 0, 40, 20};
            std::vector<unsigned short> runs = Preset();
            // Bit 2 stands for the run buffer, the third name in the list. The cut search needs it
            // as working space, and without it the answer is 0 as for a missing image or
            // rectangle.
            EXPECT_EQ(QKImageFindCutPoint(Or(mask, 0, page.get()), Or(mask, 1, &rect), QK_PROJ_ROWS,
                                          Or(mask, 2, runs.data()), 1, 0, 0),
                      0);
            EXPECT_EQ(runs, Preset());
        });
    for (const auto* group : {&image, &list, &region, &compact, &cuts})
        rows.insert(rows.end(), group->begin(), group->end());
    return rows;
}

QK_API_TABLE(Measures, MeasureRows());
QK_API_TABLE(HolesAndRules, HoleAndRuleRows());
QK_API_TABLE(Projections, ProjectionRows());

}  // namespace
