#include "lines.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "gaps.h"
#include "piece_index.h"
#include "row_links.h"
#include "rules.h"

namespace qkpage {
namespace {

float overlap(const LevelBox& a, const LevelBox& b) {
    return std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
}

float horizontal_gap(const LevelBox& a, const LevelBox& b) {
    return std::max(a.left, b.left) - std::min(a.right, b.right);
}

int find(std::vector<int>& parent, int i) {
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

// The lines joined as `parent` (a union-find forest over them) groups them, each group
// in the place of its first line, its members in the order of its lines.
std::vector<LineGroup> merge_groups(std::vector<int>& parent, const std::vector<LineGroup>& lines) {
    std::vector<LineGroup> joined;
    std::vector<int> index(lines.size(), -1);
    for (std::size_t a = 0; a < lines.size(); ++a) {
        const int root = find(parent, static_cast<int>(a));
        if (index[root] < 0) {
            index[root] = static_cast<int>(joined.size());
            joined.push_back(LineGroup{{}, lines[a].level, lines[a].box});
        }
        LineGroup& line = joined[index[root]];
        line.members.insert(line.members.end(), lines[a].members.begin(), lines[a].members.end());
        line.level = Union(line.level, lines[a].level);
        line.box = Union(line.box, lines[a].box);
    }
    return joined;
}

// The lines of the owners, in the order of their first piece.
std::vector<LineGroup> assemble(const std::vector<Piece>& pieces, const std::vector<int>& owner) {
    std::vector<LineGroup> lines;
    std::vector<int> line_of(pieces.size(), -1);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const int root = owner[i];
        if (root < 0) continue;
        if (line_of[root] < 0) {
            line_of[root] = static_cast<int>(lines.size());
            lines.push_back(LineGroup{{}, pieces[i].level, pieces[i].box});
        }
        LineGroup& line = lines[line_of[root]];
        line.members.push_back(static_cast<int>(i));
        line.level = Union(line.level, pieces[i].level);
        line.box = Union(line.box, pieces[i].box);
    }
    return lines;
}

// Each large piece that is not too tall joins the line beside it that shares most of
// its rows.
void join_large(const std::vector<Piece>& pieces, const TextScale& scale,
                std::vector<LineGroup>& lines, std::vector<int>& owner) {
    const float tallest = kLargeJoinHeights * scale.height;
    const float reach = kSeparatorWidths * scale.height;
    // Lines by top, for a sweep over those that can share rows with a piece.
    std::vector<int> by_top(lines.size());
    std::iota(by_top.begin(), by_top.end(), 0);
    std::stable_sort(by_top.begin(), by_top.end(),
                     [&](int a, int b) { return lines[a].level.top < lines[b].level.top; });
    float tallest_line = 0;
    for (const LineGroup& line : lines)
        tallest_line = std::max(tallest_line, line.level.height());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        if (piece.role != Role::kLarge || piece.level.height() > tallest) continue;
        const auto first =
            std::lower_bound(by_top.begin(), by_top.end(), piece.level.top - tallest_line,
                             [&](int line, float top) { return lines[line].level.top < top; });
        int best = -1;
        float best_overlap = 0;
        for (auto it = first; it != by_top.end() && lines[*it].level.top < piece.level.bottom;
             ++it) {
            const LevelBox& box = lines[*it].level;
            const float shared = overlap(box, piece.level);
            if (shared <= 0 || horizontal_gap(box, piece.level) > reach) continue;
            if (best < 0 || shared > best_overlap || (shared == best_overlap && *it < best)) {
                best = *it;
                best_overlap = shared;
            }
        }
        if (best < 0) continue;
        LineGroup& line = lines[best];
        line.members.push_back(static_cast<int>(i));
        line.level = Union(line.level, piece.level);
        line.box = Union(line.box, piece.box);
        owner[i] = owner[line.members.front()];
    }
}

// Whether line a is a raised or lowered row of line b: within b's width, and either much
// less tall and touching or nearly touching it, or overlapping it with its middle closer
// to b's than lines of text ever are (exponents of a formula as tall as its letters).
bool satellite_of(const LevelBox& a, const LevelBox& b, float gap, float margin, float near) {
    if (a.height() > b.height()) return false;
    if (a.left < b.left - margin || a.right > b.right + margin) return false;
    if (a.height() <= kSatelliteShare * b.height() && overlap(a, b) > -gap) return true;
    return overlap(a, b) > 0 && std::abs(a.centre_y() - b.centre_y()) <= near;
}

// Joins the raised and lowered rows of formulas to their rows, smaller into larger.
std::vector<LineGroup> join_satellites(const std::vector<Piece>& pieces, const TextScale& scale,
                                       const std::vector<LineGroup>& lines) {
    const float gap = kSatelliteGapHeights * scale.height;
    const float margin = kSatelliteMarginHeights * scale.height;
    const float near = kSatelliteCentreHeights * scale.height;
    std::vector<int> parent(lines.size());
    std::iota(parent.begin(), parent.end(), 0);
    // Each line's box without its marks: a speck of dust that joined a line would
    // otherwise make it look taller, and the next line a row of it.
    std::vector<LevelBox> core(lines.size());
    for (std::size_t l = 0; l < lines.size(); ++l) {
        bool any = false;
        for (const int i : lines[l].members) {
            if (pieces[i].role == Role::kMark) continue;
            core[l] = any ? Union(core[l], pieces[i].level) : pieces[i].level;
            any = true;
        }
        if (!any) core[l] = lines[l].level;
    }
    std::vector<int> by_top(lines.size());
    std::iota(by_top.begin(), by_top.end(), 0);
    std::stable_sort(by_top.begin(), by_top.end(),
                     [&](int a, int b) { return core[a].top < core[b].top; });
    float tallest = 0;
    for (const LevelBox& box : core)
        tallest = std::max(tallest, box.height());
    for (std::size_t a = 0; a < lines.size(); ++a) {
        const LevelBox& small = core[a];
        // The tallest line it can belong to, among those near it.
        const auto first =
            std::lower_bound(by_top.begin(), by_top.end(), small.top - tallest - gap,
                             [&](int line, float top) { return core[line].top < top; });
        int best = -1;
        for (auto it = first; it != by_top.end() && core[*it].top < small.bottom + gap; ++it) {
            if (*it == static_cast<int>(a)) continue;
            const LevelBox& large = core[*it];
            if (!satellite_of(small, large, gap, margin, near)) continue;
            if (best < 0 || large.height() > core[best].height()) best = *it;
        }
        if (best >= 0) {
            const int x = find(parent, static_cast<int>(a)), y = find(parent, best);
            if (x != y) parent[x] = y;
        }
    }
    return merge_groups(parent, lines);
}

// Joins the lines of each fraction: its numerator, its denominator and the row it stands
// in, which meet at its bar.
std::vector<LineGroup> join_fractions(const std::vector<Piece>& pieces, const TextScale& scale,
                                      const std::vector<LineGroup>& lines) {
    if (std::none_of(pieces.begin(), pieces.end(),
                     [](const Piece& piece) { return piece.fraction_bar; }))
        return lines;
    std::vector<int> line_of(pieces.size(), -1);
    for (std::size_t l = 0; l < lines.size(); ++l)
        for (const int i : lines[l].members)
            line_of[i] = static_cast<int>(l);
    const PieceIndex text(pieces, std::max(1.0f, scale.height), [](const Piece& piece) {
        return piece.role == Role::kText || piece.role == Role::kLarge;
    });
    const float gap = kFractionGapHeights * scale.height;
    const float reach = kFractionBesideHeights * scale.height;
    std::vector<int> parent(lines.size());
    std::iota(parent.begin(), parent.end(), 0);
    bool any = false;
    for (std::size_t b = 0; b < pieces.size(); ++b) {
        if (!pieces[b].fraction_bar || line_of[b] < 0) continue;
        const LevelBox& bar = pieces[b].level;
        const float y = bar.centre_y();
        for (int r = text.row_of(bar.top - gap); r <= text.row_of(bar.bottom + gap); ++r)
            for (int c = text.column_of(bar.left - reach); c <= text.column_of(bar.right + reach);
                 ++c)
                for (const PieceIndex::Entry* k = text.begin(c, r); k != text.end(c, r); ++k) {
                    const LevelBox& p = k->box;
                    const bool within = p.right > bar.left && p.left < bar.right;
                    const bool above = within && p.bottom <= bar.top && p.bottom >= bar.top - gap;
                    const bool below = within && p.top >= bar.bottom && p.top <= bar.bottom + gap;
                    const bool beside = p.top <= y && p.bottom >= y &&
                                        ((p.right <= bar.left && p.right >= bar.left - reach) ||
                                         (p.left >= bar.right && p.left <= bar.right + reach));
                    if (!(above || below || beside) || line_of[k->piece] < 0) continue;
                    const int x = find(parent, line_of[b]), z = find(parent, line_of[k->piece]);
                    if (x != z) parent[std::max(x, z)] = std::min(x, z);
                    any = true;
                }
    }
    if (!any) return lines;
    return merge_groups(parent, lines);
}

}  // namespace

std::vector<LineGroup> BuildLines(const std::vector<Piece>& pieces,
                                  const std::vector<LevelBox>& vertical_rules,
                                  const TextScale& scale) {
    std::vector<int> owner = LinkRows(pieces, vertical_rules, scale);
    std::vector<LineGroup> lines = assemble(pieces, owner);
    join_large(pieces, scale, lines, owner);
    lines = join_satellites(pieces, scale, lines);
    lines = join_fractions(pieces, scale, lines);
    for (LineGroup& line : lines)
        std::stable_sort(line.members.begin(), line.members.end(),
                         [&](int a, int b) { return pieces[a].level.left < pieces[b].level.left; });
    return lines;
}

std::vector<Box> CharactersOf(const LineGroup& line, const std::vector<Piece>& pieces) {
    std::vector<Box> characters;
    float right = 0;
    for (const int i : line.members) {
        const Piece& piece = pieces[i];
        if (!characters.empty() && piece.level.left < right) {
            characters.back() = Union(characters.back(), piece.box);
            right = std::max(right, piece.level.right);
        } else {
            characters.push_back(piece.box);
            right = piece.level.right;
        }
    }
    return characters;
}

}  // namespace qkpage
