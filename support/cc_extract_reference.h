#ifndef QK_SUPPORT_CC_EXTRACT_REFERENCE_H
#define QK_SUPPORT_CC_EXTRACT_REFERENCE_H

// Two independent statements of component extraction, for the tests and the fuzz
// target:
//  - a plain flood fill over the pixels, which fixes which components exist;
//  - a direct transcription of the row-by-row procedure that fixes their order, run
//    chains, rectangles and pixel counts: the open list walked from its head for every
//    run, anchors into each component's chain, fusion by moving nodes one by one into
//    the keeper's chain, sweeps every 10 rows and at empty rows; with the two-pass mode
//    and the removals on top.
// Each comparison returns an empty string when the list matches, else what differs.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qktoolbox.h"

namespace cc_extract_reference {

inline bool PixelSet(const _qk_image* image, int x, int y) {
    return (image->line_table[y][x >> 3] >> (7 - (x & 7))) & 1;
}

struct Box {
    int left, top, right, bottom;
    bool operator==(const Box& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// ---------------------------------------------------------------------------
// The flood fill

struct Labelling {
    Box region;
    std::vector<std::int32_t> label;  // per pixel of the region; -1 for other pixels
    std::vector<long> size;           // per component
    std::vector<Box> rect;            // per component, in image coordinates
};

// Labels every pixel of `value` in the box (which lies inside the image).
inline Labelling FloodFill(const _qk_image* image, Box region, bool value, bool diagonal) {
    Labelling out;
    out.region = region;
    const int w = std::max(region.right - region.left, 0);
    const int h = std::max(region.bottom - region.top, 0);
    out.label.assign(static_cast<std::size_t>(w) * h, -1);
    std::vector<std::int32_t> stack;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t start = static_cast<std::size_t>(y) * w + x;
            if (out.label[start] != -1) continue;
            if (PixelSet(image, region.left + x, region.top + y) != value) continue;
            const std::int32_t id = static_cast<std::int32_t>(out.size.size());
            out.size.push_back(0);
            Box box{x, y, x + 1, y + 1};
            out.label[start] = id;
            stack.push_back(static_cast<std::int32_t>(start));
            while (!stack.empty()) {
                const std::int32_t p = stack.back();
                stack.pop_back();
                const int px = p % w, py = p / w;
                ++out.size[id];
                box.left = std::min(box.left, px);
                box.right = std::max(box.right, px + 1);
                box.top = std::min(box.top, py);
                box.bottom = std::max(box.bottom, py + 1);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (dx == 0 && dy == 0) continue;
                        if (!diagonal && dx != 0 && dy != 0) continue;
                        const int nx = px + dx, ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        const std::size_t q = static_cast<std::size_t>(ny) * w + nx;
                        if (out.label[q] != -1) continue;
                        if (PixelSet(image, region.left + nx, region.top + ny) != value) continue;
                        out.label[q] = id;
                        stack.push_back(static_cast<std::int32_t>(q));
                    }
            }
            out.rect.push_back({box.left + region.left, box.top + region.top,
                                box.right + region.left, box.bottom + region.top});
        }
    return out;
}

// Does `list` hold exactly the labelling's components, each once, with valid chains?
// Run chains are in the labelling's pixel units; rectangles are compared after
// multiplying the labelling's by the factors.
inline std::string DiffFromLabelling(const _qk_cc_line* list, const Labelling& ref,
                                     int x_factor = 1, int y_factor = 1) {
    const int w = ref.region.right - ref.region.left;
    std::vector<int> matched(ref.size.size(), 0);
    std::size_t count = 0;
    for (const _qk_cc* cc = list ? list->head : nullptr; cc; cc = cc->next, ++count) {
        const std::string where = "component " + std::to_string(count) + ": ";
        if (!cc->first_run) return where + "no run chain";
        std::int32_t id = -1;
        long pixels = 0;
        int last_row = -1, last_end = -1;
        Box box{1 << 30, 1 << 30, -1, -1};
        const _qk_cc_run* last = nullptr;
        for (const _qk_cc_run* run = cc->first_run; run; run = run->next) {
            if (run->start >= run->end) return where + "an empty run";
            if (run->row < last_row) return where + "chain not in row order";
            if (run->row == last_row && run->start <= last_end)
                return where + "runs of a row overlap or touch";
            if (last_row != -1 && run->row > last_row + 1) return where + "a row is missing";
            if (run->start < ref.region.left || run->end > ref.region.right ||
                run->row < ref.region.top || run->row >= ref.region.bottom)
                return where + "a run outside the region";
            for (int x = run->start; x < run->end; ++x) {
                const std::int32_t here =
                    ref.label[static_cast<std::size_t>(run->row - ref.region.top) * w +
                              (x - ref.region.left)];
                if (here < 0) return where + "a run covers a pixel of the other value";
                if (id == -1) id = here;
                if (here != id) return where + "a run crosses into another component";
            }
            pixels += run->end - run->start;
            box.left = std::min(box.left, static_cast<int>(run->start));
            box.right = std::max(box.right, static_cast<int>(run->end));
            box.top = std::min(box.top, static_cast<int>(run->row));
            box.bottom = std::max(box.bottom, run->row + 1);
            last_row = run->row;
            last_end = run->end;
            last = run;
        }
        if (last != cc->last_run) return where + "last_run is not the chain's last node";
        if (pixels != ref.size[id]) return where + "not the whole component";
        if (++matched[id] > 1) return where + "found twice";
        if (cc->pixel_count != static_cast<unsigned short>(ref.size[id]))
            return where + "wrong pixel_count";
        const Box& r = ref.rect[id];
        if (!(box == r)) return where + "the chain's box is not the component's";
        if (cc->rect.left != r.left * x_factor || cc->rect.right != r.right * x_factor ||
            cc->rect.top != r.top * y_factor || cc->rect.bottom != r.bottom * y_factor)
            return where + "wrong rectangle";
        if (cc->width != cc->rect.right - cc->rect.left ||
            cc->height != cc->rect.bottom - cc->rect.top)
            return where + "sizes do not match the rectangle";
        if (cc->row_region || cc->column_region) return where + "regions are built";
    }
    if (count != ref.size.size())
        return std::to_string(count) + " components instead of " + std::to_string(ref.size.size());
    return "";
}

// ---------------------------------------------------------------------------
// The transcription of the procedure

struct Node {
    int start, end, row;
};

struct Result {
    int left, top, right, bottom, pixels;
    std::vector<Node> chain;
};

namespace detail {

struct Comp {
    int left = 32767, top = 32767, right = 0, bottom = 0;
    unsigned pixels = 0;
    std::list<Node> chain;
    bool has_prev = false, has_cur = false;
    std::list<Node>::iterator prev, cur;
};

inline bool Less(const Node& a, const Node& b) {
    return a.row < b.row || (a.row == b.row && a.start < b.start);
}

inline void Extend(Comp& c, const Node& n) {
    c.top = std::min(c.top, n.row);
    c.bottom = std::max(c.bottom, n.row + 1);
    c.left = std::min(c.left, n.start);
    c.right = std::max(c.right, n.end);
    c.pixels += n.end - n.start;
}

// Does `c` own a run of row w - 1 touching [u, v)? The walk starts at the
// previous-row anchor and looks at the nodes of row w - 1 only.
inline bool Touches(Comp& c, int u, int v, int w, int s) {
    if (!c.has_prev) return false;
    for (auto n = c.prev; n != c.chain.end() && n->row == w - 1; ++n)
        if (n->start < v + s && u < n->end + s) return true;
    return false;
}

// Each node of `gone` moves to its place in the keeper's chain.
inline void Fuse(Comp& keeper, Comp& gone, int w) {
    while (!gone.chain.empty()) {
        auto node = gone.chain.begin();
        auto place = keeper.chain.begin();
        while (place != keeper.chain.end() && Less(*place, *node))
            ++place;
        keeper.chain.splice(place, gone.chain, node);
        Extend(keeper, *node);
        if (node->row == w && (!keeper.has_cur || node->start < keeper.cur->start)) {
            keeper.cur = node;
            keeper.has_cur = true;
        }
    }
}

}  // namespace detail

using RowRunList = std::vector<std::vector<std::pair<int, int>>>;

// One pass over the runs of `rows`, the first being row `top`.
inline std::vector<Result> TranscribedPass(const RowRunList& rows, int top, bool diagonal) {
    using detail::Comp;
    std::list<std::unique_ptr<Comp>> open, closed;
    const int s = diagonal ? 1 : 0;
    int mark = 0;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const int w = top + i;
        if (rows[i].empty()) {
            closed.splice(closed.begin(), open);
            mark = i;
            continue;
        }
        if (i - mark == 10) {
            for (auto it = open.begin(); it != open.end();) {
                auto next = std::next(it);
                if ((*it)->bottom < w) closed.splice(closed.begin(), open, it);
                it = next;
            }
            mark = i;
        }
        for (const auto& run : rows[i]) {
            const int u = run.first, v = run.second;
            Comp* keeper = nullptr;
            auto it = open.begin();
            for (; it != open.end(); ++it)
                if (detail::Touches(**it, u, v, w, s)) {
                    keeper = it->get();
                    ++it;
                    break;
                }
            if (keeper) {
                while (it != open.end()) {
                    if (detail::Touches(**it, u, v, w, s)) {
                        detail::Fuse(*keeper, **it, w);
                        it = open.erase(it);
                    } else {
                        ++it;
                    }
                }
            } else {
                open.push_back(std::make_unique<Comp>());
                keeper = open.back().get();
            }
            keeper->chain.push_back({u, v, w});
            auto node = std::prev(keeper->chain.end());
            if (!keeper->has_prev) {
                keeper->prev = keeper->cur = node;
                keeper->has_prev = keeper->has_cur = true;
            } else if (node->row == keeper->prev->row + 1 &&
                       (!keeper->has_cur || u < keeper->cur->start)) {
                keeper->cur = node;
                keeper->has_cur = true;
            }
            detail::Extend(*keeper, *node);
        }
        for (auto& c : open) {
            c->has_prev = c->has_cur;
            c->prev = c->cur;
            c->has_cur = false;
        }
    }
    open.splice(open.end(), closed);
    std::vector<Result> out;
    for (auto& c : open)
        out.push_back({c->left, c->top, c->right, c->bottom, static_cast<int>(c->pixels & 0xFFFF),
                       std::vector<Node>(c->chain.begin(), c->chain.end())});
    return out;
}

