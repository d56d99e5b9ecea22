#ifndef QK_SUPPORT_CC_MEASURES_REFERENCE_H
#define QK_SUPPORT_CC_MEASURES_REFERENCE_H

// Direct statements of the component measures, for the tests to compare the library
// with: the regions as drawing a component into an image reaching its far corner and
// encoding that image over its rectangle gives them, and the left-of and above tests,
// distances and edge searches read step by step from such regions.

#include <algorithm>
#include <random>
#include <vector>

#include "handles.h"
#include "qktoolbox.h"
#include "runs_reference.h"

namespace cc_measures_reference {

// A component's pixels as its two regions: drawn at its own coordinates (from its row
// region when it has one, else its run chain) into an empty image as large as its far
// corner, then that image encoded over its rectangle, rows and columns.
struct Shape {
    const _qk_cc* cc = nullptr;
    RegionPtr rows;
    RegionPtr columns;
};

inline Shape ProcedureShape(const _qk_cc* cc) {
    Shape shape;
    shape.cc = cc;
    ImagePtr image(QKImageGenerateEmpty(cc->rect.right, cc->rect.bottom, QK_PIXEL_BINARY, 0, 0));
    QKImageCCSet(image.get(), const_cast<_qk_cc*>(cc), 0, 0);
    _qk_rect rect = cc->rect;
    shape.rows.reset(QKRunRegionGet(image.get(), &rect, 1, QK_RUNS_HORIZONTAL));
    shape.columns.reset(QKRunRegionGet(image.get(), &rect, 1, QK_RUNS_VERTICAL));
    return shape;
}

inline std::vector<Shape> ProcedureShapes(const _qk_cc_line* list) {
    std::vector<Shape> shapes;
    for (const _qk_cc* cc = list ? list->head : nullptr; cc; cc = cc->next)
        shapes.push_back(ProcedureShape(cc));
    return shapes;
}

inline std::vector<RefLine> LinesOf(const _qk_run_region* region) {
    std::vector<RefLine> lines;
    for (int i = 0; i < region->line_count; ++i) {
        RefLine line{region->lines[i].position, {}};
        for (int k = 0; k < region->lines[i].run_count; ++k)
            line.runs.emplace_back(region->lines[i].runs[k].start, region->lines[i].runs[k].end);
        lines.push_back(line);
    }
    return lines;
}

inline const _qk_run_line& Line(const _qk_run_region* region, int i) {
    return region->lines[i];
}

// The left-of test (rows = true) or the above test, step by step.
inline short RefSide(const Shape& a, const Shape& b, bool rows) {
    const _qk_rect& ra = a.cc->rect;
    const _qk_rect& rb = b.cc->rect;
    const int a_lo = rows ? ra.left : ra.top, a_hi = rows ? ra.right : ra.bottom;
    const int b_lo = rows ? rb.left : rb.top, b_hi = rows ? rb.right : rb.bottom;
    const int a_cross = rows ? ra.top : ra.left, b_cross = rows ? rb.top : rb.left;
    const int from = std::max(a_cross, b_cross);
    const int to = std::min(rows ? ra.bottom : ra.right, rows ? rb.bottom : rb.right);
    if (a_hi <= b_lo) return 0;
    if (a_lo >= b_hi) return -1;
    if (from >= to) return -1;
    short r = static_cast<short>(std::max(a_hi, b_hi) - std::min(a_lo, b_lo));
    const _qk_run_region* ga = rows ? a.rows.get() : a.columns.get();
    const _qk_run_region* gb = rows ? b.rows.get() : b.columns.get();
    for (int line = from; line < to; ++line) {
        const int g = Line(gb, line - b_cross).first - Line(ga, line - a_cross).last;
        r = static_cast<short>(std::min<int>(r, g));
        if (r <= 0) return -1;
    }
    return r;
}

inline unsigned short RefDistance(const Shape& a, const Shape& b, int axis) {
    if (axis != 1 && axis != 2) return 0;
    const bool rows = axis == 1;
    const Shape* near = &a;
    const Shape* far = &b;
    const short t = RefSide(a, b, rows);
    if (t > 0) return static_cast<unsigned short>(t);
    if (t < 0) {
        const short t2 = RefSide(b, a, rows);
        if (t2 != 0) return t2 == -1 ? 0 : static_cast<unsigned short>(t2);
        near = &b;
        far = &a;
    }
    const _qk_rect& rn = near->cc->rect;
    const _qk_rect& rf = far->cc->rect;
    short d = rows ? static_cast<short>(std::max(rn.right, rf.right) - std::min(rn.left, rf.left))
                   : static_cast<short>(std::max(rn.bottom, rf.bottom) - std::min(rn.top, rf.top));
    const int n_cross = rows ? rn.top : rn.left, f_cross = rows ? rf.top : rf.left;
    const int from = std::max(n_cross, f_cross);
    const int to = std::min(rows ? rn.bottom : rn.right, rows ? rf.bottom : rf.right);
    const _qk_run_region* gn = rows ? near->rows.get() : near->columns.get();
    const _qk_run_region* gf = rows ? far->rows.get() : far->columns.get();
    for (int line = from; line < to; ++line)
        d = static_cast<short>(
            std::min<int>(d, Line(gf, line - f_cross).first - Line(gn, line - n_cross).last));
    const int gap = rows ? rf.left - rn.right : rf.top - rn.bottom;
    int result = std::max<int>(gap, d);
    if (result == -1) result = 0;
    return static_cast<unsigned short>(result);
}

inline unsigned short RefLineDistance(const Shape& cc, const std::vector<Shape>& list,
                                      bool vertical) {
    if (list.empty()) return 32767;
    int d = 32767;
    for (const Shape& other : list) {
        int v;
        if (vertical) {
            v = static_cast<short>(RefDistance(cc, other, 2));
        } else {
            _qk_rect a = cc.cc->rect, b = other.cc->rect;
            int h = 0, w = 0;
            v = static_cast<short>(QKRectDistance(&a, &b, &h, &w, nullptr));
        }
        if (v < 0) v = 0;
        d = std::min(d, v);
        if (d == 0) return 0;
    }
    return static_cast<unsigned short>(d);
}

enum class Edge { kTop, kBottom, kLeft, kRight };

// The edge searches as their table states them: the guard, the candidate test, the
// line looked at, the run that matches; the last match wins. Returns the index of the
// component in `list`, or -1.
inline int RefFind(Edge edge, int x, int y, const _qk_rect& rect, const std::vector<Shape>& list) {
    switch (edge) {
        case Edge::kTop:
            if (y == rect.top) return -1;
            break;
        case Edge::kBottom:
            if (y == rect.bottom) return -1;
            break;
        case Edge::kLeft:
            if (x == rect.left) return -1;
            break;
        case Edge::kRight:
            if (x == rect.right) return -1;
            break;
    }
    int found = -1;
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        const _qk_rect& c = list[i].cc->rect;
        bool candidate = false;
        const _qk_run_line* line = nullptr;
        switch (edge) {
            case Edge::kTop:
                candidate =
                    c.top == rect.top && c.left <= x && x < c.right && c.bottom != rect.bottom;
                break;
            case Edge::kBottom:
                candidate =
                    c.bottom == rect.bottom && c.left <= x && x < c.right && c.top != rect.top;
                break;
            case Edge::kLeft:
                candidate =
                    c.left == rect.left && c.top <= y && y < c.bottom && c.right != rect.right;
                break;
            case Edge::kRight:
                candidate =
                    c.right == rect.right && c.top <= y && y < c.bottom && c.left != rect.left;
                break;
        }
        if (!candidate) continue;
        const bool columns = edge == Edge::kTop || edge == Edge::kBottom;
        line = columns ? &Line(list[i].columns.get(), x - c.left)
                       : &Line(list[i].rows.get(), y - c.top);
        const int point = columns ? y : x;
        const bool ends = edge == Edge::kTop || edge == Edge::kLeft;
        for (int k = 0; k < line->run_count; ++k)
            if ((ends ? line->runs[k].end : line->runs[k].start) == point) found = i;
    }
    return found;
}

// Components of random images, of the densities the measures meet on pages and in
// noise.
inline CCLinePtr RandomComponents(std::mt19937& rng, int width, int height, double density,
                                  bool four_connected = false) {
    ImagePtr image = RandomBinaryImage(rng, width, height, density);
    _qk_getcc_option option{};
    option.image = image.get();
    option.region =
        _qk_rect{0, 0, static_cast<unsigned short>(width), static_cast<unsigned short>(height)};
    option.x_factor = option.y_factor = 1;
    option.property = QK_GETCC_BLACK | (four_connected ? QK_GETCC_FOUR_CONNECTED : 0);
    CCLinePtr list(QKCCLineGet(&option));
    if (list) list->option = nullptr;
    return list;
}

}  // namespace cc_measures_reference

#endif
