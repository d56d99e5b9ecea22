#include "analysis.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "handles.h"
#include "qktoolbox.h"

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

Box box_of(const _qk_rect& rect) {
    return Box{rect.left, rect.top, rect.right, rect.bottom};
}

// The exact pixel count of a component: its run chain, or its row region once the
// chain has been given up for the regions.
long pixels_of(const _qk_cc* cc) {
    long pixels = 0;
    for (const _qk_cc_run* run = cc->first_run; run; run = run->next)
        pixels += run->end - run->start;
    if (!cc->first_run && cc->row_region)
        for (int i = 0; i < cc->row_region->line_count; ++i)
            pixels += cc->row_region->lines[i].run_length;
    return pixels;
}

std::vector<Component> components_of(const _qk_cc_line* list) {
    std::vector<Component> components;
    for (const _qk_cc* cc = list ? list->head : nullptr; cc; cc = cc->next)
        components.push_back(Component{box_of(cc->rect), pixels_of(cc)});
    return components;
}

bool has_set_pixels(const Raster& bitmap) {
    return std::any_of(bitmap.pixels.begin(), bitmap.pixels.end(),
                       [](std::uint8_t byte) { return byte != 0; });
}

// A rule-like component is kept as a rule line when it is at least this many typical
// heights long: shorter ones are letters (l, I, 1) and dashes.
constexpr int kRuleLengthFactor = 3;

// The boxes of a selection of rule-like components that are long enough to be rules.
std::vector<Box> rule_boxes(_qk_cc_line* selected, bool horizontal, int min_length) {
    const CCLinePtr owned(selected);
    std::vector<Box> rules;
    for (const _qk_cc* cc = selected ? selected->head : nullptr; cc; cc = cc->next)
        if ((horizontal ? cc->width : cc->height) >= min_length) rules.push_back(box_of(cc->rect));
    return rules;
}

// The holes of the largest components by box area; components of equal area come in the
// list's order, so that the choice and its order do not depend on the sort's library.
std::vector<ComponentHoles> holes_of_largest(_qk_cc_line* list) {
    struct Ranked {
        long area;
        std::size_t index;
        _qk_cc* cc;
    };
    std::vector<Ranked> largest;
    for (_qk_cc* cc = list ? list->head : nullptr; cc; cc = cc->next)
        largest.push_back(Ranked{long{cc->width} * cc->height, largest.size(), cc});
    const std::size_t count = std::min<std::size_t>(largest.size(), kHoleComponents);
    std::partial_sort(largest.begin(), largest.begin() + count, largest.end(),
                      [](const Ranked& a, const Ranked& b) {
                          return a.area != b.area ? a.area > b.area : a.index < b.index;
                      });
    std::vector<ComponentHoles> found;
    for (std::size_t i = 0; i < count; ++i) {
        _qk_cc* cc = largest[i].cc;
        ComponentHoles entry{Component{box_of(cc->rect), pixels_of(cc)}, {}};
        const CCLinePtr holes(QKCCFindHole(cc));
        entry.holes = components_of(holes.get());
        found.push_back(std::move(entry));
    }
    return found;
}

// Components taller than this many typical heights are figures, frames or rules, not
// text; so are specks of at most kSpeckPixels.
constexpr int kTextHeightFactor = 4;
constexpr long kSpeckPixels = 2;
// Blocks of text (columns) are apart by a gap of at least this many typical heights.
constexpr int kColumnGapFactor = 2;

// A shallow copy of the list without what cannot be text: rule lines, components much
// taller than the typical one, and specks.
// `all` holds the list's components in its order, with their exact pixel counts.
CCLinePtr text_components(_qk_cc_line* list, const std::vector<Component>& all,
                          const std::vector<Box>& rules) {
    CCLinePtr text(QKCCLineCopy(list, 0));
    if (!text) return text;
    const int tallest = kTextHeightFactor * std::max<int>(list->mean_height, 1);
    std::size_t i = 0;
    for (_qk_cc* cc = text->head; cc; ++i) {
        _qk_cc* next = cc->next;
        const bool rule = std::find(rules.begin(), rules.end(), box_of(cc->rect)) != rules.end();
        if (rule || cc->height > tallest || all[i].pixels <= kSpeckPixels)
            QKCCLineRemoveCC(text.get(), cc, 1, 0);
        cc = next;
    }
    QKCCLineRemoveCC(text.get(), nullptr, 0, 1);  // refresh the summary once
    return text;
}

