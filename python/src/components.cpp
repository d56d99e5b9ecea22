// Extraction of connected components, and the list and component classes.

#include "components.h"

namespace qkpy {

// Turns a raw library list into a shared store, and every list made here passes through it:
// extract, select and list_copy hand over their pointer and never free it afterwards. Because null
// is taken to mean "nothing found", a caller for whom null means a failed allocation has to test
// for that before calling.
ComponentList adopt_list(_qk_cc_line* list) {
    if (!list) list = QKCCLineNew(nullptr);
    if (!list) throw std::bad_alloc();
    return ComponentList{std::make_shared<ComponentStore>(list)};
}

void with_pixels(ComponentStore& store, const std::function<void()>& work) {
    // The interpreter lock goes before the store's mutex is requested. A thread that waited for
    // the mutex while still holding the interpreter lock could block the mutex's owner, which
    // needs that lock to finish. Destruction runs in reverse, so the mutex is free before the
    // interpreter lock is taken back. It follows that `work` must not touch Python objects, and
    // must not call with_pixels again on the same store, as std::mutex is not recursive.
    py::gil_scoped_release unlocked;
    std::lock_guard<std::mutex> lock(store.pixels);
    work();
}

void with_pixels(ComponentStore& a, ComponentStore& b, const std::function<void()>& work) {
    // Locking one std::mutex twice from the same thread is undefined, so a store paired with
    // itself takes the single lock.
    if (&a == &b) return with_pixels(a, work);
    py::gil_scoped_release unlocked;
    // std::scoped_lock acquires both mutexes with a deadlock-avoiding algorithm, so one thread
    // passing (a, b) and another passing (b, a) cannot block each other.
    std::scoped_lock lock(a.pixels, b.pixels);
    work();
}

namespace {

// Names of the orders a list can be given, beside the library's codes.
struct OrderName {
    const char* name;
    int code;
};
// Two names may share a code, since the lookup goes from name to code only. The table's order is
// also the order in which the error text lists the names.
constexpr OrderName kOrderNames[] = {
    {"reading", QK_CC_ORDER_TOP_LEFT},  // the page tool's order of components
    {"top_left", QK_CC_ORDER_TOP_LEFT},
    {"left_top", QK_CC_ORDER_LEFT_TOP},
};

// An order argument: a name of kOrderNames or a code from 0 to 255 (0 keeps the order).
int order_code(py::handle order) {
    if (py::isinstance<py::str>(order)) {
        const std::string name = order.cast<std::string>();
        // Collects the quoted names already passed over, so that after a full unsuccessful scan
        // the message reads 'reading', 'top_left', 'left_top'. A match returns before the text is
        // used.
        std::string known;
        for (const OrderName& entry : kOrderNames) {
            if (name == entry.name) return entry.code;
            known += std::string(known.empty() ? "" : ", ") + "'" + entry.name + "'";
        }
        throw py::value_error("order '" + name + "' is not one of " + known + " or an order code");
    }
    // A Python bool is an int and would pass the index test, so it is refused first; otherwise
    // order=True would be read as code 1. PyIndex_Check lets numpy integers through as well as
    // Python ones.
    if (PyBool_Check(order.ptr()) || !PyIndex_Check(order.ptr()))
        throw py::type_error("order must be a name ('reading', ...) or an order code, not " +
                             type_name(order));
    // The upper bound of 255 matters to the callers, which narrow the code to unsigned char before
    // sorting.
    return static_cast<int>(int_argument(order, "order", 0, 255));
}

std::pair<int, int> subsample_argument(py::handle value) {
    // Borrowing does no type check, so `pair` may only be used once the isinstance test in the
    // next condition has passed; the || chain evaluates py::len last for that reason. Strings are
    // sequences too, and "12" would otherwise count as a pair of length two.
    py::sequence pair = py::reinterpret_borrow<py::sequence>(value);
    if (!py::isinstance<py::sequence>(value) || py::isinstance<py::str>(value) ||
        py::len(pair) != 2)
        throw py::type_error("subsample must be two integers (x, y), not " + type_name(value));
    return {static_cast<int>(int_argument(pair[0], "subsample x factor", 1, 255)),
            static_cast<int>(int_argument(pair[1], "subsample y factor", 1, 255))};
}

ComponentList extract(py::handle image, py::handle connectivity, py::handle black,
                      py::object region, py::handle subsample, py::handle two_pass,
                      py::handle remove_border, py::handle remove_small, py::object order,
                      py::handle threshold) {
    // The options are gathered as bits in `property`. All Python arguments are decoded before the
    // interpreter lock is released further down, because reading them needs that lock.
    int property = bool_argument(black, "black") ? QK_GETCC_BLACK : QK_GETCC_WHITE;
    const long long neighbours = int_argument(connectivity, "connectivity", 0, 255);
    // Eight neighbours is the library's behaviour without a flag, so only 4 adds a bit. For
    // example, black=True with connectivity=4 gives QK_GETCC_BLACK | QK_GETCC_FOUR_CONNECTED,
    // while 8 leaves QK_GETCC_BLACK alone.
    if (neighbours == 4)
        property |= QK_GETCC_FOUR_CONNECTED;
    else if (neighbours != 8)
        throw py::value_error("connectivity is 4 or 8, got " + std::to_string(neighbours));
    if (bool_argument(two_pass, "two_pass")) property |= QK_GETCC_COARSE_FIRST;
    if (bool_argument(remove_border, "remove_border")) property |= QK_GETCC_REMOVE_BORDER;
    const int smallest = static_cast<int>(int_argument(remove_small, "remove_small", 0, 65535));
    // The limit is stored in the option record even when it is 0; this bit is what switches the
    // removal on, so 0 keeps every component.
    if (smallest > 0) property |= QK_GETCC_REMOVE_SMALL;
    const std::pair<int, int> factors = subsample_argument(subsample);
    _qk_rect area{};
    // `area` is filled only when a region was given. With None it stays zeroed and a null pointer
    // is passed instead, which selects the whole image.
    if (!region.is_none()) area = rect_argument(region, "region");
    int sort_mode = order.is_none() ? 0 : order_code(order);
    // Holds the converted image when the argument was an array or a PIL image, so it has to stay
    // in scope until the library call below is finished.
    ImageArgument source(image, threshold);

    _qk_cc_line* list = nullptr;
    // Keeps two null results apart: no option record means memory ran out and raises, whereas a
    // null list from QKCCLineGet goes on to adopt_list and becomes an empty list.
    bool no_memory = false;
    {
        py::gil_scoped_release unlocked;
        _qk_getcc_option* option =
            QKGetCCOptionCreate(source.get(), region.is_none() ? nullptr : &area, property,
                                factors.first, factors.second);
        if (option) {
            QKGetCCOptionRemoveSmallCCSet(option, smallest);
            list = QKCCLineGet(option);
            // The option record ends with this call; the list must not point at it.
            if (list) list->option = nullptr;
            QKGetCCOptionFree(option);
            // Sorting happens before the store is made, so the index taken from the list already
            // has the requested order and no reindex is needed here.
            if (list && sort_mode) QKCCLineSort(list, static_cast<unsigned char>(sort_mode));
        } else {
            no_memory = true;
        }
    }
    if (no_memory) throw std::bad_alloc();
    return adopt_list(list);
}

// The true pixel count of a component. The library keeps it modulo 65536; a box of
// fewer pixels cannot hold more, so only larger boxes need their runs added up.
std::uint32_t exact_pixels(const _qk_cc* cc) {
    // The count is stored in 16 bits, so it is exact only below 65536. The comparison has to be
    // strict: a completely filled box of 256 x 256 holds 65536 pixels, which folds to 0. The cast
    // to 32 bits keeps the product from overflowing, as even 65535 x 65535 = 4294836225 fits.
    constexpr std::uint32_t kFoldedCounts = 65536;
    if (static_cast<std::uint32_t>(cc->width) * cc->height < kFoldedCounts) return cc->pixel_count;
    // Run ends are exclusive, so a run from 3 to 7 adds 4 pixels.
    std::uint32_t pixels = 0;
    for (const _qk_cc_run* run = cc->first_run; run; run = run->next)
        pixels += run->end - run->start;
    // Used when the component has no run chain but does have a row region. The test on first_run
    // prevents the same pixels from being added twice when both forms are present.
    if (!cc->first_run && cc->row_region)
        for (unsigned line = 0; line < cc->row_region->line_count; ++line)
            pixels += cc->row_region->lines[line].run_length;
    return pixels;
}

py::array boxes(ComponentStore& store) {
    // The array is allocated and its data pointer taken while the interpreter lock is held; the
    // lambda then writes through the plain pointer only, since with_pixels runs it without that
    // lock.
    py::array_t<BoxRecord> result(static_cast<py::ssize_t>(store.index.size()));
    BoxRecord* out = result.mutable_data();
    with_pixels(store, [&] {
        for (_qk_cc* cc : store.index)
            *out++ = {cc->rect.left, cc->rect.top, cc->rect.right, cc->rect.bottom,
                      exact_pixels(cc)};
    });
    return std::move(result);
}

// The runs of a component: its run chain, or its row region once that is built.
void append_runs(const _qk_cc* cc, std::vector<ComponentRunRecord>& runs) {
    // The row region is preferred when it exists, and the early return keeps the chain from adding
    // the same runs again. Each region line is flattened into one record per run: a line at
    // position 12 with runs 3 to 7 and 9 to 10 gives {12, 3, 7} and {12, 9, 10}.
    if (cc->row_region) {
        const _qk_run_region* region = cc->row_region;
        for (unsigned line = 0; line < region->line_count; ++line) {
            const _qk_run_line& row = region->lines[line];
            for (unsigned i = 0; i < row.run_count; ++i)
                runs.push_back({row.position, row.runs[i].start, row.runs[i].end});
        }
        return;
    }
    for (const _qk_cc_run* run = cc->first_run; run; run = run->next)
        runs.push_back({run->row, run->start, run->end});
}

std::uint32_t component_pixels(const Component& self) {
    std::uint32_t pixels = 0;
    with_pixels(*self.store, [&] { pixels = exact_pixels(self.cc); });
    return pixels;
}

py::array component_runs(const Component& self) {
    // The number of runs is known only after walking them, and a numpy array cannot be created
    // without the interpreter lock. The runs are therefore collected in a vector under the store's
    // lock and copied into the array afterwards.
    std::vector<ComponentRunRecord> runs;
    with_pixels(*self.store, [&] { append_runs(self.cc, runs); });
    py::array_t<ComponentRunRecord> result(static_cast<py::ssize_t>(runs.size()));
    std::copy(runs.begin(), runs.end(), result.mutable_data());
    return std::move(result);
}

Component component_at(const ComponentList& self, long long index) {
    long long count = static_cast<long long>(self.store->index.size());
    // With 5 components, -1 becomes 4 and is accepted, while -6 becomes -1 and is refused by the
    // range test. In an empty list every index fails.
    if (index < 0) index += count;
    if (index < 0 || index >= count) throw py::index_error("component index out of range");
    return Component{self.store, self.store->index[index]};
}

// The components chosen by a slice, a mask or an index array, copied into a new list
// in the order chosen.
ComponentList select(const ComponentList& self, py::object key) {
    py::module_ numpy = py::module_::import("numpy");
    // Numpy interprets the key: indexing the positions 0 to n - 1 with it yields the chosen
    // positions. With five components, [::2] gives 0, 2, 4 and a mask gives the positions where it
    // is True. Negative indices come back already resolved, and indices out of range raise numpy's
    // own IndexError, so the values can index the store directly.
    py::array_t<long long> chosen =
        numpy.attr("arange")(self.store->index.size()).attr("__getitem__")(key);
    // A two-dimensional index array, for instance, would give a two-dimensional result, which has
    // no order as a list.
    if (chosen.ndim() != 1) throw py::index_error("components are chosen along one axis");
    std::vector<_qk_cc*> sources;
    // A position that occurs twice is pushed twice and so yields two separate copies in the new
    // list.
    for (py::ssize_t i = 0; i < chosen.size(); ++i)
        sources.push_back(self.store->index[chosen.at(i)]);
    _qk_cc_line* list = QKCCLineNew(nullptr);
    if (!list) throw std::bad_alloc();
    // The list is adopted while still empty, so that if a copy fails halfway the store already
    // holds the partial list when bad_alloc is thrown.
    ComponentList result = adopt_list(list);
    bool no_memory = false;
    // Only the source store is locked, because no other thread can reach the new one yet. For the
    // choice 4, 0, 2 the copies are inserted at the head as 2, then 0, then 4, and the list reads
    // 4, 0, 2.
    with_pixels(*self.store, [&] {
        // Each copy goes in at the head (order code 0 is no order), so the last chosen
        // goes in first; the final insertion refreshes the summary.
        for (std::size_t i = sources.size(); i-- > 0 && !no_memory;) {
            _qk_cc* copy = QKCCCopy(sources[i], 1);
            if (!copy)
                no_memory = true;
            else
                QKCCLineInsertCC(list, copy, 0, i == 0);
        }
    });
    if (no_memory) throw std::bad_alloc();
    // The store was built around an empty list, and length and indexing work from its index, so
    // the index has to be rebuilt once the copies are linked in.
    result.store->reindex();
    return result;
}

ComponentList list_copy(const ComponentList& self) {
    _qk_cc_line* copy = nullptr;
    with_pixels(*self.store, [&] { copy = QKCCLineCopy(self.store->list, 1); });
    // Null is a failed copy here. It must be caught before adopt_list, which would turn it into an
    // empty list.
    if (!copy) throw std::bad_alloc();
    // As in extract, a list held by a store must not refer to an option record.
    copy->option = nullptr;
    return adopt_list(copy);
}

void list_sort(ComponentList& self, py::handle order) {
    // Decoded first, while the interpreter lock is held, so that a bad order raises before the
    // list is changed.
    int code = order_code(order);
    with_pixels(*self.store,
                [&] { QKCCLineSort(self.store->list, static_cast<unsigned char>(code)); });
    // The sort changes the library's list only; without this, indexing, iteration and `boxes`
    // would go on using the previous order.
    self.store->reindex();
}

// Holds its own handle on the store, so iteration continues even if the Python list object is
// dropped. It remembers a position rather than a component: after a sort in mid-iteration it goes
// on at the same position in the new order.
struct ComponentIterator {
    ComponentList list;
    std::size_t next = 0;
};

py::array component_mask(const Component& self) {
    const _qk_rect& rect = self.cc->rect;
    Image mask(QKImageGenerateEmpty(rect.right - rect.left, rect.bottom - rect.top, QK_PIXEL_BINARY,
                                    0, 0));
    // Passing the box's corner as the origin moves the component to the top left of the mask. With
    // a box of (10, 20, 14, 22) the mask is 4 x 2 and page pixel (11, 21) lands at column 1, row
    // 1. The numpy array is made after the store's lock is released, since image_pixels needs the
    // interpreter lock.
    with_pixels(*self.store, [&] { QKImageCCSet(mask.get(), self.cc, rect.left, rect.top); });
    return image_pixels(mask.get());
}

}  // namespace

std::pair<ComponentClass, ListClass> bind_components(py::module_& module) {
    // Registers the record layouts with pybind11, which has to happen before an array of either
    // type is created. The member names given here become the field names seen from Python.
    PYBIND11_NUMPY_DTYPE(BoxRecord, left, top, right, bottom, pixel_count);
    PYBIND11_NUMPY_DTYPE(ComponentRunRecord, row, start, end);

    module.attr("ORDER_LEFT_TOP") = QK_CC_ORDER_LEFT_TOP;
    module.attr("ORDER_TOP_LEFT") = QK_CC_ORDER_TOP_LEFT;

    // pybind11 matches the py::arg entries to the parameters of `extract` by position, so the two
    // lists must be kept in the same order.
    module.def("components", &extract, py::arg("image"), py::arg("connectivity") = 8,
               py::arg("black") = true, py::arg("region") = py::none(),
               py::arg("subsample") = std::make_pair(1, 1), py::arg("two_pass") = false,
               py::arg("remove_border") = false, py::arg("remove_small") = 0,
               py::arg("order") = py::none(), py::arg("threshold") = py::none(), R"doc(
The connected components of an image as a ComponentList. The image is a
qktoolbox.Image, a bool array (True = ink), a grey or colour uint8 array or a PIL
image, read as Image() reads it: grey values at or below `threshold` (None: Otsu's
threshold for the page, as the page tool) are ink.

connectivity   8 or 4.
black          components of set pixels (True) or of clear pixels (False).
region         (left, top, right, bottom) to look at, clamped to the image; the whole
               image when None.
subsample      (x, y) factors: the region is reduced first (any set pixel sets a
               reduced pixel); x becomes 1, 8, 16, 24 or 32 and y at most 32. Boxes
               stay in page coordinates, runs and pixel counts are in reduced units.
two_pass       a sub-sampled pass first, then full resolution inside each box found.
remove_border  drop the components that touch an edge of the region.
remove_small   drop the components of at most this many pixels (0 keeps all).
order          "reading" for the page tool's order (top to bottom, then left to
               right: ORDER_TOP_LEFT), "left_top", or an order code of
               ComponentList.sort; the library's extraction order when None.
threshold      for grey and colour pages: None or 0 to 255 (see above).
Arguments of the wrong type raise TypeError naming the argument.
The interpreter lock is released while the components are found, and while a list
is released; a list is released fastest by the thread that made it.
)doc");

