#include "classify.h"

#include <algorithm>

namespace qkpage {
namespace {

// A side of at most this many strokes: a dot, a speck or a part of a broken letter;
// longer ones are letters.
constexpr int kSmallStrokes = 2;

// No letter is less than this many pixels tall.
constexpr int kMinLetterPixels = 4;

// Letters are taller than two strokes; when hardly any component is (fewer than this share
// of those taller than one), the letters are solid: heavy type, blots.
constexpr float kThinShare = 0.1f;

// Marks are smaller than this share of the text height on both sides: full stops,
// commas, the dots of i and j, accents, hyphens.
constexpr float kMarkShare = 0.5f;

}  // namespace

TextScale MeasureText(const std::vector<Piece>& pieces, int stroke) {
    TextScale scale;
    scale.stroke = std::max(stroke, 1);
    // The letters are taller than two strokes; solid ones are only taller than one.
    std::vector<int> heights, solid;
    heights.reserve(pieces.size());
    for (const Piece& piece : pieces) {
        if (piece.height() < kMinLetterPixels || piece.height() <= scale.stroke) continue;
        solid.push_back(piece.height());
        if (piece.height() > kSmallStrokes * scale.stroke) heights.push_back(piece.height());
    }
    if (heights.size() < kThinShare * solid.size()) heights.swap(solid);
    if (heights.empty()) {
        scale.height = static_cast<float>(scale.stroke);
        scale.text = false;
        return scale;
    }
    const auto middle = heights.begin() + heights.size() / 2;
    std::nth_element(heights.begin(), middle, heights.end());
    scale.height = static_cast<float>(*middle);
    return scale;
}

void Classify(std::vector<Piece>& pieces, const TextScale& scale) {
    const float mark = kMarkShare * scale.height;
    const float large = kLargeHeights * scale.height;
    for (Piece& piece : pieces) {
        const int w = piece.width(), h = piece.height();
        if (!scale.text || (w <= scale.stroke && h <= scale.stroke)) {
            piece.role = Role::kSpeck;
        } else if (w < mark && h < mark) {
            piece.role = Role::kMark;
        } else if (h > large) {
            piece.role = Role::kLarge;
        } else {
            piece.role = Role::kText;
        }
    }
}

}  // namespace qkpage
