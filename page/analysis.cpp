#include "analysis.h"

#include <algorithm>
#include <chrono>
#include <cstddef>

#include "bitmap_view.h"
#include "classify.h"
#include "handles.h"
#include "lines.h"
#include "measures.h"
#include "pieces.h"
#include "qktoolbox.h"
#include "reading_order.h"
#include "rules.h"
#include "skew.h"

namespace qkpage {
namespace {

// Records the milliseconds of each step of a page's analysis, one lap a step.
class StepClock {
  public:
    explicit StepClock(PageAnalysis& analysis) : analysis_(analysis) {}

    void lap(const char* step) {
        const auto now = std::chrono::steady_clock::now();
        analysis_.timings.emplace_back(step, ms(now - last_));
        last_ = now;
    }

    void finish() { analysis_.timings.emplace_back("total", ms(last_ - start_)); }

  private:
    static double ms(std::chrono::steady_clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    }
    PageAnalysis& analysis_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point last_ = start_;
};

bool has_set_pixels(const Raster& bitmap) {
    return std::any_of(bitmap.pixels.begin(), bitmap.pixels.end(),
                       [](std::uint8_t byte) { return byte != 0; });
}

// The pieces of the page, one for each component, in the components' order.
std::vector<Piece> pieces_of(const std::vector<_qk_cc*>& ccs,
                             const std::vector<Component>& components) {
    std::vector<Piece> pieces(components.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        pieces[i].box = components[i].box;
        pieces[i].pixels = components[i].pixels;
        pieces[i].cc = ccs[i];
    }
    return pieces;
}

// The lines in reading order, block after block, with their characters in the reading
// direction.
void order_lines(const std::vector<LineGroup>& groups, const std::vector<std::vector<int>>& blocks,
                 const std::vector<Piece>& pieces, PageAnalysis& analysis) {
    for (const std::vector<int>& block : blocks) {
        TextBlock text{groups[block.front()].box, {}};
        for (const int g : block) {
            std::vector<Box> characters = CharactersOf(groups[g], pieces);
            if (analysis.direction == Direction::kRightToLeft)
                std::reverse(characters.begin(), characters.end());
            analysis.lines.push_back(TextLine{groups[g].box, std::move(characters)});
            text.box = Union(text.box, groups[g].box);
            text.lines.push_back(static_cast<int>(analysis.lines.size()) - 1);
        }
        analysis.blocks.push_back(std::move(text));
    }
}

}  // namespace

const char* DirectionName(Direction direction) {
    switch (direction) {
        case Direction::kAuto:
            return "auto";
        case Direction::kLeftToRight:
            return "ltr";
        case Direction::kRightToLeft:
            return "rtl";
    }
    return "ltr";
}

bool AnalysePage(const Raster& bitmap, PageAnalysis& analysis, std::string* error) {
    return AnalysePage(bitmap, AnalysisOptions(), analysis, error);
}

bool AnalysePage(const Raster& bitmap, const AnalysisOptions& options, PageAnalysis& analysis,
                 std::string* error) {
    analysis.width = bitmap.width;
    analysis.height = bitmap.height;
    analysis.x_resolution = bitmap.x_resolution;
    analysis.y_resolution = bitmap.y_resolution;
    StepClock clock(analysis);
    BitmapView view(bitmap);
    _qk_image* image = view.image();
    clock.lap("image");

    // The 8-connected components of the set pixels; no list means a blank page, unless
    // the page has set pixels and memory ran out.
    CCLinePtr list_owner(QKCCLineGet(image));
    _qk_cc_line* list = list_owner.get();
    if (!list && has_set_pixels(bitmap)) {
        if (error) *error = "out of memory";
        return false;
    }
    clock.lap("extraction");
    const std::vector<_qk_cc*> ccs = TopLeftOrder(list);
    analysis.components = ComponentsOf(ccs);
    for (const Component& component : analysis.components)
        analysis.pixels += component.pixels;
    if (list) {
        analysis.components_box = BoxOf(list->rect);
        analysis.max_height = list->max_height;
        analysis.mean_height = list->mean_height;
        analysis.max_width = list->max_width;
        analysis.mean_width = list->mean_width;
    }
    clock.lap("order");

    // Runs of both directions: the thickness of vertical and of horizontal strokes.
    analysis.stroke_width = list ? QKCCLineStrokeWidth(list, 3) : 0;
    clock.lap("stroke_width");

    // What each component is taken for, and the turn that levels the page's lines.
    std::vector<Piece> pieces = pieces_of(ccs, analysis.components);
    const TextScale scale = MeasureText(pieces, analysis.stroke_width);
    Classify(pieces, scale);
    analysis.skew_degrees = EstimateSkew(pieces, scale, bitmap.height);
    const Level level(analysis.skew_degrees, bitmap.width, bitmap.height);
    for (Piece& piece : pieces)
        piece.level = level.box_to_level(piece.box);
    clock.lap("skew");

    const RuleLines rules = FindRules(pieces, scale, level);
    analysis.horizontal_rules = rules.horizontal;
    analysis.vertical_rules = rules.vertical;
    clock.lap("rule_lines");

    analysis.holes = HolesOfLargest(ccs);
    clock.lap("holes");

    const std::vector<LineGroup> groups = BuildLines(pieces, rules.vertical_level, scale);
    clock.lap("lines");

    std::vector<std::vector<int>> blocks = FormBlocks(groups, scale);
    analysis.direction = options.direction == Direction::kAuto
                             ? GuessDirection(pieces, groups, blocks, scale)
                             : options.direction;
    blocks = OrderBlocks(groups, std::move(blocks), scale, analysis.direction);
    order_lines(groups, blocks, pieces, analysis);
    clock.lap("blocks");

    analysis.row_peaks = RowPeaks(image);
    clock.lap("row_peaks");
    // Handing the list back is part of a page's cost too.
    list_owner.reset();
    clock.lap("release");
    clock.finish();
    return true;
}

}  // namespace qkpage