// The runs of `value` pixels of each row of the box, read pixel by pixel.
inline RowRunList RowRuns(const _qk_image* image, Box box, bool value) {
    RowRunList rows;
    for (int y = box.top; y < box.bottom; ++y) {
        rows.emplace_back();
        for (int x = box.left; x < box.right;) {
            if (PixelSet(image, x, y) != value) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < box.right && PixelSet(image, x, y) == value)
                ++x;
            rows.back().push_back({start, x});
        }
    }
    return rows;
}

// The factors as a pass uses them: x a multiple of 8 up to 32 (1 below 8), y 1 to 32
// (0 taken as 1).
inline int NormalXFactor(int x) {
    x &= 0xF8;
    return x == 0 ? 1 : std::min(x, 32);
}
inline int NormalYFactor(int y) {
    y &= 0xFF;
    return y == 0 ? 1 : std::min(y, 32);
}

// One pass over `region` at normalised factors x and y; `empty` is set when the
// region is empty once clamped to the image (the pass makes no list then).
inline std::vector<Result> OnePass(_qk_image* image, _qk_rect region, int x, int y, bool black,
                                   bool diagonal, bool* empty = nullptr) {
    const int width = image->width, height = image->height;
    const Box clamped{std::min<int>(region.left, width), std::min<int>(region.top, height),
                      std::min<int>(region.right, width), std::min<int>(region.bottom, height)};
    if (empty) *empty = clamped.left >= clamped.right || clamped.top >= clamped.bottom;
    if (clamped.left >= clamped.right || clamped.top >= clamped.bottom) return {};
    if (x == 1 && y == 1)
        return TranscribedPass(RowRuns(image, clamped, black), clamped.top, diagonal);
    const Box reduced{clamped.left / x, clamped.top / y, clamped.right / x, clamped.bottom / y};
    if (reduced.left >= reduced.right || reduced.top >= reduced.bottom) return {};
    _qk_image* small = QKImageResize(image, static_cast<unsigned short>(width / x),
                                     static_cast<unsigned short>(height / y), 0.0f, 0, 1);
    std::vector<Result> results =
        TranscribedPass(RowRuns(small, reduced, black), reduced.top, diagonal);
    QKImageFree(small);
    for (Result& r : results) {
        r.left = static_cast<unsigned short>(r.left * x);
        r.right = static_cast<unsigned short>(r.right * x);
        r.top = static_cast<unsigned short>(r.top * y);
        r.bottom = static_cast<unsigned short>(r.bottom * y);
    }
    return results;
}

