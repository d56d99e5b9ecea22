#include "rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "piece_index.h"
#include "qktoolbox.h"

namespace qkpage {
namespace {

// A stretch of a rule: its level extent and the page box of its pixels.
struct Stroke {
    float from = 0;  // along the rule, in the level frame
    float to = 0;
    float at = 0;  // across it
    Box box;
    long pixels = 0;
};

struct Found {
    LevelBox level;
    Box box;
    long pixels = 0;
};

// The rules of one direction in a piece, from its runs: along a rule every level row
// (column) it covers holds about its length in pixels, so rows that hold at least half a
// rule's length are cut into stretches of runs that follow one another, and the long
// ones kept. `horizontal` reads the row region's runs, else the column region's.
std::vector<Found> rules_in(const Piece& piece, bool horizontal, float length, float thickness,
                            float join, const Level& level) {
    std::vector<Found> found;
    _qk_run_region* region =
        QKCCRunRegionGet(piece.cc, horizontal ? QK_CC_ROW_REGION : QK_CC_COLUMN_REGION);
    if (!region) return found;
    std::vector<Stroke> strokes;
    float low = 1e30f, high = -1e30f;
    for (int i = 0; i < region->line_count; ++i) {
        const _qk_run_line& line = region->lines[i];
        for (int k = 0; k < line.run_count; ++k) {
            const _qk_run& run = line.runs[k];
            const double mid = (run.start + run.end) / 2.0;
            double lx = 0, ly = 0;
            if (horizontal)
                level.to_level(mid, line.position + 0.5, lx, ly);
            else
                level.to_level(line.position + 0.5, mid, lx, ly);
            const float half = (run.end - run.start) / 2.0f;
            const float along = static_cast<float>(horizontal ? lx : ly);
            Stroke s{along - half,
                     along + half,
                     static_cast<float>(horizontal ? ly : lx),
                     {},
                     run.end - run.start};
            s.box = horizontal ? Box{run.start, line.position, run.end, line.position + 1}
                               : Box{line.position, run.start, line.position + 1, run.end};
            low = std::min(low, s.at);
            high = std::max(high, s.at);
            strokes.push_back(s);
        }
    }
    if (strokes.empty()) return found;
    // Pixels on each level row (column) across the piece.
    const int bins = static_cast<int>(high - low) + 1;
    std::vector<float> weight(bins, 0);
    for (const Stroke& s : strokes)
        weight[static_cast<int>(s.at - low)] += s.to - s.from;
    for (int b = 0; b < bins;) {
        if (weight[b] < length / 2) {
            ++b;
            continue;
        }
        int e = b;
        while (e < bins && weight[e] >= length / 2)
            ++e;
        if (e - b <= thickness) {
            // The runs of the band, along the rule, joined where they follow one another.
            std::vector<const Stroke*> band;
            for (const Stroke& s : strokes) {
                const int at = static_cast<int>(s.at - low);
                if (at >= b && at < e) band.push_back(&s);
            }
            std::sort(band.begin(), band.end(),
                      [](const Stroke* x, const Stroke* y) { return x->from < y->from; });
            for (std::size_t k = 0; k < band.size();) {
                Found rule{LevelBox{band[k]->from, 0, band[k]->to, 0}, band[k]->box, 0};
                float lo = band[k]->at, hi = band[k]->at;
                std::size_t m = k;
                for (; m < band.size() && band[m]->from <= rule.level.right + join; ++m) {
                    rule.level.right = std::max(rule.level.right, band[m]->to);
                    rule.box = Union(rule.box, band[m]->box);
                    rule.pixels += band[m]->pixels;
                    lo = std::min(lo, band[m]->at);
                    hi = std::max(hi, band[m]->at);
                }
                if (rule.level.right - rule.level.left >= length) {
                    rule.level.top = lo - 0.5f;
                    rule.level.bottom = hi + 0.5f;
                    if (!horizontal) {
                        rule.level = LevelBox{rule.level.top, rule.level.left, rule.level.bottom,
                                              rule.level.right};
                    }
                    found.push_back(rule);
                }
                k = m;
            }
        }
        b = e;
    }
    return found;
}

// How much of [left, right) the text pieces of the index that end (start) within `gap`
// above (below) the level row `y` cover.
float covered(const std::vector<Piece>& pieces, const PieceIndex& text, const LevelBox& rule,
              bool above, float gap) {
    const float y0 = above ? rule.top - gap : rule.bottom;
    const float y1 = above ? rule.top : rule.bottom + gap;
    std::vector<std::pair<float, float>> spans;
    for (int r = text.row_of(y0); r <= text.row_of(y1); ++r)
        for (int c = text.column_of(rule.left); c <= text.column_of(rule.right); ++c)
            for (const std::uint32_t* k = text.begin(c, r); k != text.end(c, r); ++k) {
                const LevelBox& p = pieces[*k].level;
                const float edge = above ? p.bottom : p.top;
                if (edge < y0 - 0.5f || edge > y1 + 0.5f) continue;
                if (p.right <= rule.left || p.left >= rule.right) continue;
                spans.emplace_back(std::max(p.left, rule.left), std::min(p.right, rule.right));
            }
    std::sort(spans.begin(), spans.end());
    float total = 0, x = rule.left;
    for (const auto& [from, to] : spans) {
        if (to > x) total += to - std::max(from, x);
        x = std::max(x, to);
    }
    return total;
}

// Whether a text piece of the index stands beside the rule on its level row, within
// `reach` of one of its ends.
bool beside(const std::vector<Piece>& pieces, const PieceIndex& text, const LevelBox& rule,
            float reach) {
    const float y = rule.centre_y();
    for (int r = text.row_of(y); r <= text.row_of(y); ++r)
        for (int c = text.column_of(rule.left - reach); c <= text.column_of(rule.right + reach);
             ++c)
            for (const std::uint32_t* k = text.begin(c, r); k != text.end(c, r); ++k) {
                const LevelBox& p = pieces[*k].level;
                if (p.top > y || p.bottom < y) continue;
                if ((p.right <= rule.left && p.right >= rule.left - reach) ||
                    (p.left >= rule.right && p.left <= rule.right + reach))
                    return true;
            }
    return false;
}

}  // namespace

RuleLines FindRules(std::vector<Piece>& pieces, const TextScale& scale, const Level& level) {
    RuleLines rules;
    const float length = kRuleLengthHeights * scale.height;
    const float thickness = std::max(2.0f * scale.stroke, kRuleThicknessShare * scale.height);
    std::vector<Found> horizontal;
    std::vector<std::size_t> horizontal_piece;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        Piece& piece = pieces[i];
        if (piece.role == Role::kSpeck || piece.role == Role::kMark) continue;
        const LevelBox& box = piece.level;
        const bool long_across = box.width() >= length, long_down = box.height() >= length;
        if (!long_across && !long_down) continue;
        const float area = std::max(1.0f, box.width() * box.height());
        std::vector<Found> across, down;
        if (piece.pixels >= kRuleDensity * area && long_across && box.height() <= thickness) {
            across.push_back(Found{box, piece.box, piece.pixels});
        } else if (piece.pixels >= kRuleDensity * area && long_down && box.width() <= thickness) {
            down.push_back(Found{box, piece.box, piece.pixels});
        } else if (piece.cc) {
            // Rules inside a grid, or under specks that touch them.
            if (long_across) across = rules_in(piece, true, length, thickness, scale.stroke, level);
            if (long_down) down = rules_in(piece, false, length, thickness, scale.stroke, level);
        }
        // A lone rule runs the whole piece, and a vertical one is longer than the tall
        // brackets of a formula, whose middles are as straight.
        if (across.size() + down.size() == 1) {
            const Found& f = across.empty() ? down.front() : across.front();
            const float along = across.empty() ? f.level.height() : f.level.width();
            const float whole = across.empty() ? box.height() : box.width();
            if (along < kLoneRuleShare * whole) continue;
            if (across.empty() && along < kLoneRuleHeights * scale.height) continue;
        }
        long pixels = 0;
        for (const Found& f : across)
            pixels += f.pixels;
        for (const Found& f : down)
            pixels += f.pixels;
        if (pixels == 0 || pixels < kRulePixelShare * piece.pixels) continue;
        piece.role = Role::kRule;
        for (const Found& f : across) {
            horizontal.push_back(f);
            horizontal_piece.push_back(i);
        }
        for (const Found& f : down) {
            rules.vertical.push_back(f.box);
            rules.vertical_level.push_back(f.level);
        }
    }
    // Fraction bars and underlines are parts of their lines: text right above and below,
    // and on its row text or the large brackets and operators of a formula.
    const PieceIndex text(pieces, std::max(1.0f, scale.height),
                          [](const Piece& piece) { return piece.role == Role::kText; });
    const PieceIndex formula(pieces, std::max(1.0f, scale.height), [](const Piece& piece) {
        return piece.role == Role::kText || piece.role == Role::kLarge;
    });
    for (std::size_t k = 0; k < horizontal.size(); ++k) {
        const LevelBox& rule = horizontal[k].level;
        const float long_side = rule.width();
        bool part_of_text = false, fraction = false;
        const std::size_t i = horizontal_piece[k];
        const bool alone = (k == 0 || horizontal_piece[k - 1] != i) &&
                           (k + 1 == horizontal.size() || horizontal_piece[k + 1] != i);
        if (alone && long_side <= kShortRuleHeights * scale.height) {
            const float above =
                covered(pieces, text, rule, true, kFractionGapHeights * scale.height);
            const float below =
                covered(pieces, text, rule, false, kFractionGapHeights * scale.height);
            const float tight =
                covered(pieces, text, rule, true, kUnderlineGapHeights * scale.height);
            fraction = above > 0 && below > 0 &&
                       beside(pieces, formula, rule, kFractionBesideHeights * scale.height);
            part_of_text = fraction || tight >= 0.5f * long_side;
            if (std::getenv("QKPAGE_RULES"))
                std::fprintf(stderr, "rule %.0f %.0f %.0f %.0f above %.0f below %.0f tight %.0f\n",
                             rule.left, rule.top, rule.right, rule.bottom, above, below, tight);
        }
        if (part_of_text) {
            pieces[i].role = Role::kMark;
            pieces[i].fraction_bar = fraction;
        } else {
            rules.horizontal.push_back(horizontal[k].box);
        }
    }
    std::stable_sort(rules.horizontal.begin(), rules.horizontal.end(),
                     [](const Box& a, const Box& b) { return a.top < b.top; });
    std::vector<std::size_t> order(rules.vertical.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return rules.vertical[a].left < rules.vertical[b].left;
    });
    RuleLines sorted{rules.horizontal, {}, {}};
    for (const std::size_t k : order) {
        sorted.vertical.push_back(rules.vertical[k]);
        sorted.vertical_level.push_back(rules.vertical_level[k]);
    }
    return sorted;
}

}  // namespace qkpage
