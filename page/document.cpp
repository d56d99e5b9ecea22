/*
 * Copies the page's source details into the report, binarises the page in place, then analyses the
 * resulting bitmap and returns that step's success.
 */
#include "document.h"

namespace qkpage {

bool AnalyseDocument(Raster& page, const PageOptions& options, PageReport& report,
                     std::string* error) {
    report.format = page.format;
    report.compression = page.compression;
    report.bits_per_sample = page.bits_per_sample;
    report.samples_per_pixel = page.samples_per_pixel;
    report.binarisation = Binarise(page, options.threshold);
    return AnalysePage(page, report.analysis, error);
}

}  // namespace qkpage
