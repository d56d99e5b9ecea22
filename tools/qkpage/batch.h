#ifndef QKPAGE_BATCH_H
#define QKPAGE_BATCH_H

// Batch mode: many page files on a pool of worker threads, one JSON per file.

#include <string>
#include <vector>

#include "process.h"

namespace qkpage {

struct BatchOptions {
    std::string out_dir;
    int jobs = 0;           // worker threads; 0 for one a core
    bool overlays = false;  // also a picture per file
    bool progress = true;   // a progress bar, when standard error is a terminal
    FileOptions file;       // overlay is set per file
};

// The page files named by `inputs`: files as given, and the page images directly inside
// each directory (by extension: pbm, pgm, ppm, pnm, png, tif, tiff), sorted. A missing
// input is reported on standard error and counted in `missing`.
std::vector<std::string> CollectInputs(const std::vector<std::string>& inputs, int& missing);

// The output names, without extension, of the files: each file's name without its
// extension, or with it where two files would otherwise share a name.
std::vector<std::string> OutputStems(const std::vector<std::string>& files);

// Analyses every file into the output folder and prints the closing line (files,
// pages, seconds, pages per second) on standard output; errors go to standard error,
// one line each. Returns the exit status: 0 when every file was analysed, else 1.
int RunBatch(const std::vector<std::string>& files, const BatchOptions& options);

}  // namespace qkpage

#endif
