#ifndef QKPAGE_PROCESS_H
#define QKPAGE_PROCESS_H

// One page file from its path to its JSON: read, binarise, analyse, picture.

#include <nlohmann/json.hpp>
#include <string>

#include "read_image.h"
#include "report.h"

namespace qkpage {

struct FileOptions {
    PageOptions page;       // binarisation and analysis choices
    std::string overlay;    // picture path (empty: none); page n of several goes to NAME-n.EXT
    int overlay_scale = 1;  // the picture this many times smaller
    ReportOptions report;
    DecodeLimits limits;
};

struct FileResult {
    bool ok = false;
    std::string error;  // what is wrong, without the file name
    int pages = 0;      // pages analysed
    nlohmann::ordered_json json;
};

// Analyses every page of the file at `path`; `name` is what the JSON calls the file.
FileResult ProcessFile(const std::string& path, const std::string& name,
                       const FileOptions& options);

// The picture path of page `index` (from 0) of `count`: `path` itself for a single page.
std::string OverlayPath(const std::string& path, int index, int count);

}  // namespace qkpage

#endif
