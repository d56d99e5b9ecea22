/*
 * Gathers lines into blocks, puts the blocks in reading order and guesses which way the text
 * reads. Blocks are lists of line indices, grown from the top of the page down. For the ordering
 * each becomes a box with its block number, and a recursion cuts the set at empty gaps, into
 * columns first and then into bands, to give a sequence of numbers. The guess looks at the shapes
 * of pieces and at short lines within blocks, so it needs the blocks but not their order.
 * Positions are compared in the level frame, with thresholds scaled by the text height.
 */
#include "reading_order.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <utility>

namespace qkpage {
namespace {

// Negative when the boxes lie apart, its size then being the gap between them.
float overlap_x(const LevelBox& a, const LevelBox& b) {
    return std::min(a.right, b.right) - std::max(a.left, b.left);
}

// The block number travels with its box, so parts can be sorted and split freely and still name
// their block.
struct Part {
    LevelBox box;
    int block;
};

// The groups of parts between gaps of at least `gap` that no part crosses, along x
// (`columns`) or y, in increasing order.
std::vector<std::vector<Part>> split(std::vector<Part> parts, bool columns, float gap) {
    // With the parts sorted by their near edge one pass is enough, as no later part can start
    // before the current one.
    std::stable_sort(parts.begin(), parts.end(), [&](const Part& a, const Part& b) {
        return columns ? a.box.left < b.box.left : a.box.top < b.box.top;
    });
    std::vector<std::vector<Part>> groups;
    float end = 0;
    for (const Part& part : parts) {
        const float start = columns ? part.box.left : part.box.top;
        // With spans 0 to 40, 10 to 90 and 100 to 150, a gap of 10 cuts before the third and a gap
        // of 20 leaves one group. A gap of 0 also cuts between parts that just touch.
        if (groups.empty() || start - end >= gap) {
            groups.emplace_back();
            end = columns ? part.box.right : part.box.bottom;
        }
        groups.back().push_back(part);
        // The furthest end so far, not the last part's, since a long part can reach past those
        // that start after it.
        end = std::max(end, columns ? part.box.right : part.box.bottom);
    }
    return groups;
}

// Whether `parts` has columns and every one of `inside` lies within one of them, give or
// take `gap`.
bool fits(const std::vector<Part>& inside, const std::vector<Part>& parts, float gap) {
    const std::vector<std::vector<Part>> columns = split(parts, true, gap);
    // A single column tells nothing about how the page is divided, so it never counts as a fit.
    if (columns.size() < 2) return false;
    std::vector<std::pair<float, float>> spans;  // each column's left and right
    for (const std::vector<Part>& column : columns) {
        float left = column.front().box.left, right = column.front().box.right;
        for (const Part& p : column) {
            left = std::min(left, p.box.left);
            right = std::max(right, p.box.right);
        }
        spans.emplace_back(left - gap, right + gap);
    }
    for (const Part& part : inside) {
        bool within = false;
        for (const auto& [left, right] : spans)
            within = within || (part.box.left >= left && part.box.right <= right);
        if (!within) return false;
    }
    return true;
}

void order(std::vector<Part> parts, float column_gap, bool right_to_left, std::vector<int>& out) {
    // An empty set adds nothing and a single part needs no cutting.
    if (parts.size() <= 1) {
        for (const Part& part : parts)
            out.push_back(part.block);
        return;
    }
    // Columns are tried before bands, so that a column is read to its foot before the next one
    // begins.
    std::vector<std::vector<Part>> columns = split(parts, true, column_gap);
    if (columns.size() > 1) {
        if (right_to_left) std::reverse(columns.begin(), columns.end());
        for (std::vector<Part>& column : columns)
            order(std::move(column), column_gap, right_to_left, out);
        return;
    }
    const std::vector<std::vector<Part>> bands = split(parts, false, 0);
    if (bands.size() == 1) {
        // Nothing crosses the set; top to bottom, then along the reading direction.
        std::stable_sort(parts.begin(), parts.end(), [&](const Part& a, const Part& b) {
            // Only exactly equal tops fall through to the sideways comparison, where the edge at
            // which reading starts decides.
            if (a.box.top != b.box.top) return a.box.top < b.box.top;
            return right_to_left ? a.box.right > b.box.right : a.box.left < b.box.left;
        });
        for (const Part& part : parts)
            out.push_back(part.block);
        return;
    }
    // Bands that stand within the columns of the bands next to them are read with them,
    // column by column; a band across the columns, or one in their gutter, is not.
    std::vector<Part> current;
    for (const std::vector<Part>& band : bands) {
        if (!current.empty() &&
            (fits(band, current, column_gap) || fits(current, band, column_gap))) {
            current.insert(current.end(), band.begin(), band.end());
            continue;
        }
        // The vector that is moved from here gets a new value on the next line, before it is read
        // again.
        if (!current.empty()) order(std::move(current), column_gap, right_to_left, out);
        current = band;
    }
    order(std::move(current), column_gap, right_to_left, out);
}

// The block must not be empty. Its first line starts the union, since a default box at 0, 0 would
// stretch the result to the origin.
LevelBox box_of(const std::vector<LineGroup>& lines, const std::vector<int>& block) {
    LevelBox box = lines[block.front()].level;
    for (const int line : block)
        box = Union(box, lines[line].level);
    return box;
}

}  // namespace

std::vector<std::vector<int>> FormBlocks(const std::vector<LineGroup>& lines,
                                         const TextScale& scale) {
    std::vector<int> by_top(lines.size());
    std::iota(by_top.begin(), by_top.end(), 0);
    // Going down by top means that a line is only ever added below lines that start no lower than
    // it does.
    std::stable_sort(by_top.begin(), by_top.end(),
                     [&](int a, int b) { return lines[a].level.top < lines[b].level.top; });
    const float reach = kBlockGapHeights * scale.height;
    std::vector<std::vector<int>> blocks;
    std::vector<int> open;  // blocks whose last line may still have a line below it
    for (const int line : by_top) {
        const LevelBox& box = lines[line].level;
        // Later lines start no higher than this one, so a block whose last line is out of reach
        // now stays out of reach. It leaves the search but remains in `blocks`.
        open.erase(std::remove_if(open.begin(), open.end(),
                                  [&](int b) {
                                      return lines[blocks[b].back()].level.bottom < box.top - reach;
                                  }),
                   open.end());
        int best = -1;
        float best_gap = 0;
        for (const int b : open) {
            const LevelBox& last = lines[blocks[b].back()].level;
            const float gap = box.top - last.bottom;
            // The gap is negative when the boxes overlap in height, which is accepted up to the
            // same reach.
            if (gap > reach || gap < -reach) continue;
            if (overlap_x(box, last) < 0.5f * std::min(box.width(), last.width())) continue;
            // The lower bound of 1 keeps a very flat line from dividing by almost nothing.
            const float ratio = std::max(box.height(), last.height()) /
                                std::max(1.0f, std::min(box.height(), last.height()));
            if (ratio > kBlockHeightRatio) continue;
            // The smallest signed gap wins, so -2 is taken over 4. Between equal gaps the block
            // opened first keeps the line.
            if (best < 0 || gap < best_gap) {
                best = b;
                best_gap = gap;
            }
        }
        if (best < 0) {
            best = static_cast<int>(blocks.size());
            blocks.emplace_back();
            open.push_back(best);
        }
        // The line is now the block's last, the one that later lines are measured against.
        blocks[best].push_back(line);
    }
    return blocks;
}

std::vector<std::vector<int>> OrderBlocks(const std::vector<LineGroup>& lines,
                                          std::vector<std::vector<int>> blocks,
                                          const TextScale& scale, Direction direction) {
    std::vector<Part> parts;
    for (std::size_t b = 0; b < blocks.size(); ++b)
        parts.push_back(Part{box_of(lines, blocks[b]), static_cast<int>(b)});
    std::vector<int> sequence;
    order(std::move(parts), kColumnGapHeights * scale.height, direction == Direction::kRightToLeft,
          sequence);
    std::vector<std::vector<int>> ordered;
    // Moving the lists out relies on each block number standing in the sequence only once.
    for (const int b : sequence)
        ordered.push_back(std::move(blocks[b]));
    return ordered;
}

Direction GuessDirection(const std::vector<Piece>& pieces, const std::vector<LineGroup>& lines,
                         const std::vector<std::vector<int>>& blocks, const TextScale& scale) {
    long text = 0, joined = 0, dots = 0;
    for (const LineGroup& line : lines)
        for (const int i : line.members) {
            const Piece& piece = pieces[i];
            // Marks count as dots only when they belong to a line, as loose ones are not among the
            // members.
            if (piece.role == Role::kMark) ++dots;
            if (piece.role != Role::kText) continue;
            ++text;
            // A text piece much wider than the text is high is taken as several letters joined
            // together.
            if (piece.level.width() > kJoinedWidths * scale.height) ++joined;
        }
    // Both signs are required, many joined pieces and many dots; a page without text pieces has no
    // shares to compare and gets the default.
    if (text == 0 || joined < kJoinedShare * text || dots < kDotsPerPiece * text)
        return Direction::kLeftToRight;
    // The short lines of paragraphs (their last lines) end at the side reading starts
    // from; a first line's indent is shorter.
    const float slack = 0.5f * scale.height, short_by = kShortLineHeights * scale.height;
    int left = 0, right = 0;
    for (const std::vector<int>& block : blocks) {
        // The box of a single line is the line itself, so there is no other line for it to be
        // shorter than.
        if (block.size() < 2) continue;
        const LevelBox box = box_of(lines, block);
        for (const int i : block) {
            const LevelBox& line = lines[i].level;
            // A line counts when it is flush with one side, within half a text height, and ends
            // well short of the other. At a text height of 20, a line from 300 to 495 in a block
            // from 100 to 500 is flush right, 5 being within 10, and counts as `right` if 200
            // reaches short_by.
            if (line.left - box.left <= slack && box.right - line.right >= short_by) ++left;
            if (box.right - line.right <= slack && line.left - box.left >= short_by) ++right;
        }
    }
    // A tie, also one of no short lines at all, goes to right to left, because the joined pieces
    // and dots have already spoken for it.
    return right >= left ? Direction::kRightToLeft : Direction::kLeftToRight;
}

}  // namespace qkpage
