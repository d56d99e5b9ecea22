#include "rules.h"

#include <algorithm>
#include <cmath>

#include "measures.h"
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

// Calls visit(row, start, end) for each horizontal run of a component: from its run
// chain while it has one, else from its row region (once something built the regions).
template <typename Visit>
void each_run(_qk_cc* cc, Visit visit) {
    if (cc->first_run) {
        for (const _qk_cc_run* run = cc->first_run; run; run = run->next)
            visit(run->row, run->start, run->end);
        return;
    }
    const _qk_run_region* region = QKCCRunRegionGet(cc, QK_CC_ROW_REGION);
    if (!region) return;
    for (int i = 0; i < region->line_count; ++i)
        for (int k = 0; k < region->lines[i].run_count; ++k)
            visit(region->lines[i].position, region->lines[i].runs[k].start,
                  region->lines[i].runs[k].end);
}

// The long stretches among strokes that run one way: along a rule every level row (or
// column) it covers holds about its length in pixels, so rows that hold at least half a
// rule's length are cut into stretches of strokes that follow one another within `join`,
// and those at least `length` long kept.
std::vector<Found> stretches(const std::vector<Stroke>& strokes, float length, float thickness,
                             float join) {
    std::vector<Found> found;
    if (strokes.empty()) return found;
    float low = strokes.front().at, high = low;
    for (const Stroke& s : strokes) {
        low = std::min(low, s.at);
        high = std::max(high, s.at);
    }
    // The strokes by level row (column) across the piece, and the pixels of each.
    const int bins = static_cast<int>(high - low) + 1;
    std::vector<float> weight(bins, 0);
    std::vector<std::size_t> first(bins + 1, 0);
    for (const Stroke& s : strokes) {
        const int at = static_cast<int>(s.at - low);
        weight[at] += s.to - s.from;
        ++first[at + 1];
    }
    for (int b = 0; b < bins; ++b)
        first[b + 1] += first[b];
    std::vector<const Stroke*> by_bin(strokes.size());
    {
        std::vector<std::size_t> fill(first.begin(), first.end() - 1);
        for (const Stroke& s : strokes)
            by_bin[fill[static_cast<int>(s.at - low)]++] = &s;
    }
    std::vector<const Stroke*> band;
    for (int b = 0; b < bins;) {
        if (weight[b] < length / 2) {
            ++b;
            continue;
        }
        int e = b;
        while (e < bins && weight[e] >= length / 2)
            ++e;
        if (e - b <= thickness) {
            band.assign(by_bin.begin() + first[b], by_bin.begin() + first[e]);
            std::sort(band.begin(), band.end(),
                      [](const Stroke* x, const Stroke* y) { return x->from < y->from; });
            for (std::size_t k = 0; k < band.size();) {
                Found rule{LevelBox{band[k]->from, band[k]->at, band[k]->to, band[k]->at},
                           band[k]->box, 0};
                std::size_t m = k;
                for (; m < band.size() && band[m]->from <= rule.level.right + join; ++m) {
                    rule.level.right = std::max(rule.level.right, band[m]->to);
                    rule.level.top = std::min(rule.level.top, band[m]->at);
                    rule.level.bottom = std::max(rule.level.bottom, band[m]->at);
                    rule.box = Union(rule.box, band[m]->box);
                    rule.pixels += band[m]->pixels;
                }
                if (rule.level.right - rule.level.left >= length) {
                    rule.level.top -= 0.5f;
                    rule.level.bottom += 0.5f;
                    found.push_back(rule);
                }
                k = m;
            }
        }
        b = e;
    }
    return found;
}