// ---------------------------------------------------------------------------
// The list's summary, straight from the rules of the refresh and of the append

struct Summary {
    int left = 32767, top = 32767, right = 0, bottom = 0;
    int count = 0, max_height = 0, mean_height = 0, max_width = 0, mean_width = 0;
};

namespace detail {

inline int Height(const Result& r) {
    return static_cast<unsigned short>(r.bottom - r.top);
}
inline int Width(const Result& r) {
    return static_cast<unsigned short>(r.right - r.left);
}

// The rectangle merge: a target without extent in both directions starts as empty.
inline void MergeRect(Summary& target, int left, int top, int right, int bottom) {
    if (target.top == target.bottom && target.left == target.right) {
        target.left = target.top = 32767;
        target.right = target.bottom = 0;
    }
    target.top = std::min(target.top, top);
    target.bottom = std::max(target.bottom, bottom);
    target.left = std::min(target.left, left);
    target.right = std::max(target.right, right);
}

inline int RoundedMean(std::int32_t sum, std::int32_t n) {
    return (2 * sum / n + 1) / 2;
}

}  // namespace detail

// The refresh of a list holding `ccs` in this order.
inline Summary Refresh(const std::vector<Result>& ccs) {
    Summary out;
    if (ccs.empty()) return out;
    std::int32_t all_h = 0, all_w = 0;
    for (const Result& c : ccs) {
        detail::MergeRect(out, c.left, c.top, c.right, c.bottom);
        out.max_height = std::max(out.max_height, detail::Height(c));
        out.max_width = std::max(out.max_width, detail::Width(c));
        if (out.count <= 29999) ++out.count;
        all_h += detail::Height(c);
        all_w += detail::Width(c);
    }
    const int t = out.max_height / 3;
    std::int32_t n = 0, sum_h = 0, sum_w = 0;
    for (std::size_t i = 0; i < ccs.size(); ++i) {
        const Result& c = ccs[i];
        bool typical = detail::Width(c) > t || detail::Height(c) > t;
        for (std::size_t k = 0; k < ccs.size() && !typical; ++k) {
            const Result& o = ccs[k];
            if (k != i && ((o.left <= c.left && c.left <= o.right) ||
                           (o.left <= c.right && c.right <= o.right)))
                typical = true;
        }
        if (!typical) continue;
        ++n;
        sum_h += detail::Height(c);
        sum_w += detail::Width(c);
    }
    if (n > 0) {
        out.mean_height = detail::RoundedMean(sum_h, n);
        out.mean_width = detail::RoundedMean(sum_w, n);
    } else {
        out.mean_height = detail::RoundedMean(all_h, out.count);
        out.mean_width = detail::RoundedMean(all_w, out.count);
    }
    return out;
}

