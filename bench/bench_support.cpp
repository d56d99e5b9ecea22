/*
 * Builds one list of page images on first use and shares it between registration, the timed runs
 * and the final release, so the images have to outlive the run.
 */
#include "bench_support.h"

#include <benchmark/benchmark.h>

const std::vector<BenchPage>& BenchPages() {
    static const std::vector<BenchPage> pages = [] {
        std::vector<BenchPage> list{{"generated", SyntheticPageImage()}};
        for (const std::string& file : Corpus300DpiPages()) {
            if (_qk_image* image = CorpusImage(file)) list.push_back({file, image});
        }
        return list;
    }();
    return pages;
}

void ReleaseBenchPages() {
    // The list keeps its pointers, so nothing may use a page, or call this again, afterwards.
    for (const BenchPage& page : BenchPages())
        QKImageFree(page.image);
}

_qk_image* SyntheticPageImage() {
    return ImageFromPbm(SyntheticPage());
}

int RunRegisteredBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

int RunPageBenchmarks(int argc, char** argv, void (*register_all)()) {
    // Has to come first, since only benchmarks already registered are run.
    register_all();
    const int status = RunRegisteredBenchmarks(argc, argv);
    ReleaseBenchPages();
    return status;
}
