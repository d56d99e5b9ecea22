#ifndef QKPAGE_LINES_H
#define QKPAGE_LINES_H

// Text lines from the pieces of a page: text pieces linked to their nearest neighbours
// along the level rows, never across a gap that separates columns or cells (gaps.h), then
// the marks beside them.
// Internal to the page analysis.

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
// A mark joins the line of the nearest text piece within this many text heights.
constexpr float kMarkReachHeights = 0.6f;

struct LineGroup {
    std::vector<int> members;  // indices of pieces, in level order left to right
    LevelBox level;            // the level box of its members
    Box box;                   // the page box of its members
};

// The lines of the page, each with its text pieces and the marks that belong to it.
std::vector<LineGroup> BuildLines(const std::vector<Piece>& pieces,
                                  const std::vector<LevelBox>& vertical_rules,
                                  const TextScale& scale);

// The characters of a line: the page boxes of its members grouped where their level
// columns overlap, left to right in the level frame.
std::vector<Box> CharactersOf(const LineGroup& line, const std::vector<Piece>& pieces);

}  // namespace qkpage

#endif