// The append of a list with summary `other` and at least one component to a list with
// summary `list`, which has components when `list_has_components`.
inline void Append(Summary& list, bool list_has_components, const Summary& other) {
    if (!list_has_components) {
        list = other;
        return;
    }
    detail::MergeRect(list, other.left, other.top, other.right, other.bottom);
    list.max_height = std::max(list.max_height, other.max_height);
    list.max_width = std::max(list.max_width, other.max_width);
    const std::uint32_t a = static_cast<std::uint32_t>(list.count);
    const std::uint32_t b = static_cast<std::uint32_t>(other.count);
    list.mean_height =
        static_cast<int>((list.mean_height * a + other.mean_height * b + (a + b) / 2) / (a + b));
    list.mean_width =
        static_cast<int>((list.mean_width * a + other.mean_width * b + (a + b) / 2) / (a + b));
    list.count = static_cast<unsigned short>(a + b);
}

// ---------------------------------------------------------------------------
// The whole extraction

// What an extraction must give: the components in order (none when the list is null),
// the list's summary and `option`, and the option's factors afterwards.
struct Expected {
    std::vector<Result> ccs;
    Summary summary;
    bool list_has_option = false;  // the list's `option` is the record (else null)
    int x_factor = 0, y_factor = 0;
};

// The whole extraction as the option asks (factors as given to the option): the pass
// or the two passes, then the removals.
inline Expected ExtractExpected(_qk_image* image, _qk_rect region, int property, int x_factor,
                                int y_factor, int small_limit) {
    Expected out;
    out.x_factor = x_factor & 0xFF;
    out.y_factor = y_factor & 0xFF;
    const bool black = property & QK_GETCC_BLACK;
    const bool diagonal = !(property & QK_GETCC_FOUR_CONNECTED);
    const int x = NormalXFactor(x_factor), y = NormalYFactor(y_factor);
    std::vector<Result> results;
    if (property & QK_GETCC_COARSE_FIRST) {
        // The fine lists are appended one by one to an empty list; the option's
        // region and factors are given back at the end.
        bool has_components = false;
        for (const Result& coarse : OnePass(image, region, x, y, black, diagonal)) {
            _qk_rect inside;
            QKRectAssign(&inside, coarse.left, coarse.top, coarse.right, coarse.bottom);
            std::vector<Result> fine = OnePass(image, inside, 1, 1, black, diagonal);
            if (fine.empty()) continue;
            Append(out.summary, has_components, Refresh(fine));
            has_components = true;
            for (Result& r : fine)
                results.push_back(std::move(r));
        }
    } else if (property & (QK_GETCC_BLACK | QK_GETCC_WHITE)) {
        bool empty = false;
        results = OnePass(image, region, x, y, black, diagonal, &empty);
        if (!empty) {
            out.x_factor = x;
            out.y_factor = y;
        }
        out.summary = Refresh(results);
        out.list_has_option = true;
    } else {
        return out;
    }
    std::vector<Result> kept;
    for (Result& r : results) {
        if ((property & QK_GETCC_REMOVE_BORDER) &&
            (r.left == region.left || r.right == region.right || r.top == region.top ||
             r.bottom == region.bottom))
            continue;
        if ((property & QK_GETCC_REMOVE_SMALL) && r.pixels <= small_limit) continue;
        kept.push_back(std::move(r));
    }
    // Each removal refreshes the list, whether it removed anything or not.
    if (property & (QK_GETCC_REMOVE_BORDER | QK_GETCC_REMOVE_SMALL)) out.summary = Refresh(kept);
    out.ccs = std::move(kept);
    return out;
}

