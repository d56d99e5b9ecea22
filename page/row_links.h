#ifndef QKPAGE_ROW_LINKS_H
#define QKPAGE_ROW_LINKS_H

// Which pieces of a page share a line: text pieces linked to their nearest neighbours
// along the level rows, never across a gap that separates columns or cells (gaps.h),
// then the pieces left alone and the marks beside them. Internal to the page analysis.

#include <vector>

#include "pieces.h"

namespace qkpage {

// Two pieces are on one row when their level heights overlap by at least this share of
// the shorter one.
constexpr float kRowOverlap = 0.5f;
// Fragments of lines are on one row when they overlap by this share of the shorter.
constexpr float kFragmentRowOverlap = 0.1f;
// Pieces further apart than this many text heights are never on one line: an equation
// and its number across the column, a page number and the footer beside it.
constexpr float kLineGapHeights = 12.0f;
// Gaps this many times wider than a line reaches still tell where columns are: between
// the cells of a sparse table, whose header's narrower gaps they separate.
constexpr float kGapReachLines = 3.0f;
// A mark joins the line of the nearest text piece within this many text heights.
constexpr float kMarkReachHeights = 0.6f;

// For each piece, the piece that leads its line (the same for all pieces of a line), or
// -1 for a piece in no line.
std::vector<int> LinkRows(const std::vector<Piece>& pieces,
                          const std::vector<LevelBox>& vertical_rules, const TextScale& scale);

}  // namespace qkpage

#endif
