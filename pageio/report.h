#ifndef QKPAGE_REPORT_H
#define QKPAGE_REPORT_H

// The JSON of a page file (schema in tools/qkpage/SCHEMA.md).

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "document.h"

namespace qkpage {

constexpr int kSchemaVersion = 1;

struct ReportOptions {
    bool component_boxes = false;  // components.boxes
    bool timings = false;          // timings_ms
};

// The object of one page: page, source, components, stroke_width, rule_lines, holes,
// lines, row_peaks (and timings_ms when asked).
nlohmann::ordered_json PageJson(const PageReport& page, const ReportOptions& options);

// A page of a file that could not be read or analysed: its number from 1 and why.
struct PageError {
    int page_number = 0;
    std::string error;
};

// The object of a file: schema_version and file, then the single page's fields, or
// page_count and pages (each with its index from 1) for several pages. `errors` (in
// page order) are the pages that failed: each is {"page_number": N, "error": "..."} in
// `pages`, in its place among the analysed pages, which take the other numbers in order.
nlohmann::ordered_json FileJson(const std::string& file, const std::vector<PageReport>& pages,
                                const ReportOptions& options,
                                const std::vector<PageError>& errors = {});

// The JSON as text, indented by two, with every array of numbers (boxes, row ranges) on
// one line. Bytes of file names that are not UTF-8 become U+FFFD.
std::string JsonText(const nlohmann::ordered_json& json);

}  // namespace qkpage

#endif