    py::class_<ComponentIterator>(module, "_ComponentIterator")
        .def("__iter__", [](ComponentIterator& self) -> ComponentIterator& { return self; })
        .def("__next__", [](ComponentIterator& self) {
            // `next` is not advanced at the end, so further calls keep raising StopIteration.
            if (self.next >= self.list.store->index.size()) throw py::stop_iteration();
            return Component{self.list.store, self.list.store->index[self.next++]};
        });

    ComponentClass component(module, "Component", R"doc(
One connected component of a ComponentList. It keeps its list's pixels alive, so it
stays valid after the list object is gone.
)doc");
    // Box properties read the record directly, while whatever walks the runs or draws them goes
    // through with_pixels.
    component
        .def_property_readonly(
            "left", [](const Component& self) { return self.cc->rect.left; }, "First column.")
        .def_property_readonly(
            "top", [](const Component& self) { return self.cc->rect.top; }, "First row.")
        .def_property_readonly(
            "right", [](const Component& self) { return self.cc->rect.right; },
            "Column after the last.")
        .def_property_readonly(
            "bottom", [](const Component& self) { return self.cc->rect.bottom; },
            "Row after the last.")
        .def_property_readonly(
            "rect", [](const Component& self) { return rect_tuple(self.cc->rect); },
            "(left, top, right, bottom), right and bottom exclusive.")
        .def_property_readonly(
            "width", [](const Component& self) { return self.cc->width; }, "right - left.")
        .def_property_readonly(
            "height", [](const Component& self) { return self.cc->height; }, "bottom - top.")
        .def_property_readonly(
            "pixel_count", &component_pixels,
            "Pixels of the component, exact (the library's own record keeps 16 bits).")
        .def("runs", &component_runs, R"doc(
The component's pixels as a structured array of horizontal runs with the fields
`row`, `start` and `end` (exclusive), ordered by row, then start.
)doc")
        .def("to_array", &component_mask,
             "The component's pixels as a bool array of the shape of its box (height, width).")
        .def(
            "draw",
            [](const Component& self, Image& image, bool value, std::pair<int, int> origin) {
                // Drawing walks the component's pixel data, so it runs under the store's lock.
                // With origin (10, 20), page pixel (12, 25) lands at column 2, row 5 of the image.
                with_pixels(*self.store, [&] {
                    if (value)
                        QKImageCCSet(image.get(), self.cc, origin.first, origin.second);
                    else
                        QKImageCCClear(image.get(), self.cc, origin.first, origin.second);
                });
            },
            py::arg("image"), py::arg("value") = true, py::arg("origin") = std::make_pair(0, 0),
            R"doc(
Sets (or with value=False clears) the component's pixels in `image`, the page point
`origin` (x, y) landing on the image's top-left pixel. Pixels outside the image are
not drawn.
)doc")
        .def("__repr__", [](const Component& self) {
            // The count in the text comes from component_pixels, so printing a component waits
            // while another thread holds its store's lock.
            const _qk_rect& r = self.cc->rect;
            return "<qktoolbox.Component (" + std::to_string(r.left) + ", " +
                   std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
                   std::to_string(r.bottom) + "), " + std::to_string(component_pixels(self)) +
                   " pixels>";
        });

