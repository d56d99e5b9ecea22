#ifndef QKPAGE_GAPS_H
#define QKPAGE_GAPS_H

// Which wide gaps on a row separate columns or table cells: a gap does when it is one of
// a stack of gaps on consecutive rows, one above the other with clear space between
// them, as a gutter or a gap between table columns makes; a wide gap in one loose line,
// after a heading or beside an equation stands alone. Internal to the page analysis.

#include <vector>

#include "pieces.h"
#include "piece_index.h"

namespace qkpage {

// Gaps narrower than this many text heights are the spaces of a line, never separators.
constexpr float kSeparatorWidths = 2.0f;
// A stack of at least this many gaps separates.
constexpr int kSeparatorRows = 3;
// Gaps of a stack are at most this many text heights apart vertically.
constexpr float kStackReachHeights = 200.0f;

// A gap on a row between the level boxes of two pieces.
struct RowGap {
    float left = 0;    // the right side of the piece on its left
    float right = 0;   // the left side of the piece on its right
    float top = 0;     // the rows both pieces cover
    float bottom = 0;
};

// For each gap, whether it separates: it is in a stack of kSeparatorRows gaps, each
// overlapping the next by a separator's width with nothing of `obstacles` between them,
// or a vertical rule of `vertical_rules` (level boxes) crosses it.
std::vector<bool> Separating(const std::vector<RowGap>& gaps, const std::vector<Piece>& pieces,
                             const PieceIndex& obstacles,
                             const std::vector<LevelBox>& vertical_rules, const TextScale& scale);

}  // namespace qkpage

#endif