// The rules in a piece, in the level frame: horizontal ones from its horizontal runs
// (`across`), vertical ones from its vertical runs (`down`), each run a stroke along a
// rule.
void rules_in(const Piece& piece, bool across, bool down, float length, float thickness, float join,
              const Level& level, std::vector<Found>& horizontal, std::vector<Found>& vertical) {
    std::vector<Stroke> strokes;
    if (across) {
        each_run(piece.cc, [&](int y, int start, int end) {
            double lx = 0, ly = 0;
            level.to_level((start + end) / 2.0, y + 0.5, lx, ly);
            const float half = (end - start) / 2.0f;
            strokes.push_back(Stroke{static_cast<float>(lx) - half, static_cast<float>(lx) + half,
                                     static_cast<float>(ly), Box{start, y, end, y + 1},
                                     end - start});
        });
        horizontal = stretches(strokes, length, thickness, join);
    }
    if (!down) return;
    const std::vector<ColumnRun> runs = ColumnRuns(piece.cc);
    strokes.clear();
    strokes.reserve(runs.size());
    for (const ColumnRun& run : runs) {
        double lx = 0, ly = 0;
        level.to_level(run.column + 0.5, (run.start + run.end) / 2.0, lx, ly);
        const float half = (run.end - run.start) / 2.0f;
        strokes.push_back(Stroke{
            static_cast<float>(ly) - half, static_cast<float>(ly) + half, static_cast<float>(lx),
            Box{run.column, run.start, run.column + 1, run.end}, run.end - run.start});
    }
    vertical = stretches(strokes, length, thickness, join);
    for (Found& f : vertical)
        f.level = LevelBox{f.level.top, f.level.left, f.level.bottom, f.level.right};
}

// How much of [left, right) the text pieces of the index that end (start) within `gap`
// above (below) the level row `y` cover.
float covered(const PieceIndex& text, const LevelBox& rule, bool above, float gap) {
    const float y0 = above ? rule.top - gap : rule.bottom;
    const float y1 = above ? rule.top : rule.bottom + gap;
    std::vector<std::pair<float, float>> spans;
    for (int r = text.row_of(y0); r <= text.row_of(y1); ++r)
        for (int c = text.column_of(rule.left); c <= text.column_of(rule.right); ++c)
            for (const PieceIndex::Entry* k = text.begin(c, r); k != text.end(c, r); ++k) {
                if (k->role != Role::kText) continue;
                const LevelBox& p = k->box;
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
bool beside(const PieceIndex& text, const LevelBox& rule, float reach) {
    const float y = rule.centre_y();
    for (int r = text.row_of(y); r <= text.row_of(y); ++r)
        for (int c = text.column_of(rule.left - reach); c <= text.column_of(rule.right + reach);
             ++c)
            for (const PieceIndex::Entry* k = text.begin(c, r); k != text.end(c, r); ++k) {
                const LevelBox& p = k->box;
                if (p.top > y || p.bottom < y) continue;
                if ((p.right <= rule.left && p.right >= rule.left - reach) ||
                    (p.left >= rule.right && p.left <= rule.right + reach))
                    return true;
            }
    return false;
}

// Keeps the horizontal rules that are not parts of the text: fraction bars and
// underlines, text right above and below them and on their row text or the large
// brackets and operators of a formula, become marks of their lines.
void keep_rules(std::vector<Piece>& pieces, const std::vector<Found>& horizontal,
                const std::vector<std::size_t>& horizontal_piece, const TextScale& scale,
                RuleLines& rules) {
    const PieceIndex text(pieces, std::max(1.0f, scale.height), [](const Piece& piece) {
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
            const float above = covered(text, rule, true, kFractionGapHeights * scale.height);
            const float below = covered(text, rule, false, kFractionGapHeights * scale.height);
            const float tight = covered(text, rule, true, kUnderlineGapHeights * scale.height);
            fraction =
                above > 0 && below > 0 && beside(text, rule, kFractionBesideHeights * scale.height);
            part_of_text = fraction || tight >= 0.5f * long_side;
        }
        if (part_of_text) {
            pieces[i].role = Role::kMark;
            pieces[i].fraction_bar = fraction;
        } else {
            rules.horizontal.push_back(horizontal[k].box);
        }
    }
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
            // Rules inside a grid (long both ways), or under specks or letters that touch
            // them, which leave a piece thin or far longer than it is wide.
            const float slack = thickness + kSpeckSlackStrokes * scale.stroke;
            const bool grid = long_across && long_down;
            const bool across_thin =
                long_across && (box.height() <= slack || box.width() >= kLongShape * box.height());
            const bool down_thin =
                long_down && (box.width() <= slack || box.height() >= kLongShape * box.width());
            if (grid || across_thin || down_thin)
                rules_in(piece, grid || across_thin, grid || down_thin, length, thickness,
                         scale.stroke, level, across, down);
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
    if (!horizontal.empty()) keep_rules(pieces, horizontal, horizontal_piece, scale, rules);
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
