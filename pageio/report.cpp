/*
 * Turns analysed pages into ordered JSON and then into text. FileJson builds the object of a file
 * and calls PageJson for each page, which relies on the small *_json helpers for boxes and
 * components. JsonText works separately on any finished value: it lets the library indent it, then
 * goes over the text once to pull arrays of numbers onto one line. Keys appear in the order they
 * are inserted, so the order of the statements is the order of the output.
 */
#include "report.h"

namespace qkpage {
namespace {

using json = nlohmann::ordered_json;

json box_json(const Box& box) {
    return json::array({box.left, box.top, box.right, box.bottom});
}

// Starting from json::array() makes an empty list come out as [] and not as null; the other lists
// here do the same.
json boxes_json(const std::vector<Box>& boxes) {
    json list = json::array();
    for (const Box& box : boxes)
        list.push_back(box_json(box));
    return list;
}

json component_json(const Component& component) {
    return json{{"box", box_json(component.box)}, {"pixels", component.pixels}};
}

json components_json(const std::vector<Component>& components) {
    json list = json::array();
    for (const Component& component : components)
        list.push_back(component_json(component));
    return list;
}

// The blanks of indented JSON.
bool blank(char c) {
    return c == ' ' || c == '\n';
}

// Whether text[open] is the '[' of an array of numbers only; `close` is its ']'.
bool numbers_only(const std::string& text, std::size_t open, std::size_t& close) {
    // Stops at the first character that cannot be part of a number, so a nested '[' or a quote
    // gives false. A list of boxes thus stays indented while each box in it is joined. An empty
    // array passes.
    for (close = open + 1; close < text.size(); ++close) {
        const char c = text[close];
        if (c == ']') return true;
        if (!(c >= '0' && c <= '9') && !blank(c) && c != ',' && c != '-' && c != '.' && c != 'e' &&
            c != 'E' && c != '+')
            return false;
    }
    return false;
}

}  // namespace

std::string JsonText(const json& value) {
    // The `replace` handler matters: the default one throws on bytes that are not UTF-8.
    const std::string text = value.dump(2, ' ', false, json::error_handler_t::replace);
    std::string out;
    out.reserve(text.size());
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        out += c;
        // Text inside strings is copied untouched, so brackets in a file name such as "a[1].png"
        // are not taken for an array.
        if (in_string) {
            // Copies the escaped character together with its backslash; otherwise the quote in \"
            // would seem to end the string.
            if (c == '\\') {
                out += text[++i];
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        std::size_t close = 0;
        if (c == '"') {
            in_string = true;
        } else if (c == '[' && numbers_only(text, i, close)) {
            // [1, 2, 3] rather than one number a line.
            for (std::size_t k = i + 1; k < close; ++k) {
                // Drops the indentation and puts one space after each comma, so 1 and 2 on lines
                // of their own become [1, 2].
                if (blank(text[k])) continue;
                out += text[k];
                if (text[k] == ',') out += ' ';
            }
            out += ']';
            // Leaves i on the ']' already written, and the loop's increment steps past it.
            i = close;
        }
    }
    return out;
}

json PageJson(const PageReport& page, const ReportOptions& options) {
    const PageAnalysis& a = page.analysis;
    json out;
    out["page"] = {{"width", a.width},
                   {"height", a.height},
                   {"x_resolution", a.x_resolution},
                   {"y_resolution", a.y_resolution}};
    // A negative threshold means there is none and is written as null.
    out["source"] = {
        {"format", page.format},
        {"compression", page.compression},
        {"bits_per_sample", page.bits_per_sample},
        {"samples_per_pixel", page.samples_per_pixel},
        {"binarisation", page.binarisation.method},
        {"threshold",
         page.binarisation.threshold < 0 ? json(nullptr) : json(page.binarisation.threshold)}};
    // ordered_json keeps its members in a vector, so adding a key to `out` can move them. This
    // reference, like `holes`, `lines` and `peaks` below, must not be used after the next key is
    // added.
    json& components = out["components"];
    components = {{"count", a.components.size()},
                  {"connectivity", 8},
                  {"pixels", a.pixels},
                  {"box", a.components.empty() ? json(nullptr) : box_json(a.components_box)},
                  {"max_height", a.max_height},
                  {"mean_height", a.mean_height},
                  {"max_width", a.max_width},
                  {"mean_width", a.mean_width}};
    if (options.component_boxes) components["boxes"] = components_json(a.components);
    out["stroke_width"] = a.stroke_width;
    out["rule_lines"] = {{"horizontal", boxes_json(a.horizontal_rules)},
                         {"vertical", boxes_json(a.vertical_rules)}};
    json& holes = out["holes"];
    holes = json::array();
    for (const ComponentHoles& entry : a.holes)
        holes.push_back(json{{"component", component_json(entry.component)},
                             {"holes", components_json(entry.holes)}});
    json& lines = out["lines"];
    lines = json::array();
    for (const TextLine& line : a.lines)
        lines.push_back(
            json{{"box", box_json(line.box)}, {"characters", boxes_json(line.characters)}});
    json& peaks = out["row_peaks"];
    peaks = json::array();
    for (const RowPeak& peak : a.row_peaks)
        peaks.push_back(
            json{{"rows", json::array({peak.first, peak.last})}, {"value", peak.value}});
    if (options.timings) {
        json& timings = out["timings_ms"];
        // Makes the value {} and not null when no step was timed.
        timings = json::object();
        for (const auto& step : a.timings)
            timings[step.first] = step.second;
    }
    return out;
}

json FileJson(const std::string& file, const std::vector<PageReport>& pages,
              const ReportOptions& options, const std::vector<PageError>& errors) {
    json out = {{"schema_version", kSchemaVersion}, {"file", file}};
    // Even a single page goes into the list form when another page failed, so that the failure has
    // a place.
    if (pages.size() == 1 && errors.empty()) {
        out.update(PageJson(pages.front(), options));
        return out;
    }
    const std::size_t count = pages.size() + errors.size();
    out["page_count"] = count;
    json& list = out["pages"];
    list = json::array();
    // Merges two sequences by page number. With pages A and B and an error for page 2, count is 3
    // and the list becomes A, the error, B. The errors must be in rising order, as only the front
    // one is compared.
    auto error = errors.begin();
    auto page = pages.begin();
    for (std::size_t number = 1; number <= count; ++number) {
        if (error != errors.end() && error->page_number == static_cast<int>(number)) {
            list.push_back(json{{"page_number", number}, {"error", error->error}});
            ++error;
        } else if (page != pages.end()) {
            // Analysed pages carry "index" where failed ones carry "page_number"; both count from
            // 1.
            json entry = {{"index", number}};
            entry.update(PageJson(*page++, options));
            list.push_back(std::move(entry));
        }
    }
    return out;
}

}  // namespace qkpage
