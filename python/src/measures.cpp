// Measures of components: shape distances, ratios, stroke width, edge searches,
// holes and rule lines.

#include "components.h"

namespace qkpy {

namespace {

// One of a component's run regions, lent with the store as its owner.
RunRegion component_region(const Component& self, unsigned char which) {
    // The shared_ptr points at the region but shares ownership of the store, so a RunRegion keeps
    // the whole store alive, and letting go of it gives up a share of the store instead of freeing
    // the region on its own. A null region is turned into bad_alloc only after with_pixels has
    // returned.
    _qk_run_region* region = nullptr;
    with_pixels(*self.store, [&] { region = QKCCRunRegionGet(self.cc, which); });
    if (!region) throw std::bad_alloc();
    return RunRegion{std::shared_ptr<void>(self.store, region), region};
}

template <typename Measure>
auto pair_measure(const Component& a, const Component& b, Measure measure) {
    // The result has the type the library function returns and starts at zero; the lambda hands
    // its value out by reference. Both stores go to with_pixels because the components may come
    // from different lists. The order of a and b is kept, which matters for left_of and above.
    decltype(measure(a.cc, b.cc)) result{};
    with_pixels(*a.store, *b.store, [&] { result = measure(a.cc, b.cc); });
    return result;
}

ComponentList list_result(const std::function<_qk_cc_line*()>& search, ComponentStore& store) {
    // What the search finds becomes a list of its own through adopt_list, unlike in at_edge, whose
    // component stays in the store searched. `store` must be the one `search` reads.
    _qk_cc_line* found = nullptr;
    with_pixels(store, [&] { found = search(); });
    return adopt_list(found);
}

unsigned char stroke_flags(bool rows, bool columns) {
    // With neither asked for, no flag would be set and there would be nothing to count, so this is
    // an error and not a width of 0. Both together give the two flags joined.
    if (!rows && !columns) throw py::value_error("count the runs of rows, of columns or both");
    return (rows ? QK_CC_STROKE_ROWS : 0) | (columns ? QK_CC_STROKE_COLUMNS : 0);
}

using EdgeSearch = _qk_cc* (*)(unsigned short, unsigned short, _qk_rect*, _qk_cc_line*);

// The four searches share one signature, so at_edge can call whichever is chosen in the same way.
// Names are matched exactly: 'Top' raises ValueError.
EdgeSearch edge_search(const std::string& side) {
    if (side == "top") return QKFindTopCC;
    if (side == "bottom") return QKFindBottomCC;
    if (side == "left") return QKFindLeftCC;
    if (side == "right") return QKFindRightCC;
    throw py::value_error("side is 'top', 'bottom', 'left' or 'right', got '" + side + "'");
}

py::object at_edge(const ComponentList& self, const std::string& side, int x, int y,
                   py::handle rect) {
    // The arguments are converted before with_pixels, so a wrong one raises before the search
    // starts. `side` is looked at first, then rect, x and y.
    EdgeSearch search = edge_search(side);
    _qk_rect area = rect_argument(rect, "rect");
    unsigned short column = coordinate(x, "x"), row = coordinate(y, "y");
    _qk_cc* found = nullptr;
    with_pixels(*self.store, [&] { found = search(column, row, &area, self.store->list); });
    if (!found) return py::none();
    // `found` is one of the list's own components, so the new object shares the store and keeps it
    // alive after the caller lets go of the list.
    return py::cast(Component{self.store, found});
}

}  // namespace

void bind_measures(py::module_& module, ComponentClass& component, ListClass& list) {
    component
        .def_property_readonly(
            "row_region",
            [](const Component& self) { return component_region(self, QK_CC_ROW_REGION); },
            R"doc(
The component's pixels as a RunRegion of rows over exactly its box, built on first
use and kept with the component (its runs then come from this region).
)doc")
        .def_property_readonly(
            "column_region",
            [](const Component& self) { return component_region(self, QK_CC_COLUMN_REGION); },
            "The component's pixels as a RunRegion of columns over exactly its box.")
        .def(
            "left_of",
            [](const Component& self, const Component& other) {
                return pair_measure(self, other, QKCCLeftCC);
            },
            py::arg("other"), R"doc(
0 when this box ends at or before `other`'s begins horizontally; when the boxes
interleave, the smallest number of clear pixels between this component and `other`
over their shared rows if it is positive on every one; else -1.
)doc")
        .def(
            "above",
            [](const Component& self, const Component& other) {
                return pair_measure(self, other, QKCCAboveCC);
            },
            py::arg("other"),
            "left_of() vertically: 0, the smallest positive gap over the "
            "shared columns, or -1.")
        .def(
            "distance",
            [](const Component& self, const Component& other, bool vertical) {
                unsigned char axis = vertical ? QK_CC_DISTANCE_VERTICAL : QK_CC_DISTANCE_HORIZONTAL;
                // pair_measure calls its measure with two components only, so the lambda carries
                // the axis along as the third argument.
                return pair_measure(
                    self, other, [axis](_qk_cc* a, _qk_cc* b) { return QKCCDistance(a, b, axis); });
            },
            py::arg("other"), py::arg("vertical") = false, R"doc(
The distance to `other` following the pixel shapes, along rows (or columns with
vertical=True): 0 when the shapes touch or overlap; the clear gap when they
interleave; for boxes apart the larger of the box gap and the smallest gap on the
shared lines, or of the box gap and the union's width (height) when they share none.
)doc")
        .def(
            "aspect_ratio",
            [](const Component& self) {
                unsigned char ratio = 0;
                with_pixels(*self.store, [&] { ratio = QKCCAspectRatio(self.cc); });
                return ratio;
            },
            "100 * the widest row span / height, at most 255 (0 for a height of 0).")
        .def(
            "density", [](const Component& self) { return QKCCDensityRatio(self.cc); },
            "100 * pixel_count / (height * width), in whole percent (0 for no area).")
        .def(
            "holes",
            [](const Component& self) {
                // The search starts from this component alone, while the store passed is the one
                // that holds it.
                return list_result([&] { return QKCCFindHole(self.cc); }, *self.store);
            },
            R"doc(
The component's holes, its enclosed clear regions, as a ComponentList in page
coordinates, largest first; empty when it has none.
)doc");

    list.def(
            "stroke_width",
            [](const ComponentList& self, bool rows, bool columns) {
                // The flags are made first, so rows=False with columns=False raises before the
                // library is called. With both True, the runs of the two directions are counted
                // together.
                unsigned char flags = stroke_flags(rows, columns);
                unsigned short width = 0;
                with_pixels(*self.store,
                            [&] { width = QKCCLineStrokeWidth(self.store->list, flags); });
                return width;
            },
            py::arg("rows") = true, py::arg("columns") = true, R"doc(
The most frequent run length over the components' row runs (rows=True) and column
runs (columns=True), ties to the shorter; 0 when there is no run.
)doc")
        .def(
            "distance_to",
            [](const ComponentList& self, const Component& component, bool vertical) {
                unsigned short distance = 0;
                // The component may come from another list than this one, so both stores are
                // passed. The library takes the component first and the list second, the reverse
                // of this method's own order.
                with_pixels(*self.store, *component.store, [&] {
                    distance = QKCCLineDistance(component.cc, self.store->list, vertical ? 1 : 0);
                });
                return distance;
            },
            py::arg("component"), py::arg("vertical") = false, R"doc(
The smallest distance from `component` to the list's components: box gaps (the sum
of the horizontal and vertical gaps), or with vertical=True the vertical shape
distance. 0 for a component of the list, 32767 for an empty list.
)doc")
        .def(
            "distance_from_rect",
            [](const ComponentList& self, py::handle rect, int position, int mode) {
                // The rect is converted before with_pixels into a local that outlives the call,
                // since the library is given its address.
                _qk_rect area = rect_argument(rect, "rect");
                int distance = 0;
                with_pixels(*self.store, [&] {
                    distance = QKCCLineDistanceFromRect(self.store->list, &area, position, mode);
                });
                return distance;
            },
            py::arg("rect"), py::arg("position") = 0, py::arg("mode") = QK_DIST_GAP_SUM, R"doc(
The smallest box distance of kind `mode` (DIST_H_GAP, DIST_V_GAP, DIST_GAP_SUM,
DIST_CENTRE) from `rect` to the components whose position relative to it holds every
POS_ bit of `position` (0 admits all); 32767 when none is admitted.
)doc")
        .def("at_edge", &at_edge, py::arg("side"), py::arg("x"), py::arg("y"), py::arg("rect"),
             R"doc(
The last component at edge `side` ('top', 'bottom', 'left', 'right') of `rect` whose
pixels touch the point (x, y) from that side ('top': a component starting at the
top edge, not reaching the bottom one, whose column x ends at row y - 1; the others
alike), or None.
)doc")
        .def(
            "horizontal_lines",
            [](const ComponentList& self) {
                // The search goes through the whole list. As it gives copies, the result is
                // adopted as a list of its own instead of sharing this store.
                return list_result([&] { return QKCCLineSelectHorizontalLine(self.store->list); },
                                   *self.store);
            },
            R"doc(
Copies of the components that look like horizontal rules (at least 9 wide, more than
twice as wide as high, at least 81 percent of the box set), top to bottom.
)doc")
        .def(
            "vertical_lines",
            [](const ComponentList& self) {
                return list_result([&] { return QKCCLineSelectVerticalLine(self.store->list); },
                                   *self.store);
            },
            "Copies of the components that look like vertical rules, left to right.");

    module.def(
        "holes",
        [](py::handle image, py::object rect, bool black, py::handle threshold) {
            // Holds the image for the whole call, including the stretch without the interpreter
            // lock. It is declared outside that block so that it is destroyed with the lock held
            // again.
            ImageArgument source(image, threshold);
            // Without a rect the area is the whole image: 640 x 480 gives {0, 0, 640, 480}.
            _qk_rect area{0, 0, source.get()->width, source.get()->height};
            if (!rect.is_none()) area = rect_argument(rect, "rect");
            _qk_cc_line* found;
            {
                // There is no ComponentStore here to pass to with_pixels, so the lock is released
                // directly. The inner block ends before adopt_list, which therefore runs with the
                // lock held.
                py::gil_scoped_release unlocked;
                found = QKImageFindHole(source.get(), &area, black ? 1 : 0);
            }
            return adopt_list(found);
        },
        py::arg("image"), py::arg("rect") = py::none(), py::arg("black") = false,
        py::arg("threshold") = py::none(), R"doc(
The 4-connected components of clear pixels (or of set pixels with black=True) of
rect (the whole image when None) that touch none of its edges, largest first: the
holes of whatever encloses them.
)doc");
}

}  // namespace qkpy