// The components alone.
inline std::vector<Result> Extract(_qk_image* image, _qk_rect region, int property, int x_factor,
                                   int y_factor, int small_limit) {
    return ExtractExpected(image, region, property, x_factor, y_factor, small_limit).ccs;
}

// Does `list` hold exactly `expected`, in order, chains included, each component and
// the chain of components well formed?
inline std::string DiffFromProcedure(const _qk_cc_line* list, const std::vector<Result>& expected) {
    if (expected.empty() && list) return "a list where none is expected";
    std::size_t index = 0;
    const _qk_cc* before = nullptr;
    for (const _qk_cc* cc = list ? list->head : nullptr; cc; before = cc, cc = cc->next, ++index) {
        const std::string where = "component " + std::to_string(index) + ": ";
        if (index >= expected.size()) return where + "more components than the procedure makes";
        if (cc->prev != before) return where + "prev does not lead back";
        const Result& e = expected[index];
        if (cc->rect.left != e.left || cc->rect.top != e.top || cc->rect.right != e.right ||
            cc->rect.bottom != e.bottom)
            return where + "rectangle " + std::to_string(cc->rect.left) + "," +
                   std::to_string(cc->rect.top) + "," + std::to_string(cc->rect.right) + "," +
                   std::to_string(cc->rect.bottom) + " instead of " + std::to_string(e.left) + "," +
                   std::to_string(e.top) + "," + std::to_string(e.right) + "," +
                   std::to_string(e.bottom);
        if (cc->height != detail::Height(e) || cc->width != detail::Width(e))
            return where + "height or width do not match the rectangle";
        if (cc->pixel_count != e.pixels) return where + "wrong pixel count";
        if (cc->row_region || cc->column_region) return where + "regions are built";
        std::size_t k = 0;
        const _qk_cc_run* last = nullptr;
        for (const _qk_cc_run* run = cc->first_run; run; last = run, run = run->next, ++k) {
            if (k >= e.chain.size()) return where + "a longer chain";
            if (run->row != e.chain[k].row || run->start != e.chain[k].start ||
                run->end != e.chain[k].end)
                return where + "node " + std::to_string(k) + " differs";
        }
        if (k != e.chain.size()) return where + "a shorter chain";
        if (cc->last_run != last) return where + "last_run is not the chain's last node";
    }
    if (index != expected.size())
        return std::to_string(index) + " components instead of " + std::to_string(expected.size());
    if (list && list->tail != before) return "tail is not the last component";
    return "";
}

