// Rectangle relations: overlaps, differences, relative positions and distances.

#include "common.h"

namespace qkpy {

namespace {

py::tuple overlap(py::handle a, py::handle b, bool vertical) {
    // Both arguments are converted before the library call, each with its own name, "a" or "b".
    _qk_rect first = rect_argument(a, "a"), second = rect_argument(b, "b");
    unsigned char union_percent = 0, a_percent = 0, b_percent = 0;
    // The length is the return value and the percentages come back through the pointers. For
    // columns 0 to 10 against 5 to 25, the shared length is 5 and the hull 25, so the result is
    // (5, 20, 50, 25): 5 of 25, 5 of 10 and 5 of 20.
    unsigned short length =
        QKRectOverlap(&first, &second, vertical ? QK_AXIS_VERTICAL : QK_AXIS_HORIZONTAL,
                      &union_percent, &a_percent, &b_percent);
    return py::make_tuple(length, union_percent, a_percent, b_percent);
}

py::tuple interval_overlap(int a_start, int a_end, int b_start, int b_end) {
    unsigned char union_percent = 0, a_percent = 0, b_percent = 0;
    // Takes bare interval ends where overlap() takes rectangles and an axis; the tuple has the
    // same order, so callers can treat both results alike.
    unsigned short length = QKLineOverlap(
        coordinate(a_start, "a_start"), coordinate(a_end, "a_end"), coordinate(b_start, "b_start"),
        coordinate(b_end, "b_end"), &union_percent, &a_percent, &b_percent);
    return py::make_tuple(length, union_percent, a_percent, b_percent);
}

py::tuple difference(py::handle a, py::handle b, const std::string& kind) {
    // Maps the name to the library's code, with 0 for no match. This relies on every QK_DIFF_ code
    // listed here being non-zero; a code of 0 would be refused as unknown.
    unsigned char code = kind == "height"     ? QK_DIFF_HEIGHT
                         : kind == "width"    ? QK_DIFF_WIDTH
                         : kind == "h_centre" ? QK_DIFF_H_CENTRE
                         : kind == "v_centre" ? QK_DIFF_V_CENTRE
                                              : 0;
    // Tested before the rectangles are converted, so a wrong kind is reported first even when a
    // rectangle is bad too.
    if (!code)
        throw py::value_error("kind is 'height', 'width', 'h_centre' or 'v_centre', got '" + kind +
                              "'");
    _qk_rect first = rect_argument(a, "a"), second = rect_argument(b, "b");
    unsigned char a_percent = 0, b_percent = 0;
    // The larger percentage is the return value and leads the tuple; the ones against a and b
    // follow. All three are unsigned char, which can't hold more than 255.
    unsigned char larger = QKRectDifference(&first, &second, code, &a_percent, &b_percent);
    return py::make_tuple(larger, a_percent, b_percent);
}

}  // namespace

void bind_geometry(py::module_& module) {
    // The first entry spells out the pair type, from which the list's element type is deduced; the
    // bare braces after it convert to that type. A new constant needs just another entry, but the
    // typed one must stay. Each becomes a plain int attribute of the module.
    for (auto [name, value] : {std::pair<const char*, int>{"POS_LEFT", QK_POS_LEFT},
                               {"POS_ABOVE", QK_POS_ABOVE},
                               {"POS_RIGHT", QK_POS_RIGHT},
                               {"POS_BELOW", QK_POS_BELOW},
                               {"POS_NOT_BELOW", QK_POS_NOT_BELOW},
                               {"POS_NOT_ABOVE", QK_POS_NOT_ABOVE},
                               {"POS_B_INSIDE", QK_POS_B_INSIDE},
                               {"POS_A_INSIDE", QK_POS_A_INSIDE},
                               {"POS_H_OVERLAP", QK_POS_H_OVERLAP},
                               {"POS_V_OVERLAP", QK_POS_V_OVERLAP},
                               {"DIST_H_GAP", QK_DIST_H_GAP},
                               {"DIST_V_GAP", QK_DIST_V_GAP},
                               {"DIST_GAP_SUM", QK_DIST_GAP_SUM},
                               {"DIST_CENTRE", QK_DIST_CENTRE}})
        module.attr(name) = value;

    module.def("rect_overlap", &overlap, py::arg("a"), py::arg("b"), py::arg("vertical") = false,
               R"doc(
The overlap of rectangles a and b (left, top, right, bottom) along columns (or rows
with vertical=True), as (length, percent of the union's hull, percent of a's length,
percent of b's length); percentages are whole numbers.
)doc");
    module.def("interval_overlap", &interval_overlap, py::arg("a_start"), py::arg("a_end"),
               py::arg("b_start"), py::arg("b_end"),
               "rect_overlap() of the intervals a_start to a_end - 1 and b_start to b_end - 1.");
    module.def("rect_difference", &difference, py::arg("a"), py::arg("b"), py::arg("kind"), R"doc(
The relative difference of the heights, widths, horizontal or vertical centres
(kind 'height', 'width', 'h_centre', 'v_centre') of a and b, as (the larger
percentage, against a, against b), each at most 255.
)doc");
    module.def(
        "rect_position",
        [](py::handle a, py::handle b) {
            // The order of the arguments matters: the bits describe a as seen from b, so swapping
            // the two changes the answer.
            _qk_rect first = rect_argument(a, "a"), second = rect_argument(b, "b");
            return QKRectPosition(&first, &second);
        },
        py::arg("a"), py::arg("b"),
        "Where a lies relative to b, as an OR of the POS_ bits (test against a mask).");
    module.def(
        "rect_distance",
        [](py::handle a, py::handle b, int kind) {
            // The POS_ constants are plain ints as well, so the argument type alone can't keep an
            // unrelated number out; only the four listed kinds get through to the library.
            if (kind != QK_DIST_H_GAP && kind != QK_DIST_V_GAP && kind != QK_DIST_GAP_SUM &&
                kind != QK_DIST_CENTRE)
                throw py::value_error(
                    "kind is DIST_H_GAP, DIST_V_GAP, DIST_GAP_SUM or DIST_CENTRE");
            _qk_rect first = rect_argument(a, "a"), second = rect_argument(b, "b");
            // With the default kind, boxes 3 columns and 4 rows apart give 7, while boxes that
            // overlap along one axis give just the gap along the other.
            return QKRectDistance(&first, &second, kind);
        },
        py::arg("a"), py::arg("b"), py::arg("kind") = QK_DIST_GAP_SUM, R"doc(
The distance of two boxes: the horizontal or vertical gap (0 when they overlap along
that axis), their sum, or the rounded distance of the centres (DIST_CENTRE).
)doc");
}

}  // namespace qkpy
