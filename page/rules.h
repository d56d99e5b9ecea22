#ifndef QKPAGE_RULES_H
#define QKPAGE_RULES_H

// Rule lines: long thin pieces, and the long thin strokes of grids (ruled tables, frames).
// Internal to the page analysis.

#include <vector>

#include "pieces.h"

namespace qkpage {

// A rule is at least this many text heights long: dashes and letters are shorter.
constexpr float kRuleLengthHeights = 3.0f;
// ... and at most this share of the text height thick (at least two strokes).
constexpr float kRuleThicknessShare = 0.3f;
// ... and its level box at least this share set.
constexpr float kRuleDensity = 0.6f;

struct RuleLines {
    std::vector<Box> horizontal;           // page boxes, top to bottom
    std::vector<Box> vertical;             // page boxes, left to right
    std::vector<LevelBox> vertical_level;  // the vertical ones in the level frame
};

// Finds the page's rule lines and gives the pieces that are rules the role kRule.
RuleLines FindRules(std::vector<Piece>& pieces, const TextScale& scale);

}  // namespace qkpage

#endif
