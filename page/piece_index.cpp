/*
 * Builds the grid in two passes over the taken pieces, one to count each cell's entries and one to
 * write them into a single array. The bounds come first, since finding a cell relies on the origin
 * and the grid's size.
 */
#include "piece_index.h"

#include <algorithm>

namespace qkpage {

void PieceIndex::build(const std::vector<Piece>& pieces, const std::vector<std::uint32_t>& taken) {
    float left = 0, top = 0, right = 0, bottom = 0;
    for (std::size_t k = 0; k < taken.size(); ++k) {
        const LevelBox& box = pieces[taken[k]].level;
        // The first piece sets the bounds, as 0 may lie outside them. With nothing taken they stay
        // 0 and the grid is one empty cell.
        left = k ? std::min(left, box.left) : box.left;
        top = k ? std::min(top, box.top) : box.top;
        right = k ? std::max(right, box.right) : box.right;
        bottom = k ? std::max(bottom, box.bottom) : box.bottom;
    }
    x_origin_ = left;
    y_origin_ = top;
    columns_ = static_cast<int>((right - left) / cell_) + 1;
    rows_ = static_cast<int>((bottom - top) / cell_) + 1;
    // Counted, then filled: one array for all cells.
    start_.assign(static_cast<std::size_t>(columns_) * rows_ + 1, 0);
    const auto each_cell = [&](const LevelBox& box, auto visit) {
        const int c0 = column_of(box.left), c1 = column_of(box.right);
        const int r0 = row_of(box.top), r1 = row_of(box.bottom);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                visit(cell(c, r));
    };
    for (const std::uint32_t i : taken)
        each_cell(pieces[i].level, [&](std::size_t at) { ++start_[at + 1]; });
    for (std::size_t at = 1; at < start_.size(); ++at)
        start_[at] += start_[at - 1];
    // Every entry is written below; the array needs no clearing first.
    entries_.reset(new Entry[start_.back() + 1]);
    // Each cell's next free place, kept apart so that start_ stays intact for begin and end.
    // Following `taken` keeps every cell in index order.
    std::vector<std::uint32_t> fill(start_.begin(), start_.end() - 1);
    for (const std::uint32_t i : taken) {
        const Entry entry{pieces[i].level, i, pieces[i].role};
        each_cell(pieces[i].level, [&](std::size_t at) { entries_[fill[at]++] = entry; });
    }
}

}  // namespace qkpage
