#ifndef QKPAGE_BATCH_H
#define QKPAGE_BATCH_H

// Batch mode: many page files on a pool of worker threads, one JSON per file, named by
// the plan of pageio/batch_plan.h and written by the step of pageio/batch_output.h.

#include <string>
#include <vector>

#include "batch_output.h"
#include "batch_plan.h"
#include "process.h"

namespace qkpage {

struct BatchOptions {
    std::string out_dir;
    int jobs = 0;                // worker threads; 0 for one a core
    bool overlays = false;       // also a picture per page
    bool progress = true;        // a progress bar, when standard error is a terminal
    bool skip_existing = false;  // leave out the inputs whose JSON result exists
    FileOptions file;            // overlay is set per file
};

// Analyses every input of the plan into the output folder, each page decoded in a
// worker (so no more pages are held at once than there are workers), each file's
// pictures first and its JSON last, every one under a temporary name renamed into
// place when complete. Prints the plan's problems and the errors on standard error,
// one line each, and the closing line (files, pages, seconds, pages per second,
// threads, then the skipped and the failed files, the plan's problems among them) on
// standard output. Returns the exit status: 0 when every input was analysed (or
// skipped), else 1.
int RunBatch(const BatchPlan& plan, const BatchOptions& options);

}  // namespace qkpage

#endif
