#ifndef QKPAGE_DOCUMENT_H
#define QKPAGE_DOCUMENT_H

// The page analysis's entry point: one decoded page in, its document out. The tool, the
// demo, the Python module and the browser build all call this, so that a page gives the
// same document wherever it is analysed; writing the document as JSON is the caller's.

#include <string>

#include "analysis.h"
#include "binarise.h"
#include "raster.h"

namespace qkpage {

// What the caller chooses for a page.
struct PageOptions {
    int threshold = -1;  // grey values at or below it are black; -1 for Otsu's threshold
};

// What is known of one page: where it came from, how it was binarised, what was found.
struct PageReport {
    std::string format;
    std::string compression;
    int bits_per_sample = 0;
    int samples_per_pixel = 0;
    Binarisation binarisation;
    PageAnalysis analysis;
};

// Binarises `page` (a grey or colour page becomes a bitmap in place; a bitmap is kept)
// and analyses it into `report`. False with `error` set when memory runs out; `page`
// is the bitmap afterwards either way.
bool AnalyseDocument(Raster& page, const PageOptions& options, PageReport& report,
                     std::string* error);

}  // namespace qkpage

#endif
