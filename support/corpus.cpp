/*
 * Finds the corpus folder and turns its counts.tsv table into page records, file names and library
 * images. Every lookup goes through CorpusDir, which probes the disk anew on each call, so an
 * absent folder ends as an empty list, false or null. CorpusImage chains LoadCorpusPage and
 * ImageFromPbm.
 */
#include "corpus.h"

#include <fstream>
#include <sstream>

std::string CorpusDir() {
    std::ifstream probe(std::string(QK_CORPUS_DIR) + "/counts.tsv");
    return probe ? std::string(QK_CORPUS_DIR) : std::string();
}

std::vector<CorpusPage> CorpusPages() {
    std::vector<CorpusPage> pages;
    std::string dir = CorpusDir();
    if (dir.empty()) return pages;
    std::ifstream in(dir + "/counts.tsv");
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        CorpusPage page;
        long bytes = 0;
        // The bytes column is read only to reach the ones after it. A line with a missing or
        // unreadable field is left out whole, and reading goes on.
        if (fields >> page.file >> page.width >> page.height >> bytes >> page.black_pixels >>
            page.cc8 >> page.cc4)
            pages.push_back(page);
    }
    return pages;
}

std::vector<std::string> Corpus300DpiPages() {
    std::vector<std::string> files;
    for (const CorpusPage& page : CorpusPages())
        if (page.file.find("-300dpi.") != std::string::npos) files.push_back(page.file);
    return files;
}

bool LoadCorpusPage(const std::string& file, PbmPage& page) {
    std::string dir = CorpusDir();
    return !dir.empty() && ReadPbm(dir + "/" + file, page);
}

_qk_image* ImageFromPbm(const PbmPage& page) {
    _qk_rect rect;
    QKRectAssign(&rect, 0, 0, page.width, page.height);
    return QKImageGenerate(&rect, 0, const_cast<unsigned char*>(page.bits.data()),
                           static_cast<unsigned short>(page.stride), 0, 300, 300);
}

_qk_image* CorpusImage(const std::string& file) {
    PbmPage page;
    return LoadCorpusPage(file, page) ? ImageFromPbm(page) : nullptr;
}
