// Component extraction on whole pages: the corpus pages (8- and 4-connected, skipped
// when the corpus is absent), the generated text page, and a page of 100000 small
// components; with the run encoding of the same pages for comparison, since
// extraction starts with it.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "qktoolbox.h"

namespace {

const char kLargePage[] = "text-1col-600dpi.pbm";

// A grid of 250 x 400 small shapes (2 x 2 squares, 3-pixel bars and single dots):
// 100000 components on a 2250 x 3200 page.
_qk_image* SmallComponentsPage() {
    const int columns = 250, rows = 400, pitch_x = 9, pitch_y = 8;
    _qk_image* image =
        QKImageGenerateEmpty(columns * pitch_x, rows * pitch_y, QK_PIXEL_BINARY, 300, 300);
    if (!image) return nullptr;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // The 2-pixel margin and the pitch keep the shapes apart and on the page: the last
            // cell (c = 249, r = 399) starts at 2243, 3194, and a shape is at most 3 wide and 2
            // high, which leaves 6 clear pixels between neighbours both ways.
            const int x = c * pitch_x + 2, y = r * pitch_y + 2;
            // c * 3 is a multiple of 3, so the row alone picks the shape: row 0 gives squares, row
            // 1 (7 % 3 = 1) bars, row 2 (14 % 3 = 2) dots.
            switch ((r * 7 + c * 3) % 3) {
                case 0:
                    QKImagePixelSet(image, x, y, 1);
                    QKImagePixelSet(image, x + 1, y, 1);
                    QKImagePixelSet(image, x, y + 1, 1);
                    QKImagePixelSet(image, x + 1, y + 1, 1);
                    break;
                case 1:
                    // The middle pixel sits one row lower, so the three touch only at corners: one
                    // component when 8-connected, three when 4-connected. With 133 such rows of
                    // 250, the 4-connected count of this page is 166500, not 100000.
                    for (int k = 0; k < 3; ++k)
                        QKImagePixelSet(image, x + k, y + k % 2, 1);
                    break;
                default:
                    QKImagePixelSet(image, x, y, 1);
                    break;
            }
        }
    return image;
}

// Pages kept for the whole run, by name; null when a page cannot be had.
_qk_image* Page(const std::string& name) {
    // Benchmarks borrow these images and must not free them, as later benchmarks get the same
    // pointer.
    static std::map<std::string, _qk_image*> pages;
    auto found = pages.find(name);
    if (found != pages.end()) return found->second;
    _qk_image* image = nullptr;
    if (name == "generated")
        image = SyntheticPageImage();
    else if (name == "small-components")
        image = SmallComponentsPage();
    else
        image = CorpusImage(name);
    // A null is stored too, so a page that failed to load is not tried again.
    pages[name] = image;
    return image;
}

void Extract(benchmark::State& state, const std::string& page_name, int property) {
    _qk_image* page = Page(page_name);
    if (!page) {
        state.SkipWithError("page not available");
        // The page is needed from here on, so leave before an option is made for a null one.
        return;
    }
    // Made once and reused by each iteration, which keeps its cost out of the timing.
    _qk_getcc_option* option = QKGetCCOptionCreate(page, nullptr, property, 1, 1);
    long components = 0, runs = 0;
    for (auto _ : state) {
        _qk_cc_line* list = QKCCLineGet(option);
        benchmark::DoNotOptimize(list);
        // Counting and releasing happen with the clock stopped, so the figure is for extraction
        // alone.
        state.PauseTiming();
        // Reset in each iteration, so the counters describe one extraction and not the sum of
        // them; a null list leaves both at 0.
        components = runs = 0;
        for (_qk_cc* cc = list ? list->head : nullptr; cc; cc = cc->next) {
            ++components;
            for (_qk_cc_run* run = cc->first_run; run; run = run->next)
                ++runs;
        }
        QKCCLineFree(list);
        state.ResumeTiming();
    }
    QKGetCCOptionFree(option);
    state.counters["components"] = static_cast<double>(components);
    state.counters["runs"] = static_cast<double>(runs);
    // The library multiplies this by the iteration count before dividing by the time: 50000 runs
    // over 20 iterations in 2 s show as 500000 runs/s.
    state.counters["runs/s"] = benchmark::Counter(static_cast<double>(runs),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

// The encoding that extraction starts with, alone.
void Encode(benchmark::State& state, const std::string& page_name) {
    _qk_image* page = Page(page_name);
    if (!page) {
        state.SkipWithError("page not available");
        return;
    }
    for (auto _ : state) {
        _qk_run_region* region = QKRunRegionGet(page, nullptr, 1, 0);
        benchmark::DoNotOptimize(region);
        // Released inside the timed part, unlike the lists in Extract, so this figure includes the
        // cost of freeing the region.
        QKRunRegionFree(region);
    }
}

// The two-pass mode at 8 x 8 on a page: coarse regions first, then full resolution.
void ExtractCoarseFirst(benchmark::State& state, const std::string& page_name) {
    _qk_image* page = Page(page_name);
    if (!page) {
        state.SkipWithError("page not available");
        return;
    }
    _qk_getcc_option* option =
        QKGetCCOptionCreate(page, nullptr, QK_GETCC_BLACK | QK_GETCC_COARSE_FIRST, 8, 8);
    for (auto _ : state) {
        _qk_cc_line* list = QKCCLineGet(option);
        benchmark::DoNotOptimize(list);
        // As in Extract, the release is left out of the figure.
        state.PauseTiming();
        QKCCLineFree(list);
        state.ResumeTiming();
    }
    QKGetCCOptionFree(option);
}

// Extraction and release together: what a page costs a caller, the release of the
// run nodes included.
void ExtractAndFree(benchmark::State& state, const std::string& page_name, int property) {
    _qk_image* page = Page(page_name);
    if (!page) {
        state.SkipWithError("page not available");
        return;
    }
    _qk_getcc_option* option = QKGetCCOptionCreate(page, nullptr, property, 1, 1);
    for (auto _ : state) {
        _qk_cc_line* list = QKCCLineGet(option);
        benchmark::DoNotOptimize(list);
        // The clock keeps running here; set against Extract on the same page and property, the
        // difference is roughly the cost of the release.
        QKCCLineFree(list);
    }
    QKGetCCOptionFree(option);
}

// Only names and arguments are recorded here. Page loads an image when a benchmark first asks for
// it, so pages left out by a command-line filter are not loaded.
void Register(const std::string& page) {
    benchmark::RegisterBenchmark(("CCLineGetAndFree/8-connected/" + page).c_str(), ExtractAndFree,
                                 page, QK_GETCC_BLACK)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("CCLineGet/8-connected/" + page).c_str(), Extract, page,
                                 QK_GETCC_BLACK)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("CCLineGet/4-connected/" + page).c_str(), Extract, page,
                                 QK_GETCC_BLACK | QK_GETCC_FOUR_CONNECTED)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("RunRegionGet/" + page).c_str(), Encode, page)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::vector<std::string> pages = Corpus300DpiPages();
    if (pages.empty()) {
        std::fprintf(stderr, "the page corpus is not present: corpus pages skipped\n");
    } else {
        // Added only along with the corpus it belongs to; without it, the name would just register
        // four benchmarks that have no page to run on.
        pages.push_back(kLargePage);
    }
    // Needs no corpus, so there is something to measure in either case.
    pages.push_back("generated");
    for (const std::string& page : pages)
        Register(page);
    Register("small-components");
    benchmark::RegisterBenchmark("CCLineGet/coarse-first-8x8/generated", ExtractCoarseFirst,
                                 std::string("generated"))
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