// The same, and the list's summary and `option`, and the option record afterwards:
// its factors and its region (`region` is the one the caller stored).
inline std::string DiffFromExpected(const _qk_cc_line* list, const _qk_getcc_option* option,
                                    _qk_rect region, const Expected& expected) {
    const std::string components = DiffFromProcedure(list, expected.ccs);
    if (!components.empty()) return components;
    if (option->x_factor != expected.x_factor || option->y_factor != expected.y_factor)
        return "option factors " + std::to_string(option->x_factor) + " x " +
               std::to_string(option->y_factor) + " instead of " +
               std::to_string(expected.x_factor) + " x " + std::to_string(expected.y_factor);
    if (option->region.left != region.left || option->region.top != region.top ||
        option->region.right != region.right || option->region.bottom != region.bottom)
        return "the option's region changed";
    if (!list) return "";
    if (list->option != (expected.list_has_option ? option : nullptr))
        return "the list's option is wrong";
    const Summary& e = expected.summary;
    const auto text = [](int l, int t, int r, int b, int n, int mh, int ah, int mw, int aw) {
        return std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," +
               std::to_string(b) + " n" + std::to_string(n) + " h" + std::to_string(mh) + "/" +
               std::to_string(ah) + " w" + std::to_string(mw) + "/" + std::to_string(aw);
    };
    const std::string got =
        text(list->rect.left, list->rect.top, list->rect.right, list->rect.bottom, list->cc_count,
             list->max_height, list->mean_height, list->max_width, list->mean_width);
    const std::string want = text(e.left, e.top, e.right, e.bottom, e.count, e.max_height,
                                  e.mean_height, e.max_width, e.mean_width);
    if (got != want) return "summary " + got + " instead of " + want;
    return "";
}

}  // namespace cc_extract_reference

#endif
