#ifndef QKPAGE_PROCESS_H
#define QKPAGE_PROCESS_H

// One page file from its path to its JSON: read, binarise, analyse, picture.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "read_image.h"
#include "report.h"

namespace qkpage {

struct FileOptions {
    PageOptions page;       // binarisation and analysis choices
    std::string overlay;    // picture path (empty: none); page n of several goes to NAME-n.EXT
    int overlay_scale = 1;  // the picture this many times smaller
    ReportOptions report;
    DecodeLimits limits;  // max_pixels is --max-megapixels
};

struct FileResult {
    bool ok = false;    // every page was read and analysed
    std::string error;  // the first of `errors` ("" when ok)
    // What is wrong, one line each, without the file name: the reason the file gave
    // nothing ("truncated", "cannot read: No such file or directory"), or, for a file
    // of several pages, "page N: <reason>" for each damaged page.
    std::vector<std::string> errors;
    int pages = 0;  // pages analysed
    // The file's JSON (report.h), null when no page could be analysed. A file of several
    // pages with damaged ones among good ones has it (not ok): the damaged pages are
    // {"page_number": N, "error": "..."} entries of `pages`.
    nlohmann::ordered_json json;
};

// Analyses every page of the file at `path` ("-" for standard input); `name` is what the
// JSON calls the file. Pages are decoded, analysed and pictured one at a time, so no
// more than one page's pixels are held at once; each picture is written under a
// temporary name and renamed into place once complete. Never throws.
FileResult ProcessFile(const std::string& path, const std::string& name,
                       const FileOptions& options);

// The picture path of page `index` (from 0) of `count`: `path` itself for a single page.
std::string OverlayPath(const std::string& path, int index, int count);

}  // namespace qkpage

#endif
