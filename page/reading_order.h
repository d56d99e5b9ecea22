#ifndef QKPAGE_READING_ORDER_H
#define QKPAGE_READING_ORDER_H

// Blocks of lines and the order in which a page is read: blocks top to bottom and column
// by column, lines top to bottom within a block; and which way the page's script runs.
// Internal to the page analysis.

#include <vector>

#include "analysis.h"
#include "lines.h"
#include "pieces.h"

namespace qkpage {

// A line continues the block above it when the gap between them is at most this many
// text heights, they overlap horizontally by half the narrower one, and neither is more
// than kBlockHeightRatio times as tall as the other.
constexpr float kBlockGapHeights = 1.0f;
constexpr float kBlockHeightRatio = 1.8f;
// Columns of blocks are at least this many text heights apart.
constexpr float kColumnGapHeights = 1.0f;

// The page's blocks, each the indices of its lines top to bottom.
std::vector<std::vector<int>> FormBlocks(const std::vector<LineGroup>& lines,
                                         const TextScale& scale);

// The blocks in reading order: cut recursively where a gap crosses the whole set,
// first into columns (left to right, or right to left), else into bands top to bottom,
// bands that share their columns taken together.
std::vector<std::vector<int>> OrderBlocks(const std::vector<LineGroup>& lines,
                                          std::vector<std::vector<int>> blocks,
                                          const TextScale& scale, Direction direction);

// Which way the page reads, from the shapes of its script: right to left when it looks
// like Arabic (most of its text in joined words wider than kJoinedWidths text heights
// and about as many dots as letters beside its lines, kDotsPerPiece) and its paragraphs'
// short lines do not end at the left; left to right otherwise.
Direction GuessDirection(const std::vector<Piece>& pieces, const std::vector<LineGroup>& lines,
                         const std::vector<std::vector<int>>& blocks, const TextScale& scale);

constexpr float kJoinedWidths = 1.5f;
constexpr float kJoinedShare = 0.15f;
constexpr float kDotsPerPiece = 0.6f;
// A paragraph's short line is at least this many text heights shorter than its block.
constexpr float kShortLineHeights = 4.0f;

}  // namespace qkpage

#endif
