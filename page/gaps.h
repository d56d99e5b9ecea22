#ifndef QKPAGE_GAPS_H
#define QKPAGE_GAPS_H

// Which wide gaps on a row separate columns or table cells: a gap does when it is one of
// a stack of gaps on several rows, one above the other with clear space between them,
// as a gutter or a gap between table columns makes; a wide gap in one loose line, after
// a heading or before an equation's number stands alone or nearly. Internal to the page
// analysis.

#include <vector>

#include "piece_index.h"
#include "pieces.h"

namespace qkpage {

// Gaps narrower than this many text heights are the spaces of a line, never separators.
constexpr float kSeparatorWidths = 2.0f;
// A gap separates when a channel a separator wide runs through it and the gaps above and
// below it on at least this many rows, with as many different fragments on each side,
// rows being this many text heights apart at least.
constexpr int kSeparatorRows = 3;
constexpr float kRowHeights = 2.0f;
// A fragment stands at a channel's edge within this many text heights of it.
constexpr float kEdgeSlackHeights = 0.5f;

// A gap on a row between two fragments of lines.
struct RowGap {
    float left = 0;   // the right side of the fragment on its left
    float right = 0;  // the left side of the fragment on its right
    float top = 0;    // the rows both fragments cover
    float bottom = 0;
    int left_fragment = 0;
    int right_fragment = 0;
};

// For each gap, whether it separates: each gap is stacked on the nearest gap below it that
// overlaps it by a separator's width with a clear stretch of that width between them
// (among `obstacles`), and a gap separates when the stretch it shares with the gaps
// stacked on it, and on them, stays a separator wide over kSeparatorRows rows with as
// many different fragments on either side; or when a vertical rule of `vertical_rules`
// (level boxes) crosses it.
std::vector<bool> Separating(const std::vector<RowGap>& gaps, const PieceIndex& obstacles,
                             const std::vector<LevelBox>& vertical_rules, const TextScale& scale);

}  // namespace qkpage

#endif
