#ifndef QKPAGE_PIECE_INDEX_H
#define QKPAGE_PIECE_INDEX_H

// A grid over the level frame that lists, for each cell, the pieces whose level boxes
// touch it, so that neighbour searches look at a few cells instead of the whole page.
// Internal to the page analysis.

#include <cstdint>
#include <memory>
#include <vector>

#include "pieces.h"

namespace qkpage {

class PieceIndex {
  public:
    // Indexes the pieces for which `take(piece)` holds, in cells of `cell` pixels.
    template <typename Take>
    PieceIndex(const std::vector<Piece>& pieces, float cell, Take take);

    int column_of(float x) const {
        return clamp(static_cast<int>((x - x_origin_) * per_cell_), columns_);
    }
    int row_of(float y) const {
        return clamp(static_cast<int>((y - y_origin_) * per_cell_), rows_);
    }
    float column_left(int column) const { return x_origin_ + column * cell_; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }

    // A piece as a cell lists it: its level box, role and index into the pieces, kept
    // together so that a search reads one stretch of memory.
    struct Entry {
        LevelBox box;
        std::uint32_t piece;
        Role role;
    };

    // The pieces of a cell, in increasing order of their index.
    const Entry* begin(int column, int row) const {
        return entries_.get() + start_[cell(column, row)];
    }
    const Entry* end(int column, int row) const {
        return entries_.get() + start_[cell(column, row) + 1];
    }

  private:
    static int clamp(int value, int count) {
        return value < 0 ? 0 : value >= count ? count - 1 : value;
    }
    std::size_t cell(int column, int row) const {
        return static_cast<std::size_t>(row) * columns_ + column;
    }
    void build(const std::vector<Piece>& pieces, const std::vector<std::uint32_t>& taken);

    float cell_ = 1;
    float per_cell_ = 1;  // 1 / cell_
    float x_origin_ = 0;
    float y_origin_ = 0;
    int columns_ = 1;
    int rows_ = 1;
    std::vector<std::uint32_t> start_;  // per cell, its first entry; one more at the end
    std::unique_ptr<Entry[]> entries_;  // cell after cell, one more at the end
};

template <typename Take>
PieceIndex::PieceIndex(const std::vector<Piece>& pieces, float cell, Take take)
    : cell_(cell), per_cell_(1 / cell) {
    std::vector<std::uint32_t> taken;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if (take(pieces[i])) taken.push_back(static_cast<std::uint32_t>(i));
    build(pieces, taken);
}

}  // namespace qkpage

#endif
