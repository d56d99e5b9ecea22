#include "rules.h"

#include <algorithm>

namespace qkpage {

RuleLines FindRules(std::vector<Piece>& pieces, const TextScale& scale) {
    RuleLines rules;
    const float length = kRuleLengthHeights * scale.height;
    const float thickness = std::max(2.0f * scale.stroke, kRuleThicknessShare * scale.height);
    for (Piece& piece : pieces) {
        if (piece.role == Role::kSpeck || piece.role == Role::kMark) continue;
        const LevelBox& box = piece.level;
        const float area = std::max(1.0f, box.width() * box.height());
        if (piece.pixels < kRuleDensity * area) continue;
        if (box.width() >= length && box.height() <= thickness) {
            piece.role = Role::kRule;
            rules.horizontal.push_back(piece.box);
        } else if (box.height() >= length && box.width() <= thickness) {
            piece.role = Role::kRule;
            rules.vertical.push_back(piece.box);
            rules.vertical_level.push_back(box);
        }
    }
    std::stable_sort(rules.horizontal.begin(), rules.horizontal.end(),
                     [](const Box& a, const Box& b) { return a.top < b.top; });
    std::stable_sort(rules.vertical.begin(), rules.vertical.end(),
                     [](const Box& a, const Box& b) { return a.left < b.left; });
    return rules;
}

}  // namespace qkpage