// The cut runs of one profile of a list, as (start, end) pairs.
std::vector<std::pair<int, int>> cut_runs(_qk_cc_line* list, bool rows) {
    _qk_array* cuts = nullptr;
    QKCCLineGetProjectionCuts(list, 0x100, rows ? &cuts : nullptr, rows ? nullptr : &cuts);
    const ArrayPtr owned(cuts);
    std::vector<std::pair<int, int>> runs;
    for (int i = 0; i < QKArrayGetElementNumber(cuts); ++i)
        if (const auto* run = static_cast<const _qk_run*>(QKArrayGetElement(cuts, i)))
            runs.emplace_back(run->start, run->end);
    return runs;
}

// The characters of one line: the union of the component boxes within each column cut.
std::vector<Box> characters_of(_qk_cc_line* line) {
    std::vector<Component> parts = components_of(line);
    std::sort(parts.begin(), parts.end(),
              [](const Component& a, const Component& b) { return a.box.left < b.box.left; });
    std::vector<Box> characters;
    std::size_t next = 0;
    for (const auto& run : cut_runs(line, false)) {
        Box box{run.second, 65535, run.first, 0};
        for (; next < parts.size() && parts[next].box.left < run.second; ++next) {
            const Box& part = parts[next].box;
            box = Box{std::min(box.left, part.left), std::min(box.top, part.top),
                      std::max(box.right, part.right), std::max(box.bottom, part.bottom)};
        }
        if (box.left < box.right) characters.push_back(box);
    }
    return characters;
}

// The lines of one block: its row cuts, each a list of the block's components, which lie
// wholly inside one cut. Each component is moved to the list of its cut, found by its top,
// and each list is refreshed once: cutting the lines out one by one would walk and
// refresh the rest of the block for every line.
void block_lines(_qk_cc_line* block, std::vector<TextLine>& lines) {
    const std::vector<std::pair<int, int>> cuts = cut_runs(block, true);
    std::vector<CCLinePtr> parts;
    for (std::size_t k = 0; k < cuts.size(); ++k)
        if (!parts.emplace_back(QKCCLineNew(nullptr))) return;
    for (_qk_cc* cc = block->head; cc;) {
        _qk_cc* next = cc->next;
        const auto after = std::upper_bound(
            cuts.begin(), cuts.end(), int{cc->rect.top},
            [](int top, const std::pair<int, int>& cut) { return top < cut.first; });
        if (after != cuts.begin()) {
            QKCCLineRemoveCC(block, cc, 0, 0);
            QKCCLineInsertCC(parts[after - cuts.begin() - 1].get(), cc, 0, 0);
        }
        cc = next;
    }
    for (const CCLinePtr& line : parts) {
        QKCCLineRemoveCC(line.get(), nullptr, 0, 1);  // refresh the summary
        if (line->head) lines.push_back(TextLine{box_of(line->rect), characters_of(line.get())});
    }
}

// Text lines in reading order: the text components are first cut into blocks at the
// column cuts that leave a wide enough gap (the columns of a page), then each block into
// lines at its row cuts.
std::vector<TextLine> text_lines(_qk_cc_line* list, const std::vector<Component>& all,
                                 const std::vector<Box>& rules) {
    std::vector<TextLine> lines;
    CCLinePtr text = text_components(list, all, rules);
    if (!text || !text->head) return lines;
    std::vector<unsigned short> columns;
    for (const auto& run : cut_runs(text.get(), false)) {
        columns.push_back(static_cast<unsigned short>(run.first));
        columns.push_back(static_cast<unsigned short>(run.second));
    }
    const int gap = kColumnGapFactor * std::max<int>(text->mean_height, 1);
    const int blocks =
        QKRunsMerge(columns.data(), static_cast<unsigned short>(columns.size() / 2),
                    static_cast<unsigned short>(std::min(gap, 65535)), columns.data());
    for (int i = 0; i < blocks; ++i) {
        _qk_rect band;
        QKRectAssign(&band, columns[2 * i], text->rect.top, columns[2 * i + 1], text->rect.bottom);
        const CCLinePtr block(QKCCLineBreak(text.get(), &band));
        if (block && block->head) block_lines(block.get(), lines);
    }
    return lines;
}

