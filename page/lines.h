#ifndef QKPAGE_LINES_H
#define QKPAGE_LINES_H

// Text lines from the pieces of a page: the rows that LinkRows makes, the large pieces
// (brackets, big operators) beside them, and the raised and lowered rows of a formula
// (exponents, accents, limits, fractions) joined to the row they belong to. Internal to
// the page analysis.

#include <vector>

#include "pieces.h"

namespace qkpage {

// A large piece at most this many text heights tall joins the line it stands in.
constexpr float kLargeJoinHeights = 8.0f;
// A line joins a larger line as one of its raised or lowered rows when it lies within
// the larger one's width, touches or nearly touches it (within this many text heights)
// and is at most this share of its height.
constexpr float kSatelliteGapHeights = 0.3f;
constexpr float kSatelliteShare = 0.75f;
// ... or overlaps it with its middle within this many text heights of the larger one's:
// the middles of lines of text are two text heights apart at the least.
constexpr float kSatelliteCentreHeights = 1.3f;
// Within the larger line's width is within this many text heights beyond its ends: an
// exponent at the end of a row reaches past the row's last letter.
constexpr float kSatelliteMarginHeights = 2.0f;

struct LineGroup {
    std::vector<int> members;  // indices of pieces, in level order left to right
    LevelBox level;            // the level box of its members
    Box box;                   // the page box of its members
};

// The lines of the page.
std::vector<LineGroup> BuildLines(const std::vector<Piece>& pieces,
                                  const std::vector<LevelBox>& vertical_rules,
                                  const TextScale& scale);

// The characters of a line: the page boxes of its members grouped where their level
// columns overlap, left to right in the level frame.
std::vector<Box> CharactersOf(const LineGroup& line, const std::vector<Piece>& pieces);

}  // namespace qkpage

#endif
