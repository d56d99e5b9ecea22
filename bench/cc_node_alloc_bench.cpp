// The allocator's share of component extraction. Every component record and every run
// node is its own block from the library allocator, so extraction can never be faster
// than handing out and taking back those blocks. Here the blocks of one extraction of
// a page are allocated alone, as the extractor makes them (all the nodes first, as one
// chain, then a working block, then the records in list order, each given its stretch
// of the chain) and released as QKCCLineFree releases them; the figures are the floor
// below the CCLineGet figures of cc_extract_bench on the same pages.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "qktoolbox.h"

namespace {

// The run count of each component of the page, in list order.
struct Shape {
    std::vector<unsigned> runs_per_component;
    unsigned long total_runs = 0;
};

// Null when the page cannot be had; kept for the whole run.
const Shape* PageShape(const std::string& name) {
    static std::map<std::string, Shape> shapes;
    auto found = shapes.find(name);
    if (found != shapes.end()) return &found->second;
    Shape* shape = &shapes[name];
    _qk_image* page = name == "generated" ? SyntheticPageImage() : CorpusImage(name);
    if (!page) return nullptr;
    _qk_cc_line* list = QKCCLineGet(page);
    for (_qk_cc* cc = list ? list->head : nullptr; cc; cc = cc->next) {
        unsigned runs = 0;
        for (_qk_cc_run* run = cc->first_run; run; run = run->next)
            ++runs;
        shape->runs_per_component.push_back(runs);
        shape->total_runs += runs;
    }
    QKCCLineFree(list);
    QKImageFree(page);
    return shape;
}

// One extraction's blocks. `release_timed` false leaves the release out of the
// timing, as the CCLineGet benchmark does.
void NodeBlocks(benchmark::State& state, const std::string& page, bool release_timed) {
    const Shape* found = PageShape(page);
    if (!found) {
        state.SkipWithError("page not available");
        return;
    }
    const Shape& shape = *found;
    const std::size_t components = shape.runs_per_component.size();
    std::vector<_qk_cc*> records(components);
    for (auto _ : state) {
        // The nodes come first, before any large request, which would make the
        // allocator gather the small blocks released by the previous list.
        _qk_cc_run* chain = nullptr;
        _qk_cc_run** link = &chain;
        for (unsigned long k = 0; k < shape.total_runs; ++k) {
            *link = static_cast<_qk_cc_run*>(QKMemAlloc(sizeof(_qk_cc_run)));
            link = &(*link)->next;
        }
        void* working = QKMemAlloc(shape.total_runs * 8);
        for (std::size_t c = 0; c < components; ++c) {
            records[c] = static_cast<_qk_cc*>(QKMemAlloc(sizeof(_qk_cc)));
            records[c]->first_run = chain;
            for (unsigned k = 1; k < shape.runs_per_component[c]; ++k)
                chain = chain->next;
            _qk_cc_run* rest = chain->next;
            chain->next = nullptr;
            chain = rest;
        }
        QKMemFree(working);
        benchmark::DoNotOptimize(records.data());
        if (!release_timed) state.PauseTiming();
        for (_qk_cc* cc : records) {
            for (_qk_cc_run* run = cc->first_run; run;) {
                _qk_cc_run* next = run->next;
                QKMemFree(run);
                run = next;
            }
            QKMemFree(cc);
        }
        if (!release_timed) state.ResumeTiming();
    }
    state.counters["components"] = static_cast<double>(components);
    state.counters["runs"] = static_cast<double>(shape.total_runs);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> pages = Corpus300DpiPages();
    if (pages.empty())
        std::fprintf(stderr, "the page corpus is not present: corpus pages skipped\n");
    else
        pages.push_back("text-1col-600dpi.pbm");
    pages.push_back("generated");
    for (const std::string& page : pages) {
        benchmark::RegisterBenchmark(("NodeBlocksAllocAndFree/" + page).c_str(), NodeBlocks, page,
                                     true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("NodeBlocksAlloc/" + page).c_str(), NodeBlocks, page, false)
            ->Unit(benchmark::kMillisecond);
    }
    return RunRegisteredBenchmarks(argc, argv);
}