// Row-profile wiggles smaller than this share of the profile's maximum are smoothed away
// before its peaks are taken.
constexpr int kPeakToleranceDivisor = 4;

// The strict peaks of the page's row profile once its small wiggles are smoothed away.
std::vector<RowPeak> row_peaks(_qk_image* image) {
    const int height = QKImageHeightGet(image);
    std::vector<unsigned short> profile(height, 0);
    QKImageProjection(image, nullptr, 0x1, profile.data());
    std::vector<int> signal(profile.begin(), profile.end());
    const int highest = signal.empty() ? 0 : *std::max_element(signal.begin(), signal.end());
    QKArrayRemoveSmallPeak(signal.data(), height,
                           static_cast<unsigned short>(highest / kPeakToleranceDivisor));
    const PeakArrayPtr peaks(
        QKPeakArrayFind(signal.data(), height, 0, height, QK_PEAK_PEAK | QK_PEAK_STRICT));
    std::vector<RowPeak> found;
    for (int i = 0; i < QKPeakArrayGetPeakNumber(peaks.get()); ++i) {
        // The ends of a signal count as lower than any sample, so a blank page, all 0, is
        // one peak: only rows with black pixels make peaks worth naming.
        const _qk_peak* peak = QKPeakArrayGetPeak(peaks.get(), i);
        if (peak->value > 0)
            found.push_back(RowPeak{peak->first_index, peak->last_index + 1, peak->value});
    }
    return found;
}

}  // namespace

bool AnalysePage(const Raster& bitmap, PageAnalysis& analysis, std::string* error) {
    analysis.width = bitmap.width;
    analysis.height = bitmap.height;
    analysis.x_resolution = bitmap.x_resolution;
    analysis.y_resolution = bitmap.y_resolution;
    StepClock clock(analysis);
    _qk_rect whole;
    QKRectAssign(&whole, 0, 0, bitmap.width, bitmap.height);
    ImagePtr image_owner(QKImageGenerate(&whole, QK_CONVERT_BINARY,
                                         const_cast<unsigned char*>(bitmap.pixels.data()),
                                         static_cast<unsigned short>(bitmap.stride), 0,
                                         static_cast<unsigned short>(bitmap.x_resolution),
                                         static_cast<unsigned short>(bitmap.y_resolution)));
    _qk_image* image = image_owner.get();
    if (!image) {
        if (error) *error = "out of memory";
        return false;
    }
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
    QKCCLineSort(list, QK_CC_ORDER_TOP_LEFT);
    analysis.components = components_of(list);
    for (const Component& component : analysis.components)
        analysis.pixels += component.pixels;
    if (list) {
        analysis.components_box = box_of(list->rect);
        analysis.max_height = list->max_height;
        analysis.mean_height = list->mean_height;
        analysis.max_width = list->max_width;
        analysis.mean_width = list->mean_width;
    }
    clock.lap("order");

    // Runs of both directions: the thickness of vertical and of horizontal strokes.
    analysis.stroke_width = list ? QKCCLineStrokeWidth(list, 3) : 0;
    clock.lap("stroke_width");

    const int min_rule = std::max(9, kRuleLengthFactor * (list ? list->mean_height : 0));
    analysis.horizontal_rules = rule_boxes(QKCCLineSelectHorizontalLine(list), true, min_rule);
    analysis.vertical_rules = rule_boxes(QKCCLineSelectVerticalLine(list), false, min_rule);
    std::vector<Box> rules = analysis.horizontal_rules;  // kept out of the text lines
    rules.insert(rules.end(), analysis.vertical_rules.begin(), analysis.vertical_rules.end());
    clock.lap("rule_lines");

    analysis.holes = holes_of_largest(list);
    clock.lap("holes");

    analysis.lines = list ? text_lines(list, analysis.components, rules) : std::vector<TextLine>();
    clock.lap("lines");

    analysis.row_peaks = row_peaks(image);
    clock.lap("row_peaks");
    // Handing the list and the image back is part of a page's cost too.
    list_owner.reset();
    image_owner.reset();
    clock.lap("release");
    clock.finish();
    return true;
}

}  // namespace qkpage
