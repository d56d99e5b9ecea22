#include "process.h"

#include <new>
#include <vector>

#include "overlay.h"
#include "read_image.h"

namespace qkpage {

std::string OverlayPath(const std::string& path, int index, int count) {
    if (count == 1) return path;
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    const bool has_extension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::size_t cut = has_extension ? dot : path.size();
    return path.substr(0, cut) + "-" + std::to_string(index + 1) + path.substr(cut);
}

FileResult ProcessFile(const std::string& path, const std::string& name,
                       const FileOptions& options) {
    FileResult result;
    std::vector<PageReport> pages;
    std::vector<Raster> kept;  // bitmaps of a file's pages, while a picture is wanted
    std::string failure;
    try {
        const bool read = ReadPages(
            path, options.limits,
            [&](Raster&& raster, int index) {
                PageReport page;
                if (!AnalyseDocument(raster, options.page, page, &failure)) {
                    failure = "page " + std::to_string(index + 1) + ": " + failure;
                    return false;
                }
                pages.push_back(std::move(page));
                if (!options.overlay.empty()) kept.push_back(std::move(raster));
                return true;
            },
            &failure);
        if (!read || !failure.empty()) {
            result.error = failure;
            return result;
        }
        for (std::size_t i = 0; i < kept.size(); ++i) {
            const std::string picture = OverlayPath(options.overlay, i, kept.size());
            if (!WriteOverlay(picture, kept[i], pages[i].analysis, options.overlay_scale,
                              &failure)) {
                result.error = failure;
                return result;
            }
        }
        result.json = FileJson(name, pages, options.report);
    } catch (const std::bad_alloc&) {
        result.error = "out of memory";
        return result;
    }
    result.ok = true;
    result.pages = static_cast<int>(pages.size());
    return result;
}

}  // namespace qkpage
