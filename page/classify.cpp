#include "classify.h"

#include <algorithm>

namespace qkpage {
namespace {

// A side of at most this many strokes: a dot, a speck or a part of a broken letter;
// longer ones are letters.
constexpr int kSmallStrokes = 2;

// Marks are smaller than this share of the text height on both sides: full stops,
// commas, the dots of i and j, accents, hyphens.
constexpr float kMarkShare = 0.5f;

}  // namespace

TextScale MeasureText(const std::vector<Piece>& pieces, int stroke) {
    TextScale scale;
    scale.stroke = std::max(stroke, 1);
    std::vector<int> heights;
    heights.reserve(pieces.size());
    for (const Piece& piece : pieces)
        if (piece.height() > kSmallStrokes * scale.stroke) heights.push_back(piece.height());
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
