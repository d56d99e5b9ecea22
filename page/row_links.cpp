#include "row_links.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

#include "gaps.h"
#include "piece_index.h"

namespace qkpage {
namespace {

// Sets of pieces joined by links; the smaller index leads, so that the result does not
// depend on the order of the links.
class Joins {
  public:
    explicit Joins(std::size_t size) : parent_(size) {
        std::iota(parent_.begin(), parent_.end(), 0);
    }
    int find(int i) {
        while (parent_[i] != i) {
            parent_[i] = parent_[parent_[i]];
            i = parent_[i];
        }
        return i;
    }
    void join(int a, int b) {
        a = find(a);
        b = find(b);
        if (a == b) return;
        if (a < b) std::swap(a, b);
        parent_[a] = b;
    }

  private:
    std::vector<int> parent_;
};

float overlap(const LevelBox& a, const LevelBox& b) {
    return std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
}

bool on_one_row(const LevelBox& a, const LevelBox& b, float share) {
    return overlap(a, b) >= share * std::min(a.height(), b.height());
}

// The nearest text piece on the row of piece `i` to its right (`right`) or left, and the
// gap to it; -1 when there is none within `reach`. Pieces are on one row when they
// overlap by `share` of the shorter; with `apart`, pieces that overlap it horizontally do
// not count.
int nearest_on_row(const std::vector<Piece>& pieces, const PieceIndex& index, int i, bool right,
                   float reach, float share, bool apart, float& gap_out) {
    const LevelBox& p = pieces[i].level;
    const int r0 = index.row_of(p.top), r1 = index.row_of(p.bottom);
    // Pieces apart from it begin beyond its far side; others may overlap it.
    const int first = index.column_of(right == apart ? p.right : p.left);
    const int last = index.column_of(right ? p.right + reach : p.left - reach);
    int best = -1;
    float best_gap = 0;
    for (int c = first;; c += right ? 1 : -1) {
        // Cells further away than the best gap so far hold nothing nearer.
        if (best >= 0) {
            const float distance =
                right ? index.column_left(c) - p.right : p.left - index.column_left(c + 1);
            if (distance > best_gap) break;
        }
        for (int r = r0; r <= r1; ++r)
            for (const PieceIndex::Entry* k = index.begin(c, r); k != index.end(c, r); ++k) {
                const int j = static_cast<int>(k->piece);
                if (j == i || k->role != Role::kText) continue;
                const LevelBox& q = k->box;
                // A piece in the row of cells above was looked at there.
                if (r > r0 && index.row_of(q.top) < r) continue;
                const bool beyond = right ? (q.left > p.left || (q.left == p.left && j > i))
                                          : (q.left < p.left || (q.left == p.left && j < i));
                if (!beyond) continue;
                const float gap = right ? q.left - p.right : p.left - q.right;
                if (apart && gap < 0) continue;
                if (gap > reach || !on_one_row(p, q, share)) continue;
                if (best < 0 || gap < best_gap || (gap == best_gap && j < best)) {
                    best = j;
                    best_gap = gap;
                }
            }
        if (c == last) break;
    }
    gap_out = best_gap;
    return best;
}

// The nearest text piece to a mark, by the larger of the horizontal and vertical gaps
// between their boxes; -1 when none is within `reach`.
template <typename Admit>
int nearest_text(const std::vector<Piece>& pieces, const PieceIndex& index, int m, float reach,
                 Admit admit) {
    const LevelBox& p = pieces[m].level;
    int best = -1;
    float best_distance = 0;
    const int r0 = index.row_of(p.top - reach), r1 = index.row_of(p.bottom + reach);
    const int c0 = index.column_of(p.left - reach), c1 = index.column_of(p.right + reach);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            for (const PieceIndex::Entry* k = index.begin(c, r); k != index.end(c, r); ++k) {
                const int j = static_cast<int>(k->piece);
                if (k->role != Role::kText) continue;
                const LevelBox& q = k->box;
                // A piece in the cell above or to the left was looked at there.
                if ((r > r0 && index.row_of(q.top) < r) || (c > c0 && index.column_of(q.left) < c))
                    continue;
                if (!admit(j)) continue;
                const float dx = std::max({0.0f, q.left - p.right, p.left - q.right});
                const float dy = std::max({0.0f, q.top - p.bottom, p.top - q.bottom});
                const float distance = std::max(dx, dy);
                if (distance > reach) continue;
                if (best < 0 || distance < best_distance ||
                    (distance == best_distance && j < best)) {
                    best = j;
                    best_distance = distance;
                }
            }
    return best;
}

// Whether a fragment other than a and b lies within the gap between boxes p and q (p on
// the left) and shares rows with either.
bool stands_between(const PieceIndex& index, int a, int b, const LevelBox& p, const LevelBox& q) {
    const float top = std::min(p.top, q.top), bottom = std::max(p.bottom, q.bottom);
    for (int r = index.row_of(top); r <= index.row_of(bottom); ++r)
        for (int c = index.column_of(p.right); c <= index.column_of(q.left); ++c)
            for (const PieceIndex::Entry* k = index.begin(c, r); k != index.end(c, r); ++k) {
                const int f = static_cast<int>(k->piece);
                if (f == a || f == b) continue;
                const LevelBox& box = k->box;
                if (box.left >= p.right && box.right <= q.left && box.top < bottom &&
                    box.bottom > top)
                    return true;
            }
    return false;
}

}  // namespace

std::vector<int> LinkRows(const std::vector<Piece>& pieces,
                          const std::vector<LevelBox>& vertical_rules, const TextScale& scale) {
    // The pieces that can be in lines or stand in the way of one.
    const PieceIndex index(pieces, std::max(1.0f, scale.height), [](const Piece& piece) {
        return piece.role == Role::kText || piece.role == Role::kLarge;
    });
    // Each text piece's nearest neighbours on its row, either side, as pairs left to right.
    const float reach = kLineGapHeights * scale.height;
    struct Pair {
        int left;
        int right;
        float gap;
    };
    std::vector<Pair> pairs;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].role != Role::kText) continue;
        for (const bool right : {true, false}) {
            float gap = 0;
            const int j = nearest_on_row(pieces, index, static_cast<int>(i), right, reach,
                                         kRowOverlap, false, gap);
            if (j < 0) continue;
            pairs.push_back(right ? Pair{static_cast<int>(i), j, gap}
                                  : Pair{j, static_cast<int>(i), gap});
        }
    }
    // Narrow gaps join at once, into fragments of lines.
    Joins joins(pieces.size());
    const float narrow = kSeparatorWidths * scale.height;
    for (const Pair& pair : pairs)
        if (pair.gap <= narrow) joins.join(pair.left, pair.right);
    // A text piece left alone on its row (a comma, a superscript beside its letter) goes
    // to the fragment of the nearest piece of another fragment that shares some of its
    // rows, if one is near; a speck of dust between two lines does not.
    const float mark_reach = kMarkReachHeights * scale.height;
    std::vector<bool> absorbed(pieces.size(), false);  // such pieces make no further link
    {
        std::vector<int> size(pieces.size(), 0);
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (pieces[i].role == Role::kText) ++size[joins.find(static_cast<int>(i))];
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (pieces[i].role != Role::kText || size[joins.find(static_cast<int>(i))] != 1)
                continue;
            const LevelBox& alone = pieces[i].level;
            const int j = nearest_text(pieces, index, static_cast<int>(i), mark_reach, [&](int k) {
                return size[joins.find(k)] > 1 && overlap(pieces[k].level, alone) > 0;
            });
            if (j < 0) continue;
            joins.join(static_cast<int>(i), j);
            absorbed[i] = true;
        }
    }
    // The wide gaps between fragments on a row, and which of them separate. Fragments of
    // neighbouring columns need not share their rows' baselines, so they count as on one
    // row with less overlap than pieces do.
    std::vector<Piece> fragments;
    std::vector<int> fragment_of(pieces.size(), -1);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].role != Role::kText) continue;
        const int root = joins.find(static_cast<int>(i));
        if (fragment_of[root] < 0) {
            fragment_of[root] = static_cast<int>(fragments.size());
            fragments.push_back(pieces[i]);
        }
        fragment_of[i] = fragment_of[root];
        Piece& fragment = fragments[fragment_of[i]];
        fragment.level = Union(fragment.level, pieces[i].level);
    }
    const PieceIndex fragment_index(fragments, std::max(1.0f, scale.height),
                                    [](const Piece&) { return true; });
    std::vector<std::pair<int, int>> gap_fragments;
    for (std::size_t f = 0; f < fragments.size(); ++f)
        for (const bool right : {true, false}) {
            float gap = 0;
            const int g = nearest_on_row(fragments, fragment_index, static_cast<int>(f), right,
                                         kGapReachLines * reach, kFragmentRowOverlap, true, gap);
            if (g < 0 || gap <= narrow) continue;
            gap_fragments.push_back(right ? std::make_pair(static_cast<int>(f), g)
                                          : std::make_pair(g, static_cast<int>(f)));
        }
    std::sort(gap_fragments.begin(), gap_fragments.end());
    gap_fragments.erase(std::unique(gap_fragments.begin(), gap_fragments.end()),
                        gap_fragments.end());
    std::vector<RowGap> gaps;
    for (const auto& [a, b] : gap_fragments) {
        const LevelBox &p = fragments[a].level, &q = fragments[b].level;
        // A gap is clear: no fragment stands in it beside either side (one that shares
        // neither fragment's rows enough to be their neighbour, as a section's number
        // set lower than the line across the gutter).
        if (stands_between(fragment_index, a, b, p, q)) continue;
        gaps.push_back(
            RowGap{p.right, q.left, std::max(p.top, q.top), std::min(p.bottom, q.bottom), a, b});
    }
    const std::vector<bool> separating = Separating(gaps, index, vertical_rules, scale);
    // A fragment's separating gaps on either side, as the x beyond which nothing joins it.
    std::vector<float> right_wall(fragments.size(), 1e30f), left_wall(fragments.size(), -1e30f);
    for (std::size_t k = 0; k < gaps.size(); ++k) {
        if (!separating[k]) continue;
        const int a = gaps[k].left_fragment, b = gaps[k].right_fragment;
        right_wall[a] = std::min(right_wall[a], gaps[k].left);
        left_wall[b] = std::max(left_wall[b], gaps[k].right);
    }
    for (const Pair& pair : pairs) {
        if (pair.gap <= narrow || absorbed[pair.left] || absorbed[pair.right]) continue;
        const int a = fragment_of[pair.left], b = fragment_of[pair.right];
        if (pieces[pair.right].level.left >= right_wall[a] ||
            pieces[pair.left].level.right <= left_wall[b])
            continue;
        joins.join(pair.left, pair.right);
    }
    // A text piece still alone (a quote mark over a lower-case letter) goes to the line
    // of the nearest piece of another line, if one is near; each mark goes to the line of
    // the nearest text piece, if one is near.
    std::vector<int> owner(pieces.size(), -1);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].role == Role::kText) owner[i] = joins.find(static_cast<int>(i));
    }
    {
        std::vector<int> size(pieces.size(), 0);
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (owner[i] >= 0) ++size[owner[i]];
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (owner[i] < 0 || size[owner[i]] != 1) continue;
            const int j = nearest_text(pieces, index, static_cast<int>(i), mark_reach,
                                       [&](int k) { return owner[k] >= 0 && size[owner[k]] > 1; });
            if (j >= 0) owner[i] = owner[j];
        }
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].role != Role::kMark) continue;
        const int j =
            nearest_text(pieces, index, static_cast<int>(i), mark_reach, [](int) { return true; });
        if (j >= 0) owner[i] = owner[j];
    }
    return owner;
}

}  // namespace qkpage