    ListClass list(module, "ComponentList", R"doc(
The components of an extraction or a search, in the library's order. A sequence:
len(), indexing (a Component), iteration; indexing with a slice, a bool mask or an
index array gives a new ComponentList of copies. `boxes` gives every box at once.
)doc");
    // Length, indexing, iteration and `boxes` use the store's index, whereas `rect` and the height
    // and width figures come from the library list's own summary. Code that changes the list has
    // to keep both up to date.
    list.def(
            "__len__", [](const ComponentList& self) { return self.store->index.size(); },
            "The number of components.")
        .def(
            "__getitem__",
            [](const ComponentList& self, py::object key) -> py::object {
                // Any integer, numpy's included, picks one component; the rest select.
                if (PyIndex_Check(key.ptr()) && !py::isinstance<py::array>(key))
                    return py::cast(component_at(self, key.cast<long long>()));
                // Arrays arrive here even though the ndarray type passes PyIndex_Check, which
                // looks only at the type; the extra isinstance test keeps an index array from
                // being treated as a single integer.
                return py::cast(select(self, key));
            },
            py::arg("key"), R"doc(
list[i]: the Component at index i (negative from the end). list[slice], list[mask]
or list[indices]: a new ComponentList of copies of the components chosen.
)doc")
        .def(
            "__iter__", [](const ComponentList& self) { return ComponentIterator{self}; },
            "Iterates over the components in order.")
        .def_property_readonly(
            "boxes", [](const ComponentList& self) { return boxes(*self.store); }, R"doc(
A new structured array, one record per component in list order, with the uint16
fields `left`, `top`, `right`, `bottom` (right and bottom exclusive) and
`pixel_count`, exact, uint32 (the library's own record keeps 16 bits of it).
)doc")
        .def_property_readonly(
            "rect", [](const ComponentList& self) { return rect_tuple(self.store->list->rect); },
            "The bounding box of the list, (32767, 32767, 0, 0) when empty.")
        .def_property_readonly(
            "max_height", [](const ComponentList& self) { return self.store->list->max_height; },
            "The largest component height.")
        .def_property_readonly(
            "max_width", [](const ComponentList& self) { return self.store->list->max_width; },
            "The largest component width.")
        .def_property_readonly(
            "mean_height", [](const ComponentList& self) { return self.store->list->mean_height; },
            "The rounded mean height of the typical components.")
        .def_property_readonly(
            "mean_width", [](const ComponentList& self) { return self.store->list->mean_width; },
            "The rounded mean width of the typical components.")
        .def("sort", &list_sort, py::arg("order"), R"doc(
Re-orders the list in place by an order name or code: "reading" (the page tool's
order) or 80 (ORDER_TOP_LEFT) top to bottom then left to right, "left_top" or 40
(ORDER_LEFT_TOP) left to right then top to bottom; codes 10 to 84
order by two edges (tens digit: axis and directions, unit digit: edges); 101 to 112
by left, top, height, width, area or pixel count, ascending or descending.
)doc")
        .def("copy", &list_copy, "A new list holding copies of every component.")
        .def("__repr__", [](const ComponentList& self) {
            return "<qktoolbox.ComponentList of " + std::to_string(self.store->index.size()) +
                   " components>";
        });
    // Both class objects are handed back so that bind_measures and bind_projections can add
    // further methods to them.
    return {component, list};
}

}  // namespace qkpy
