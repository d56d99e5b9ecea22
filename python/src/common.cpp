// Argument checks and the component store shared by the binding files.

#include "common.h"

#include <climits>

namespace qkpy {

// Turns Python arguments into checked C++ values and keeps the index of a component list. The
// value arrives here as long long so that the range is tested before narrowing; 65536 cast
// directly would become 0. rect_argument passes its four sides through this check, and
// bool_argument relies on int_argument for integers.
std::uint16_t coordinate(long long value, const char* what) {
    if (value < 0 || value > 65535)
        throw py::value_error(std::string(what) + " must lie in 0 to 65535, got " +
                              std::to_string(value));
    return static_cast<std::uint16_t>(value);
}

std::string type_name(py::handle object) {
    return py::str(py::type::handle_of(object).attr("__name__"));
}

namespace {

bool is_numpy_bool(py::handle value) {
    return type_name(value) == "bool_";
}

}  // namespace

long long int_argument(py::handle value, const char* what, long long low, long long high) {
    // Python's bool is a subclass of int and passes PyIndex_Check, so it has to be refused
    // separately.
    if (PyBool_Check(value.ptr()) || is_numpy_bool(value) || !PyIndex_Check(value.ptr()))
        throw py::type_error(std::string(what) + " must be an integer, not " + type_name(value));
    int overflow = 0;
    py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
    if (!index) throw py::error_already_set();
    const long long number = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    // On overflow the conversion returns -1 and sets the flag without raising, so 2**70 would pass
    // as -1 in a range that includes it. The message prints index, which still holds the full
    // number.
    if (overflow || number < low || number > high)
        throw py::value_error(std::string(what) + " must lie in " + std::to_string(low) + " to " +
                              std::to_string(high) + ", got " + std::string(py::str(index)));
    return number;
}

bool bool_argument(py::handle value, const char* what) {
    if (PyBool_Check(value.ptr()) || is_numpy_bool(value)) return PyObject_IsTrue(value.ptr()) == 1;
    if (PyIndex_Check(value.ptr())) {
        const long long number = int_argument(value, what, LLONG_MIN, LLONG_MAX);
        // 0 and 1 return here; 2 falls through to the TypeError below.
        if (number == 0 || number == 1) return number == 1;
    }
    throw py::type_error(std::string(what) + " must be True or False, not " +
                         std::string(py::repr(value)));
}

_qk_rect rect_argument(py::handle rect, const char* what) {
    py::sequence values = py::reinterpret_borrow<py::sequence>(rect);
    // The borrow above checks nothing, so the sequence test must come before len; a non-sequence
    // also skips the loop.
    bool integers = py::isinstance<py::sequence>(rect) && py::len(values) == 4;
    for (std::size_t i = 0; integers && i < 4; ++i)
        integers = PyIndex_Check(values[i].ptr());
    if (!integers)
        throw py::type_error(std::string(what) +
                             " must be four integers (left, top, right, bottom)");
    _qk_rect result;
    result.left = coordinate(values[0].cast<long long>(), "left");
    result.top = coordinate(values[1].cast<long long>(), "top");
    result.right = coordinate(values[2].cast<long long>(), "right");
    result.bottom = coordinate(values[3].cast<long long>(), "bottom");
    // Equal sides pass, so an empty rectangle such as (5, 0, 5, 9) is accepted, while (5, 0, 4, 9)
    // raises.
    if (result.right < result.left || result.bottom < result.top)
        throw py::value_error(std::string(what) + " has right < left or bottom < top");
    return result;
}

py::tuple rect_tuple(const _qk_rect& rect) {
    return py::make_tuple(rect.left, rect.top, rect.right, rect.bottom);
}

ComponentStore::ComponentStore(_qk_cc_line* owned) : list(owned) {
    reindex();
}

// A page's list holds thousands of blocks: other threads run while they are released.
ComponentStore::~ComponentStore() {
    // The lock can only be released by a thread that holds it, and the last owner may let go of
    // the store on one that doesn't.
    if (PyGILState_Check()) {
        py::gil_scoped_release unlocked;
        QKCCLineFree(list);
    } else {
        QKCCLineFree(list);
    }
}

// The index holds plain pointers into the list, so it must be rebuilt whenever components are
// added, removed or reordered. A null list leaves it empty.
void ComponentStore::reindex() {
    index.clear();
    for (_qk_cc* cc = list ? list->head : nullptr; cc; cc = cc->next)
        index.push_back(cc);
}

}  // namespace qkpy
