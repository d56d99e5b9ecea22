#ifndef QK_BENCH_SUPPORT_H
#define QK_BENCH_SUPPORT_H

// Pages for the benchmarks: corpus pages when present (corpus.h), and a generated page.

#include <string>
#include <vector>

#include "corpus.h"
#include "qktoolbox.h"
#include "synthetic_page.h"

// The support layer's synthetic 300-dpi A4 page (SyntheticPage()) as a binary library
// image; caller frees with QKImageFree.
_qk_image* SyntheticPageImage();

// A page of a benchmark run: its name and its image.
struct BenchPage {
    std::string name;
    _qk_image* image;
};

// The generated page, then each 300-dpi corpus page that can be read; loaded on first
// use and kept until ReleaseBenchPages.
const std::vector<BenchPage>& BenchPages();

// Releases the images of BenchPages.
void ReleaseBenchPages();

// Runs the benchmarks registered so far with the command line's options and
// returns the exit status (1 for an unrecognised argument).
int RunRegisteredBenchmarks(int argc, char** argv);

// The whole main of a benchmark program over BenchPages: calls `register_all`, runs
// the benchmarks, releases the pages and returns the exit status.
int RunPageBenchmarks(int argc, char** argv, void (*register_all)());

#endif
