#include "gaps.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace qkpage {
namespace {

// The clear stretch between two gaps is looked for this share of the text height inside
// their common stretch: the edges of a column are ragged by a few pixels, more so on a
// turned page.
constexpr float kEdgeShare = 0.25f;

// Whether [left, right) keeps a stretch of `width` that no piece of the index lying
// between the rows top and bottom covers.
bool clear_stretch(const PieceIndex& index, float left, float right, float top, float bottom,
                   float width, std::vector<std::pair<float, float>>& covered) {
    if (right - left < width) return false;
    if (top >= bottom) return true;
    covered.clear();
    for (int r = index.row_of(top); r <= index.row_of(bottom); ++r)
        for (int c = index.column_of(left); c <= index.column_of(right); ++c)
            for (const PieceIndex::Entry* k = index.begin(c, r); k != index.end(c, r); ++k) {
                const LevelBox& p = k->box;
                if (p.left < right && p.right > left && p.top < bottom && p.bottom > top)
                    covered.emplace_back(std::max(p.left, left), std::min(p.right, right));
            }
    std::sort(covered.begin(), covered.end());
    float x = left;
    for (const auto& [from, to] : covered) {
        if (from - x >= width) return true;
        x = std::max(x, to);
    }
    return right - x >= width;
}

// Each gap is stacked on the first of the next this many gaps below it that overlap it
// and have a clear stretch between them: a wide gap of another line may come between.
constexpr int kStackTries = 4;
// A channel is followed through at most this many gaps: enough for the rows it needs.
constexpr std::size_t kChannelVisits = 64;

}  // namespace

std::vector<bool> Separating(const std::vector<RowGap>& gaps, const PieceIndex& obstacles,
                             const std::vector<LevelBox>& vertical_rules, const TextScale& scale) {
    const std::size_t n = gaps.size();
    // Top to bottom; each gap is stacked on the nearest gap below it that overlaps it by a
    // separator's width, when a clear stretch that wide joins the two.
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return gaps[a].top < gaps[b].top; });
    const float width = kSeparatorWidths * scale.height;
    const float margin = kEdgeShare * scale.height;
    std::vector<std::vector<int>> links(n);
    std::vector<std::pair<float, float>> covered;
    for (std::size_t k = 0; k < n; ++k) {
        const RowGap& g = gaps[order[k]];
        int tries = 0;
        for (std::size_t m = k + 1; m < n && tries < kStackTries; ++m) {
            const RowGap& h = gaps[order[m]];
            if (h.top < g.bottom) continue;  // on the same row, or overlapping it
            const float left = std::max(g.left, h.left), right = std::min(g.right, h.right);
            if (right - left < width) continue;
            ++tries;
            if (clear_stretch(obstacles, left + margin, right - margin, g.bottom, h.top,
                              width - 2 * margin, covered)) {
                links[order[k]].push_back(order[m]);
                links[order[m]].push_back(order[k]);
                break;
            }
        }
    }
    // A gap separates when a channel a separator wide runs through it along the links:
    // followed from the gap as long as the stretch all gaps so far share stays that wide,
    // it has kSeparatorRows rows, as many different fragments on each side, and on one
    // side as many rows whose fragments line up, as the lines of a column or the cells of
    // a table column do (the numbers of two equations linked to a gutter through a short
    // line's wide gap do not). Gaps within kRowHeights of each other (the raised and lowered parts
    // of a formula) are one row; gaps that meet by chance in loose lines drift apart from
    // row to row.
    const float row = kRowHeights * scale.height;
    const float slack = kEdgeSlackHeights * scale.height;
    std::vector<bool> separating(n, false);
    std::vector<int> seen(n, -1), queue;
    std::vector<std::pair<float, float>> edges;  // an edge's x and its gap's top
    std::vector<int> lefts, rights;
    const auto add = [](std::vector<int>& values, int value) {
        if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
    };
    // The number of rows among the tops.
    std::vector<float> tops;
    const auto rows_of = [&](const std::vector<float>& list) {
        std::vector<float> sorted = list;
        std::sort(sorted.begin(), sorted.end());
        int count = 0;
        float last = 0;
        for (const float top : sorted)
            if (count == 0 || top >= last + row) {
                ++count;
                last = top;
            }
        return count;
    };
    for (std::size_t start = 0; start < n; ++start) {
        queue.assign(1, static_cast<int>(start));
        seen[start] = static_cast<int>(start);
        float left = gaps[start].left, right = gaps[start].right;
        for (std::size_t q = 0; q < queue.size() && queue.size() < kChannelVisits; ++q)
            for (const int next : links[queue[q]]) {
                if (seen[next] == static_cast<int>(start)) continue;
                const float l = std::max(left, gaps[next].left),
                            r = std::min(right, gaps[next].right);
                if (r - l < width) continue;
                seen[next] = static_cast<int>(start);
                queue.push_back(next);
                left = l;
                right = r;
            }
        lefts.clear();
        rights.clear();
        tops.clear();
        for (const int i : queue) {
            add(lefts, gaps[i].left_fragment);
            add(rights, gaps[i].right_fragment);
            tops.push_back(gaps[i].top);
        }
        if (rows_of(tops) < kSeparatorRows ||
            static_cast<int>(std::min(lefts.size(), rights.size())) < kSeparatorRows)
            continue;
        // The most rows whose fragments on one side end (begin) within `slack` of each other.
        int aligned = 0;
        for (const bool on_left : {true, false}) {
            edges.clear();
            for (const int i : queue)
                edges.emplace_back(on_left ? gaps[i].left : gaps[i].right, gaps[i].top);
            std::sort(edges.begin(), edges.end());
            for (std::size_t a = 0; a < edges.size() && aligned < kSeparatorRows; ++a) {
                tops.clear();
                for (std::size_t b = a;
                     b < edges.size() && edges[b].first <= edges[a].first + slack; ++b)
                    tops.push_back(edges[b].second);
                aligned = std::max(aligned, rows_of(tops));
            }
        }
        separating[start] = aligned >= kSeparatorRows;
    }
    for (std::size_t start = 0; start < n; ++start) {
        for (const LevelBox& rule : vertical_rules)
            if (rule.left >= gaps[start].left && rule.right <= gaps[start].right &&
                rule.top < gaps[start].bottom && rule.bottom > gaps[start].top)
                separating[start] = true;
    }
    return separating;
}

}  // namespace qkpage
