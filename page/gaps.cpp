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

int find(std::vector<int>& parent, int i) {
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

// The number of different values among the first of each pair for each key.
std::vector<int> distinct_per_key(std::vector<std::pair<int, int>> key_value, std::size_t keys) {
    std::sort(key_value.begin(), key_value.end());
    key_value.erase(std::unique(key_value.begin(), key_value.end()), key_value.end());
    std::vector<int> count(keys, 0);
    for (const auto& kv : key_value)
        ++count[kv.first];
    return count;
}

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
    std::vector<int> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<std::pair<float, float>> covered;
    for (std::size_t k = 0; k < n; ++k) {
        const RowGap& g = gaps[order[k]];
        for (std::size_t m = k + 1; m < n; ++m) {
            const RowGap& h = gaps[order[m]];
            if (h.top < g.bottom) continue;  // on the same row, or overlapping it
            const float left = std::max(g.left, h.left), right = std::min(g.right, h.right);
            if (right - left < width) continue;
            if (clear_stretch(obstacles, left + margin, right - margin, g.bottom, h.top,
                              width - 2 * margin, covered)) {
                const int a = find(parent, order[k]), b = find(parent, order[m]);
                parent[std::max(a, b)] = std::min(a, b);
            }
            break;
        }
    }
    // A stack separates when it has enough different fragments on both sides: the number
    // of an equation stands beside both the main row and the fraction of its equation.
    std::vector<std::pair<int, int>> lefts, rights;
    for (std::size_t i = 0; i < n; ++i) {
        const int stack = find(parent, static_cast<int>(i));
        lefts.emplace_back(stack, gaps[i].left_fragment);
        rights.emplace_back(stack, gaps[i].right_fragment);
    }
    const std::vector<int> left_count = distinct_per_key(lefts, n);
    const std::vector<int> right_count = distinct_per_key(rights, n);
    // ... on enough rows, and most of its rows share a stretch a separator wide: gaps that
    // meet by chance in loose lines drift from row to row. The raised and lowered parts of
    // a formula make gaps of their own within one row, which count once: rows are taken
    // top to bottom, a new one starting a row's height below the first gap of the last,
    // and a row spans its gaps.
    const float row = kRowHeights * scale.height;
    std::vector<std::vector<std::pair<float, float>>> rows(n);
    std::vector<float> row_top(n, 0);
    for (const int i : order) {
        std::vector<std::pair<float, float>>& spans = rows[find(parent, i)];
        if (spans.empty() || gaps[i].top >= row_top[find(parent, i)] + row) {
            spans.emplace_back(gaps[i].left, gaps[i].right);
            row_top[find(parent, i)] = gaps[i].top;
        } else {
            spans.back().first = std::min(spans.back().first, gaps[i].left);
            spans.back().second = std::max(spans.back().second, gaps[i].right);
        }
    }
    std::vector<bool> stack_separates(n, false);
    std::vector<std::pair<float, int>> edges;
    for (std::size_t s = 0; s < n; ++s) {
        const std::vector<std::pair<float, float>>& spans = rows[s];
        const int count = static_cast<int>(spans.size());
        if (count < kSeparatorRows || std::min(left_count[s], right_count[s]) < kSeparatorRows)
            continue;
        // The widest stretch inside kSharedShare of the rows, from their sorted edges.
        edges.clear();
        for (const auto& span : spans) {
            edges.emplace_back(span.first, 1);
            edges.emplace_back(span.second, -1);
        }
        std::sort(edges.begin(), edges.end());
        const int need = static_cast<int>(std::ceil(kSharedShare * count));
        int inside = 0;
        float from = 0, widest = 0;
        for (const auto& [x, step] : edges) {
            if (inside >= need) widest = std::max(widest, x - from);
            inside += step;
            if (inside >= need) from = x;
        }
        stack_separates[s] = widest >= width;
    }
    std::vector<bool> separating(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        separating[i] = stack_separates[find(parent, static_cast<int>(i))];
        for (const LevelBox& rule : vertical_rules)
            if (rule.left >= gaps[i].left && rule.right <= gaps[i].right &&
                rule.top < gaps[i].bottom && rule.bottom > gaps[i].top)
                separating[i] = true;
    }
    return separating;
}

}  // namespace qkpage
