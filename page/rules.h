#ifndef QKPAGE_RULES_H
#define QKPAGE_RULES_H

// Rule lines: long thin pieces, the long thin strokes of grids (ruled tables, frames)
// taken from the pieces' runs, and neither underlines nor fraction bars. Internal to the
// page analysis.

#include <vector>

#include "pieces.h"

namespace qkpage {

// A rule is at least this many text heights long: dashes and letters are shorter.
constexpr float kRuleLengthHeights = 3.0f;
// ... and at most this share of the text height thick (at least two strokes).
constexpr float kRuleThicknessShare = 0.3f;
// ... and its level box at least this share set, when it is a piece of its own.
constexpr float kRuleDensity = 0.6f;
// A rule with specks on it is at most this many strokes thicker than a rule; one with a
// letter on it still at least this many times as long as it is thick.
constexpr float kSpeckSlackStrokes = 4.0f;
constexpr float kLongShape = 8.0f;
// A vertical rule not crossed by a horizontal one is at least this many text heights
// long: display brackets are shorter, table columns longer.
constexpr float kLoneRuleHeights = 6.0f;
// A rule that is a piece of its own runs at least this share of the piece's length.
constexpr float kLoneRuleShare = 0.9f;
// A piece is made of rules (a grid, a frame, a rule with specks on it) when its rules
// hold at least this share of its pixels.
constexpr float kRulePixelShare = 0.7f;
// A horizontal rule at most this many text heights long with text right above and below
// it (within kFractionGapHeights) and beside it on its row (within
// kFractionBesideHeights of an end) is a fraction bar; one with text right above it
// (within kUnderlineGapHeights) over most of its length is an underline.
constexpr float kShortRuleHeights = 25.0f;
constexpr float kFractionGapHeights = 1.0f;
constexpr float kFractionBesideHeights = 2.0f;
constexpr float kUnderlineGapHeights = 0.3f;

class Level;

struct RuleLines {
    std::vector<Box> horizontal;           // page boxes, top to bottom
    std::vector<Box> vertical;             // page boxes, left to right
    std::vector<LevelBox> vertical_level;  // the vertical ones in the level frame
};

// Finds the page's rule lines. Pieces made of rules get the role kRule; fraction bars
// and underlines the role kMark, so that they join the line they belong to.
RuleLines FindRules(std::vector<Piece>& pieces, const TextScale& scale, const Level& level);

}  // namespace qkpage

#endif
