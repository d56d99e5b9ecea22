// Projection profiles of images, component lists and run regions, compact
// rectangles and cut runs.

#include "components.h"

namespace qkpy {

namespace {

// The returned flag stands alone, with no other bits, which profile_length relies on; callers add
// weight bits afterwards.
int profile_flags(int direction) {
    if (direction == QK_RUNS_HORIZONTAL) return QK_PROJ_ROWS;
    if (direction == QK_RUNS_VERTICAL) return QK_PROJ_COLUMNS;
    throw py::value_error("direction is ROWS (0) or COLUMNS (90), got " +
                          std::to_string(direction));
}

int weight_flags(const std::string& weight) {
    if (weight == "count") return QK_PROJ_COUNT;
    if (weight == "extent") return QK_PROJ_EXTENT;
    if (weight == "pixels") return QK_PROJ_PIXELS;
    throw py::value_error("weight is 'count', 'extent' or 'pixels', got '" + weight + "'");
}

// The length of a profile of `rect` along `direction`.
py::ssize_t profile_length(const _qk_rect& rect, int flags) {
    // The test is for equality, so `flags` must hold the direction alone: with a weight bit added,
    // rows would be measured as columns. Right and bottom are exclusive: top 10 and bottom 14 give
    // 4 rows.
    int length = flags == QK_PROJ_ROWS ? rect.bottom - rect.top : rect.right - rect.left;
    // An empty or inverted rectangle gives an empty profile instead of a negative array size.
    return length > 0 ? length : 0;
}

// The array a projection adds to: a new zeroed one, or `out` to accumulate into.
py::array_t<std::uint16_t> profile_array(py::object out, py::ssize_t length) {
    // A new NumPy array is not cleared, and the projections add to what they find, so it must be
    // filled with zeros first.
    if (out.is_none()) {
        py::array_t<std::uint16_t> values(length);
        std::fill(values.mutable_data(), values.mutable_data() + length, 0);
        return values;
    }
    // ensure() may return a converted copy, and counts added to a copy would never reach the
    // caller. The isinstance test on `out` itself therefore refuses lists and arrays of other
    // types, even where the conversion succeeded.
    auto values = py::array_t<std::uint16_t>::ensure(out);
    if (!values || !py::isinstance<py::array_t<std::uint16_t>>(out) || values.ndim() != 1 ||
        values.shape(0) != length || !(values.flags() & py::array::c_style) || !values.writeable())
        throw py::value_error("out must be a writable contiguous uint16 array of " +
                              std::to_string(length) + " values");
    // This refers to the same array as `out`, so the caller's array is changed in place and also
    // returned.
    return values;
}

// Right and bottom are exclusive, so on an image 100 pixels wide a right of 100 is accepted and
// 101 raises ValueError.
_qk_rect image_rect(_qk_image* image, py::object rect) {
    _qk_rect area{0, 0, image->width, image->height};
    if (!rect.is_none()) area = rect_argument(rect, "rect");
    if (area.right > image->width || area.bottom > image->height)
        throw py::value_error("rect reaches past the image");
    return area;
}

// The direction is checked before the image is converted, and the length is taken from the checked
// rectangle, so `out` is tested against exactly the rows or columns to be counted.
py::array_t<std::uint16_t> image_projection(py::handle image, py::object rect, int direction,
                                            py::object out, py::handle threshold) {
    int flags = profile_flags(direction);
    ImageArgument source(image, threshold);
    _qk_rect area = image_rect(source.get(), rect);
    py::array_t<std::uint16_t> values = profile_array(out, profile_length(area, flags));
    // Taken while the lock is held, since mutable_data() checks the array and may throw; the
    // counting then works on the bare pointer.
    unsigned short* data = values.mutable_data();
    // Declared last, so it is destroyed first: the lock is back before `source` and the other
    // locals are cleaned up.
    py::gil_scoped_release unlocked;
    QKImageProjection(source.get(), &area, flags, data);
    return values;
}

py::tuple compact_rect(py::handle image, py::object rect, bool rows, bool columns,
                       py::handle threshold) {
    // Keeps the converted image for the whole call; the pointer from get() is used below without
    // the lock.
    ImageArgument source(image, threshold);
    _qk_rect area = image_rect(source.get(), rect);
    int flags = (rows ? QK_PROJ_ROWS : 0) | (columns ? QK_PROJ_COLUMNS : 0);
    {
        py::gil_scoped_release unlocked;
        // `area` is both input and result: the call narrows it in place.
        QKImageGetCompactRect(source.get(), &area, flags);
    }
    // Building the tuple needs the interpreter lock, which is why the call above has a block of
    // its own.
    return rect_tuple(area);
}

// `count` is the number of pairs, so twice as many values are copied: 3 runs fill a (3, 2) array
// from 6 shorts. The result has its own storage, and the source may be freed afterwards.
py::array_t<std::uint16_t> run_pairs(const unsigned short* runs, std::size_t count) {
    py::array_t<std::uint16_t> result({static_cast<py::ssize_t>(count), py::ssize_t{2}});
    std::copy(runs, runs + 2 * count, result.mutable_data());
    return result;
}

// Two thresholds meet here: `threshold` is compared with the set pixels of a row or column, while
// `pixel_threshold` goes to the conversion of the image.
py::array_t<std::uint16_t> cut_points(py::handle image, py::object rect, int direction, bool above,
                                      int threshold, int min_gap, py::handle pixel_threshold) {
    int flags = profile_flags(direction);
    ImageArgument source(image, pixel_threshold, "pixel_threshold");
    _qk_rect area = image_rect(source.get(), rect);
    // Runs need at least one entry between them, so a profile of n entries holds at most (n + 1) /
    // 2 of them, two shorts each. Five rows can give 3 runs, or 6 shorts; 2 more are added, which
    // also keeps the buffer from being empty when n is 0.
    std::vector<unsigned short> runs(2 * ((profile_length(area, flags) + 1) / 2) + 2);
    // Both are converted while the lock is held, under the names the caller knows them by.
    unsigned short limit = coordinate(threshold, "threshold"), gap = coordinate(min_gap, "min_gap");
    unsigned short count;
    {
        py::gil_scoped_release unlocked;
        count =
            QKImageFindCutPoint(source.get(), &area, flags, runs.data(), above ? 1 : 0, limit, gap);
    }
    return run_pairs(runs.data(), count);
}

// Unlike the image functions this one takes no rectangle: the profile covers the list's own
// rectangle, and entry 0 is its first row or column.
py::array_t<std::uint16_t> list_projection(const ComponentList& self, int direction,
                                           const std::string& weight, py::object out) {
    int flags = profile_flags(direction) | weight_flags(weight);
    // `flags` already carries the weight, so the mask leaves only the direction bits that
    // profile_length compares.
    py::array_t<std::uint16_t> values =
        profile_array(out, profile_length(self.store->list->rect, flags & 0x3));
    unsigned short* data = values.mutable_data();
    // The call goes through with_pixels whatever the weight, so the three weights share one path.
    with_pixels(*self.store, [&] { QKCCLineProjection(self.store->list, flags, data); });
    return values;
}

// The runs of an array of _qk_run records, released with the array.
py::array_t<std::uint16_t> array_runs(_qk_array* cuts) {
    // Takes ownership at once, so the array is released even if growing the vector or building the
    // result throws.
    Owned<_qk_array, QKArrayDestroy> owned(cuts);
    _qk_array* array = owned.get();
    std::vector<unsigned short> runs;
    for (int i = 0; i < QKArrayGetElementNumber(array); ++i) {
        auto* run = static_cast<_qk_run*>(QKArrayGetElement(array, i));
        runs.push_back(run->start);
        runs.push_back(run->end);
    }
    // The values were copied into `runs`, so nothing returned refers to the array that is
    // destroyed on leaving.
    return run_pairs(runs.data(), runs.size() / 2);
}

// Here `empty` only adds a flag; direction and weight are checked as in list_projection, so the
// runs match the profile given by the same arguments.
py::array_t<std::uint16_t> list_cuts(const ComponentList& self, int direction,
                                     const std::string& weight, bool empty) {
    int flags = profile_flags(direction) | weight_flags(weight) | (empty ? QK_PROJ_CUT_EMPTY : 0);
    _qk_array* cuts = nullptr;
    with_pixels(*self.store, [&] {
        // A pointer is passed only for the direction asked for and null for the other, so `cuts`
        // receives a single result.
        QKCCLineGetProjectionCuts(self.store->list, flags,
                                  direction == QK_RUNS_HORIZONTAL ? &cuts : nullptr,
                                  direction == QK_RUNS_VERTICAL ? &cuts : nullptr);
    });
    // Ownership of `cuts` passes to array_runs; it must not be used or freed here afterwards.
    return array_runs(cuts);
}

// A region has no weights, so its flags are the direction alone and go to profile_length unmasked.
py::array_t<std::uint16_t> region_projection(const RunRegion& self, int direction, py::object out) {
    int flags = profile_flags(direction);
    py::array_t<std::uint16_t> values =
        profile_array(out, profile_length(self.region->rect, flags));
    // Adds into the array, like the other projections, and runs with the interpreter lock held.
    QKRunRegionProjection(self.region, flags, values.mutable_data());
    return values;
}

}  // namespace

// `list` and `region` are classes already registered by bind_components and bind_regions, so those
// must run first, as the module's set-up does.
void bind_projections(py::module_& module, ListClass& list, py::class_<RunRegion>& region) {
    module.def("projection", &image_projection, py::arg("image"), py::arg("rect") = py::none(),
               py::arg("direction") = QK_RUNS_HORIZONTAL, py::arg("out") = py::none(),
               py::arg("threshold") = py::none(), R"doc(
The set pixels of each row (direction ROWS) or column (COLUMNS) of rect (the whole
image when None), as a uint16 array; values past 65535 wrap. With `out`, a uint16
array of that length, the counts are added to it and it is returned.
)doc");
    module.def("compact_rect", &compact_rect, py::arg("image"), py::arg("rect") = py::none(),
               py::arg("rows") = true, py::arg("columns") = true, py::arg("threshold") = py::none(),
               R"doc(
rect (the whole image when None) narrowed to the rows (rows=True) and columns
(columns=True) that hold set pixels; unchanged when it holds none.
)doc");
    // The defaults select rows with at least one set pixel: above=True with threshold=0 means more
    // than 0. With threshold=2 a row needs 3, and above=False then gives the rows with 0 to 2.
    module.def("cut_points", &cut_points, py::arg("image"), py::arg("rect") = py::none(),
               py::arg("direction") = QK_RUNS_HORIZONTAL, py::arg("above") = true,
               py::arg("threshold") = 0, py::arg("min_gap") = 0,
               py::arg("pixel_threshold") = py::none(),
               R"doc(
The runs of the row (or column) profile of rect: with above=True the rows (columns)
with more than `threshold` set pixels, else those with at most that many; runs
closer than `min_gap` joined. An (n, 2) uint16 array of start, end in image
coordinates: text lines, or the gaps between them.
)doc");

    list.def("projection", &list_projection, py::arg("direction") = QK_RUNS_HORIZONTAL,
             py::arg("weight") = "extent", py::arg("out") = py::none(), R"doc(
The profile of the list over its rectangle, one uint16 value per row (ROWS) or column
(COLUMNS): each component adds on every row of its box its width ('extent') or 1
('count'), or its own pixels on that row ('pixels'); columns alike with heights.
)doc")
        .def("cuts", &list_cuts, py::arg("direction") = QK_RUNS_HORIZONTAL,
             py::arg("weight") = "extent", py::arg("empty") = false, R"doc(
The runs of the list's profile (as projection() weighs it) in page coordinates: the
rows (columns) that carry weight, or with empty=True those that carry none. An
(n, 2) uint16 array of start, end.
)doc");

    region.def("projection", &region_projection, py::arg("direction") = QK_RUNS_HORIZONTAL,
               py::arg("out") = py::none(),
               "The covered pixels of each row (ROWS) or column (COLUMNS) of the region's "
               "rect, as a uint16 array (added to `out` when given).");
}

}  // namespace qkpy
