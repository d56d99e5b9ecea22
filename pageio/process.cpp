/*
 * Takes one file through reading, analysis and picture writing, and gathers what went wrong into a
 * single result. A page arrives through one of two callbacks, decoded or damaged, and both advance
 * the local count and the picture writer's own, which have to stay in step. How an error is worded
 * depends on the final count, so the messages are put together after reading ends. Exceptions
 * become error entries at the outermost level.
 */
#include "process.h"

#include <exception>
#include <new>
#include <vector>

#include "atomic_file.h"
#include "overlay.h"
#include "read_image.h"

namespace qkpage {

// Page 2 of several at "out/scan.png" goes to "out/scan-2.png". A dot starts an extension only
// after the last slash, so "scans.d/page" becomes "scans.d/page-2". `count` matters only as 1 or
// not 1, so a running total serves as well as the final one.
std::string OverlayPath(const std::string& path, int index, int count) {
    if (count == 1) return path;
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    const bool has_extension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::size_t cut = has_extension ? dot : path.size();
    return path.substr(0, cut) + "-" + std::to_string(index + 1) + path.substr(cut);
}

namespace {

// The pictures of a file's pages, written as the pages come. Whether page 1 is the
// only page is known only at the end, so its picture waits, complete under its
// temporary name, until a second page (NAME-1.EXT) or the end (NAME.EXT) tells.
class Pictures {
  public:
    explicit Pictures(const FileOptions& options) : options_(options) {}

    // Counts a page, analysed or damaged, before it is handled.
    void count_page() {
        // At the second page the waiting picture is known to be one of several, and pages_ is
        // already 2, so it gets its "-1" name. The stream test passes over a first page that left
        // no picture, such as a damaged one.
        if (++pages_ == 2 && waiting_.stream()) commit_waiting();
    }

    void write(const Raster& bitmap, const PageAnalysis& analysis, int index) {
        if (options_.overlay.empty()) return;
        std::string why;
        if (pages_ > 1) {
            if (!WriteOverlay(OverlayPath(options_.overlay, index, pages_), bitmap, analysis,
                              options_.overlay_scale, &why))
                errors_.push_back(why);
            return;
        }
        waiting_index_ = index;
        if (!waiting_.Open(options_.overlay, &why)) {
            errors_.push_back(why);
        } else if (!WriteOverlay(waiting_.stream(), bitmap, analysis, options_.overlay_scale,
                                 &why)) {
            // The stream overload reports only the system's reason, so the path is added here; the
            // path overload above words the whole message itself.
            waiting_.Discard();
            errors_.push_back("cannot write " + options_.overlay + ": " + why);
        }
    }

    // Puts the waiting picture in place; returns the errors of every picture.
    std::vector<std::string> finish() {
        if (waiting_.stream()) commit_waiting();
        return errors_;
    }

  private:
    void commit_waiting() {
        std::string why;
        if (!waiting_.Commit(OverlayPath(options_.overlay, waiting_index_, pages_), &why))
            errors_.push_back(why);
    }

    // Kept by reference, so the options must outlive this object.
    const FileOptions& options_;
    int pages_ = 0;
    AtomicFile waiting_;
    int waiting_index_ = 0;
    std::vector<std::string> errors_;
};

}  // namespace

FileResult ProcessFile(const std::string& path, const std::string& name,
                       const FileOptions& options) {
    FileResult result;
    try {
        std::vector<PageReport> pages;
        std::vector<PageError> damaged;
        Pictures pictures(options);
        int count = 0;
        std::string failure;
        const bool read = ReadPages(
            path, options.limits,
            [&](Raster&& raster, int index) {
                ++count;
                pictures.count_page();
                PageReport page;
                std::string why;
                if (!AnalyseDocument(raster, options.page, page, &why)) {
                    // Returning true after a failed analysis keeps the decoder going, so one bad
                    // page does not cost the pages after it.
                    damaged.push_back({index + 1, why});
                    return true;
                }
                pictures.write(raster, page.analysis, index);
                pages.push_back(std::move(page));
                return true;
            },
            &failure,
            [&](int index, const std::string& why) {
                ++count;
                pictures.count_page();
                damaged.push_back({index + 1, why});
            });
        // No page was delivered or reported, so the failure is the file's own and carries no page
        // number.
        if (!read && count == 0) {
            result.errors = {failure};
        } else {
            if (!read) {  // stopped after some pages: the rest of the file is lost
                // After 3 pages the lost rest is entered as page 4. This has to come before
                // finish(), so that a single good page before the break is still named "-1".
                ++count;
                pictures.count_page();
                damaged.push_back({count, failure});
            }
            for (const PageError& page : damaged)
                result.errors.push_back(count == 1 ? page.error
                                                   : "page " + std::to_string(page.page_number) +
                                                         ": " + page.error);
            for (const std::string& why : pictures.finish())
                result.errors.push_back(why);
            if (!pages.empty()) result.json = FileJson(name, pages, options.report, damaged);
        }
        result.pages = static_cast<int>(pages.size());
    } catch (const std::bad_alloc&) {
        result.errors.push_back("out of memory");
    } catch (const std::exception& exception) {
        result.errors.push_back(exception.what());
    }
    // A picture that could not be written clears `ok` too, even when the JSON is there.
    result.ok = result.errors.empty();
    if (!result.ok) result.error = result.errors.front();
    return result;
}

}  // namespace qkpage
