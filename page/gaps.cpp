#include "gaps.h"

#include <algorithm>
#include <numeric>
#include <cstdio>
#include <cstdlib>

namespace qkpage {
namespace {

// Whether some piece of the index lies inside the box (touching its sides does not
// count).
bool occupied(const std::vector<Piece>& pieces, const PieceIndex& index, const LevelBox& box) {
    if (box.left >= box.right || box.top >= box.bottom) return false;
    for (int r = index.row_of(box.top); r <= index.row_of(box.bottom); ++r)
        for (int c = index.column_of(box.left); c <= index.column_of(box.right); ++c)
            for (const std::uint32_t* k = index.begin(c, r); k != index.end(c, r); ++k) {
                const LevelBox& p = pieces[*k].level;
                if (p.left < box.right && p.right > box.left && p.top < box.bottom &&
                    p.bottom > box.top) {
                    if (std::getenv("QKPAGE_GAPS")) std::fprintf(stderr, "blocked %.0f %.0f %.0f %.0f by %u %.0f %.0f %.0f %.0f role %d page %d %d %d %d\n", box.left, box.top, box.right, box.bottom, *k, p.left, p.top, p.right, p.bottom, (int)pieces[*k].role, pieces[*k].box.left, pieces[*k].box.top, pieces[*k].box.right, pieces[*k].box.bottom);
                    return true;
                }
            }
    return false;
}

int find(std::vector<int>& parent, int i) {
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

// The clear space between two gaps is looked for this share of the text height inside
// their common stretch.
constexpr float kEdgeShare = 0.25f;

}  // namespace

std::vector<bool> Separating(const std::vector<RowGap>& gaps, const std::vector<Piece>& pieces,
                             const PieceIndex& obstacles,
                             const std::vector<LevelBox>& vertical_rules, const TextScale& scale) {
    const std::size_t n = gaps.size();
    std::vector<bool> separating(n, false);
    // Top to bottom; each gap is stacked on the nearest gap below it that overlaps it by a
    // separator's width, when nothing lies between the two.
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return gaps[a].top < gaps[b].top; });
    const float width = kSeparatorWidths * scale.height;
    const float reach = kStackReachHeights * scale.height;
    std::vector<int> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    for (std::size_t k = 0; k < n; ++k) {
        const RowGap& g = gaps[order[k]];
        for (std::size_t m = k + 1; m < n; ++m) {
            const RowGap& h = gaps[order[m]];
            if (h.top > g.bottom + reach) break;
            if (h.top < g.bottom) continue;  // on the same row, or overlapping it
            const float left = std::max(g.left, h.left), right = std::min(g.right, h.right);
            if (right - left < width) continue;
            // The edges of a column are ragged by a few pixels, more so on a turned page.
            const float margin = kEdgeShare * scale.height;
            if (!occupied(pieces, obstacles,
                          LevelBox{left + margin, g.bottom, right - margin, h.top})) {
                const int a = find(parent, order[k]), b = find(parent, order[m]);
                parent[std::max(a, b)] = std::min(a, b);
            }
            break;
        }
    }
    std::vector<int> size(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        ++size[find(parent, static_cast<int>(i))];
    if (std::getenv("QKPAGE_GAPS"))
        for (std::size_t k = 0; k < n; ++k) {
            const RowGap& g = gaps[order[k]];
            std::fprintf(stderr, "gap %d: x %.0f-%.0f y %.0f-%.0f chain %d size %d\n", order[k], g.left, g.right, g.top, g.bottom, find(parent, order[k]), size[find(parent, order[k])]);
        }
    for (std::size_t i = 0; i < n; ++i) {
        separating[i] = size[find(parent, static_cast<int>(i))] >= kSeparatorRows;
        for (const LevelBox& rule : vertical_rules)
            if (rule.left >= gaps[i].left && rule.right <= gaps[i].right &&
                rule.top < gaps[i].bottom && rule.bottom > gaps[i].top)
                separating[i] = true;
    }
    return separating;
}

}  // namespace qkpage
