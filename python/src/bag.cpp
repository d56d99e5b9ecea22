// Bags: the rectangles that identical runs of one pixel value stack into.

#include "common.h"

namespace qkpy {

namespace {

// Turns an image or array into numpy arrays of rectangles. bag() checks its arguments, lets the
// library fill a bag with the interpreter lock released, and has list_rects copy each list into an
// array of these records. The arrays hold copies, so they stay valid after the bag is freed on
// return.
struct RectRecord {
    std::uint16_t left, top, right, bottom;
};

// The rectangles of one of the bag's lists, largest first; None when not built.
py::object list_rects(_qk_list* list) {
    // A null list gives None, while a list that was built but is empty gives an array of length 0.
    if (!list) return py::none();
    std::vector<RectRecord> rects;
    for (_qk_list_node* node = QKListGetFirstNode(list); node; node = QKListNodeGetNextNode(node)) {
        auto* rect = static_cast<_qk_rect*>(QKListNodeGetElement(node));
        rects.push_back({rect->left, rect->top, rect->right, rect->bottom});
    }
    py::array_t<RectRecord> result(static_cast<py::ssize_t>(rects.size()));
    std::copy(rects.begin(), rects.end(), result.mutable_data());
    return std::move(result);
}

py::tuple bag(py::handle image, py::object rect, bool black, bool horizontal, bool vertical,
              std::pair<int, int> min_length, py::handle threshold) {
    if (!horizontal && !vertical)
        throw py::value_error("build the horizontal list, the vertical one or both");
    ImageArgument source(image, threshold);
    _qk_rect area{0, 0, source.get()->width, source.get()->height};
    if (!rect.is_none()) area = rect_argument(rect, "rect");
    // right and bottom lie one past the last pixel, so on an image 100 wide a right of 100 passes
    // and 101 raises. rect_argument has already refused negative and reversed sides.
    if (area.right > source.get()->width || area.bottom > source.get()->height)
        throw py::value_error("rect reaches past the image");
    Owned<_qk_bag, QKBagFree> owned(QKBagCreate());
    _qk_bag* filled = owned.get();
    filled->color = black ? 1 : 0;
    filled->min_h_length = min_length.first;
    filled->min_v_length = min_length.second;
    QKBagSetDirection(filled,
                      (horizontal ? QK_BAG_HORIZONTAL : 0) | (vertical ? QK_BAG_VERTICAL : 0));
    {
        // The call works on library structures and touches no Python object, so other threads may
        // run meanwhile.
        py::gil_scoped_release unlocked;
        QKBagGet(filled, source.get(), &area);
    }
    // A list that was asked for but is missing counts as out of memory. This has to come before
    // list_rects, which would return None for it, the same as for a list not asked for.
    if ((horizontal && !QKBagGetHList(filled)) || (vertical && !QKBagGetVList(filled)))
        throw std::bad_alloc();
    return py::make_tuple(list_rects(QKBagGetHList(filled)), list_rects(QKBagGetVList(filled)));
}

}  // namespace

void bind_bag(py::module_& module) {
    // Must run before bag() makes its first array: pybind11 throws when asked for the dtype of an
    // unregistered struct.
    PYBIND11_NUMPY_DTYPE(RectRecord, left, top, right, bottom);
    module.def("bag", &bag, py::arg("image"), py::arg("rect") = py::none(),
               py::arg("black") = false, py::arg("horizontal") = true, py::arg("vertical") = true,
               py::arg("min_length") = std::make_pair(0, 0), py::arg("threshold") = py::none(),
               R"doc(
The rectangles that the runs of clear pixels (or of set pixels with black=True) of
rect (the whole image when None) stack into: horizontal runs of the same column span
on consecutive rows, and vertical runs of the same row span on consecutive columns.
Returns (horizontal, vertical): structured arrays of uint16 left, top, right, bottom,
largest first (horizontal ones by width * ln(height + 1), vertical ones by
height * ln(width + 1)); None for a list not asked for. Runs shorter than
min_length (horizontal, vertical) are ignored. With the clear pixels the first
rectangles are the bands between lines and the gaps between columns.
)doc");
}

}  // namespace qkpy
