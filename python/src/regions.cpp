// Run regions: run-length encodings of image rectangles, with their frame analysis.

#include "common.h"

namespace qkpy {

namespace {

// Checks the value while it is still an int and only then narrows it. In the other order 65536
// would shrink to 0 and pass as rows, and 65626 to 90 and pass as columns.
unsigned short direction_argument(int direction) {
    if (direction != QK_RUNS_HORIZONTAL && direction != QK_RUNS_VERTICAL)
        throw py::value_error("direction is 0 (rows) or 90 (columns), got " +
                              std::to_string(direction));
    return static_cast<unsigned short>(direction);
}

// Turns the Python arguments into library ones, builds the region without the interpreter lock and
// wraps it in a RunRegion that owns it. Everything that touches Python objects or may raise an
// argument error comes before the lock is released.
RunRegion encode(py::handle image, py::object rect, bool black, int direction,
                 py::handle threshold) {
    // Checked first, so a bad direction fails before the image is converted.
    unsigned short lines = direction_argument(direction);
    // Stays all zero when rect is None. The call below then gets a null pointer instead, which
    // selects the whole image.
    _qk_rect area{};
    if (!rect.is_none()) area = rect_argument(rect, "rect");
    // `pixels` is taken from `source`, so `source` has to stay in scope until the region is built.
    ImageArgument source(image, threshold);
    _qk_image* pixels = source.get();
    // right and bottom are exclusive, so they may equal the image size: an image 100 pixels wide
    // accepts right = 100 and refuses 101.
    if (!rect.is_none() && (area.right > pixels->width || area.bottom > pixels->height))
        throw py::value_error("rect reaches past the image");
    // Declared outside the block so that the pointer outlives it: the lock is taken back at the
    // closing brace, before the result is checked and wrapped.
    _qk_run_region* region;
    {
        // Other Python threads may run until the end of this block, so no Python object may be
        // created, changed or released in it. `rect.is_none()` below only compares pointers and
        // takes no reference.
        py::gil_scoped_release unlocked;
        region = QKRunRegionGet(pixels, rect.is_none() ? nullptr : &area, black ? 1 : 0, lines);
    }
    // pybind11 turns this into a Python MemoryError.
    if (!region) throw std::bad_alloc();
    // The shared pointer owns the region and the plain pointer beside it is what the methods read
    // through. Copies of a RunRegion share the owner, and the last one to go frees the region with
    // the library's own function.
    return RunRegion{
        std::shared_ptr<void>(
            region, [](void* owned) { QKRunRegionFree(static_cast<_qk_run_region*>(owned)); }),
        region};
}

// Flattens the runs of all lines into one array in two passes, first counting and then filling,
// because the array's size is fixed when it is made. The records are copies, so the array does not
// depend on the region's lifetime.
py::array region_runs(const RunRegion& self) {
    const _qk_run_region* region = self.region;
    py::ssize_t count = 0;
    for (unsigned line = 0; line < region->line_count; ++line)
        count += region->lines[line].run_count;
    py::array_t<RegionRunRecord> result(count);
    RegionRunRecord* out = result.mutable_data();
    // `out` is not checked against the array's end: this pass must visit exactly the runs counted
    // above. A line without runs adds no record, while a line at 5 with runs 2 to 4 and 7 to 9
    // adds (5, 2, 4) and (5, 7, 9).
    for (unsigned line = 0; line < region->line_count; ++line) {
        const _qk_run_line& current = region->lines[line];
        for (unsigned i = 0; i < current.run_count; ++i)
            *out++ = {current.position, current.runs[i].start, current.runs[i].end};
    }
    // The move hands the reference over to the base type py::array; no elements are copied.
    return std::move(result);
}

// Unlike region_runs(), this keeps a record for a line without runs, so record i belongs to line i
// and the array is as long as the region.
py::array region_lines(const RunRegion& self) {
    const _qk_run_region* region = self.region;
    py::array_t<RegionLineRecord> result(region->line_count);
    RegionLineRecord* out = result.mutable_data();
    for (unsigned line = 0; line < region->line_count; ++line) {
        const _qk_run_line& l = region->lines[line];
        *out++ = {l.position, l.run_count, l.first, l.last, l.run_length, l.extent};
    }
    return std::move(result);
}

// The library writes through a bare pointer, so the array needs one int for each line. The signed
// type leaves room for -1, which tells a line without runs from one whose run starts at 0; the
// `first` field of `lines` is 0 for both.
py::array_t<int> contour(const RunRegion& self, bool top) {
    py::array_t<int> values(self.region->line_count);
    if (top)
        QKFrameTopContourGet(self.region, values.mutable_data());
    else
        QKFrameBtmContourGet(self.region, values.mutable_data());
    return values;
}

// Bounds come back as (low, high), or None when no line of the range has runs.
py::object bound(const RunRegion& self, int start, int stop, bool positions) {
    unsigned short low = 0, high = 0;
    unsigned short from = coordinate(start, "start"), to = coordinate(stop, "stop");
    if (positions)
        QKFrameBoundPosition(self.region, from, to, &low, &high);
    else
        QKFrameBound(self.region, from, to, &low, &high);
    // 0xFFFF in `low` marks an empty result; `high` is not looked at then.
    if (low == 0xFFFF) return py::none();
    return py::make_tuple(low, high);
}

}  // namespace

py::class_<RunRegion> bind_regions(py::module_& module) {
    // The record types have to be registered before an array of them is made, or pybind11 raises
    // an error when `runs` or `lines` is read. The names given here are the field names Python
    // sees.
    PYBIND11_NUMPY_DTYPE(RegionRunRecord, line, start, end);
    PYBIND11_NUMPY_DTYPE(RegionLineRecord, position, run_count, first, last, run_length, extent);

    module.attr("ROWS") = QK_RUNS_HORIZONTAL;
    module.attr("COLUMNS") = QK_RUNS_VERTICAL;
    // The first entry spells out its pair type because the braced ones after it give the compiler
    // nothing to deduce it from.
    for (auto [name, value] : {std::pair<const char*, int>{"FRAME_TOP", QK_FRAME_TOP},
                               {"FRAME_BOTTOM", QK_FRAME_BOTTOM},
                               {"FRAME_FORWARD", QK_FRAME_FORWARD},
                               {"FRAME_MINIMUM", QK_FRAME_MINIMUM},
                               {"FRAME_MAXIMUM", QK_FRAME_MAXIMUM},
                               {"FRAME_PLATEAU_FIRST", QK_FRAME_PLATEAU_FIRST},
                               {"FRAME_PLATEAU_LAST", QK_FRAME_PLATEAU_LAST},
                               {"FRAME_PLATEAU_INNER", QK_FRAME_PLATEAU_INNER},
                               {"FRAME_STRICT", QK_FRAME_STRICT}})
        module.attr(name) = value;

    // The result can be converted to Python only once the RunRegion class is registered, which
    // happens below, before any call can be made.
    module.def("run_region", &encode, py::arg("image"), py::arg("rect") = py::none(),
               py::arg("black") = true, py::arg("direction") = QK_RUNS_HORIZONTAL,
               py::arg("threshold") = py::none(), R"doc(
The run-length encoding of rect (left, top, right, bottom; the whole image when None)
of an image or 2-D array: one line per row (direction ROWS, 0) or per column
(COLUMNS, 90) with the runs of set pixels (black=True) or of clear pixels. The
interpreter lock is released while the region is built.
)doc");

    // No constructor is bound here, so Python code gets its instances from functions that return
    // them.
    py::class_<RunRegion> region(module, "RunRegion", R"doc(
A rectangle of a binary image cut into rows or columns, with the runs of set or of
clear pixels of each line, in absolute coordinates. Returned by run_region() and by
the run regions of components.
)doc");
    // The properties are computed at each access. `runs` and `lines` build a whole array every
    // time, so a loop should keep the array rather than read the property again.
    region
        .def_property_readonly(
            "rect", [](const RunRegion& self) { return rect_tuple(self.region->rect); },
            "The rectangle encoded, (left, top, right, bottom).")
        .def_property_readonly(
            "direction", [](const RunRegion& self) { return self.region->direction; },
            "0 (ROWS): one line per row; 90 (COLUMNS): one line per column.")
        .def_property_readonly(
            "black", [](const RunRegion& self) { return self.region->color != 0; },
            "True when the runs cover set pixels, False for clear pixels.")
        .def(
            "__len__", [](const RunRegion& self) { return self.region->line_count; },
            "The number of lines.")
        .def_property_readonly("runs", &region_runs, R"doc(
A new structured array of every run, line by line: uint16 fields `line` (the
absolute row or column), `start` and `end` (exclusive).
)doc")
        .def_property_readonly("lines", &region_lines, R"doc(
A new structured array, one record per line: uint16 fields `position` (absolute row
or column), `run_count`, `first` (start of the first run), `last` (end of the last),
`run_length` (pixels covered) and `extent` (last - first); 0 for a line without runs.
)doc")
        .def(
            "most_run_length",
            [](const RunRegion& self) { return QKRunRegionMostRunLength(self.region); },
            "The most frequent run length, ties to the shorter; 0 without runs.")
        .def(
            "top_contour", [](const RunRegion& self) { return contour(self, true); },
            "Each line's first (int32 array), -1 for a line without runs.")
        .def(
            "bottom_contour", [](const RunRegion& self) { return contour(self, false); },
            "Each line's last (int32 array), -1 for a line without runs.")
        .def(
            "bound",
            [](const RunRegion& self, int start, int stop) {
                return bound(self, start, stop, false);
            },
            py::arg("start"), py::arg("stop"), R"doc(
(smallest first, largest last) over the lines with runs at positions start to
stop - 1; None when there is none or the range is not within the region.
)doc")
        .def(
            "bound_positions",
            [](const RunRegion& self, int start, int stop) {
                return bound(self, start, stop, true);
            },
            py::arg("start"), py::arg("stop"),
            "The positions of the lines holding the smallest first and the largest last "
            "(the first on ties), as (low, high); None as for bound().")
        .def(
            "density",
            [](const RunRegion& self, int start, int stop) {
                return QKFrameDensity(self.region, coordinate(start, "start"),
                                      coordinate(stop, "stop"));
            },
            py::arg("start"), py::arg("stop"),
            "The percentage (0 to 100) of the lines' bounding area that their runs cover.")
        .def(
            "hollow",
            [](const RunRegion& self, int start, int stop, int position) {
                return QKFrameHollow(self.region, coordinate(start, "start"),
                                     coordinate(stop, "stop"),
                                     coordinate(position, "position")) != 0;
            },
            py::arg("start"), py::arg("stop"), py::arg("position"),
            "True when no run of the lines start to stop - 1 covers `position`.")
        .def(
            "stretch_end",
            [](const RunRegion& self, bool above, int start, int stop, int level) {
                // Here `level` goes through coordinate() like the positions, whereas above_line()
                // and under_line() pass theirs as a signed short.
                return QKFrameUnderOrAboveLine(self.region, above ? 1 : 0,
                                               coordinate(start, "start"), coordinate(stop, "stop"),
                                               coordinate(level, "level"));
            },
            py::arg("above"), py::arg("start"), py::arg("stop"), py::arg("level"), R"doc(
The first position from `start` on that ends a stretch, or `stop` when none does.
above=True: a line with runs whose first is below `level` ends it (empty lines are
skipped); above=False: an empty line or one whose last is beyond `level`.
)doc")
        .def(
            "above_line",
            [](const RunRegion& self, int flags, int start, int stop, int level) {
                return QKFrameAboveLine(self.region, static_cast<unsigned short>(flags),
                                        coordinate(start, "start"), coordinate(stop, "stop"),
                                        static_cast<short>(level));
            },
            py::arg("flags"), py::arg("start"), py::arg("stop"), py::arg("level"), R"doc(
With FRAME_FORWARD: the position before the first line of start to stop - 1 whose
contour (FRAME_TOP: first, FRAME_BOTTOM: last) is greater than `level`, stop - 1 when
none is; without it: the position after the last such line, or `start`.
)doc")
        .def(
            "under_line",
            [](const RunRegion& self, int flags, int start, int stop, int level) {
                // Takes the same flags and the same casts as above_line(), so the two can be
                // called with one set of arguments.
                return QKFrameUnderLine(self.region, static_cast<unsigned short>(flags),
                                        coordinate(start, "start"), coordinate(stop, "stop"),
                                        static_cast<short>(level));
            },
            py::arg("flags"), py::arg("start"), py::arg("stop"), py::arg("level"),
            "above_line() with the opposite test: contours less than `level`.")
        .def(
            "is_peak",
            [](const RunRegion& self, int position, int flags) {
                // `flags` carries several choices at once: the contour, the kind of extreme and
                // the accepted points of a plateau.
                return QKFramePointIsPeak(self.region, coordinate(position, "position"),
                                          static_cast<unsigned short>(flags)) != 0;
            },
            py::arg("position"), py::arg("flags"), R"doc(
True when the contour chosen by FRAME_TOP or FRAME_BOTTOM has a minimum
(FRAME_MINIMUM) or maximum (FRAME_MAXIMUM) plateau at `position` and the plateau
flags (FRAME_PLATEAU_FIRST, _LAST, _INNER, FRAME_STRICT) accept that point.
)doc")
        .def("__repr__", [](const RunRegion& self) {
            // Counts lines, not runs, so a region without any runs still shows its size, as in
            // "<qktoolbox.RunRegion of 120 columns>".
            return "<qktoolbox.RunRegion of " + std::to_string(self.region->line_count) +
                   (self.region->direction == QK_RUNS_VERTICAL ? " columns>" : " rows>");
        });
    // Handed back so that the caller can go on adding to the class.
    return region;
}

}  // namespace qkpy
