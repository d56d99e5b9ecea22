#ifndef QK_SUPPORT_CORPUS_H
#define QK_SUPPORT_CORPUS_H

// The shared corpus of real page images, when it is present: the folder named by the
// CMake cache variable QK_CORPUS_DIR (by default ../shared/corpus beside the project).

#include <string>
#include <vector>

#include "pbm.h"
#include "qktoolbox.h"

struct CorpusPage {
    std::string file;
    int width;
    int height;
    long black_pixels;
    long cc8;
    long cc4;
};

// The corpus folder, or an empty string when it is absent.
std::string CorpusDir();

// The pages listed in the corpus's counts table (empty when absent).
std::vector<CorpusPage> CorpusPages();

// The corpus's 300-dpi pages (file names), in the table's order; empty when absent.
std::vector<std::string> Corpus300DpiPages();

// Loads a corpus page as a PBM; false when it cannot be read.
bool LoadCorpusPage(const std::string& file, PbmPage& page);

// A binary library image holding the page (caller frees with QKImageFree).
_qk_image* ImageFromPbm(const PbmPage& page);

// A corpus page as a binary library image (caller frees with QKImageFree); null when
// it cannot be read.
_qk_image* CorpusImage(const std::string& file);

// Skips the current GoogleTest test when the corpus is absent (for the tests only: the
// macro names GoogleTest's, which this layer does not include).
#define QK_SKIP_WITHOUT_CORPUS()                                                   \
    do {                                                                           \
        if (CorpusDir().empty()) GTEST_SKIP() << "the page corpus is not present"; \
    } while (0)

#endif
