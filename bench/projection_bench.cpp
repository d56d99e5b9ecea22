// Projection profiles and cuts on whole pages: the row and column profiles of a page
// image, the cut runs of its rows, its compact rectangle, and the profiles and cuts of
// its component list (regions built before the timed part for the pixel weighting,
// and once with their building included).

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "qktoolbox.h"

namespace {

// The page's components with their regions built, kept for the whole run.
_qk_cc_line* List(_qk_image* page) {
    // Google Benchmark may call a benchmark function several times while it settles on an
    // iteration count, so the lists are cached by page pointer and shared by ListProfile and
    // ListCuts. Nothing here frees them.
    static std::map<_qk_image*, _qk_cc_line*> lists;
    // The map inserts a null entry at the first lookup, and assigning through this reference fills
    // it. If extraction gives null, the entry stays null and the next call tries again.
    _qk_cc_line*& list = lists[page];
    if (!list) {
        list = QKCCLineGet(page);
        for (_qk_cc* cc = list ? list->head : nullptr; cc; cc = cc->next)
            QKCCRunRegionGet(cc, QK_CC_ROW_REGION);
    }
    return list;
}

void ImageProfile(benchmark::State& state, _qk_image* page, int flags) {
    // One entry per row or per column, allocated before the loop so that the allocation is not
    // timed.
    std::vector<unsigned short> values(flags & QK_PROJ_ROWS ? page->height : page->width);
    for (auto _ : state) {
        QKImageProjection(page, nullptr, flags, values.data());
        // Nothing reads the profile, so these two calls make the compiler treat the buffer as used
        // and its writes as needed.
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    // The product starts from the 64-bit iteration count, so the total does not overflow a 32-bit
    // int. Row and column profiles are both rated by the bytes of the whole raster.
    state.SetBytesProcessed(state.iterations() * page->line_bytes * page->height);
}

void ImageRowCuts(benchmark::State& state, _qk_image* page) {
    _qk_rect whole{0, 0, page->width, page->height};
    std::vector<unsigned short> runs(page->height + 1u);
    unsigned short count = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            count = QKImageFindCutPoint(page, &whole, QK_PROJ_ROWS, runs.data(), 1, 0, 0));
    state.counters["runs"] = count;
}

void CompactRect(benchmark::State& state, _qk_image* page) {
    for (auto _ : state) {
        // Reset in every iteration because the call gets the rectangle by address. A rectangle
        // already narrowed would give the later iterations less to do.
        _qk_rect rect{0, 0, page->width, page->height};
        QKImageGetCompactRect(page, &rect, QK_PROJ_ROWS | QK_PROJ_COLUMNS);
        benchmark::DoNotOptimize(rect);
    }
}

void ListProfile(benchmark::State& state, _qk_image* page, int flags) {
    _qk_cc_line* list = List(page);
    // Sized by the list's bounding box, not the page: a box with top 100 and bottom 350 takes 250
    // row entries.
    std::vector<unsigned short> values(flags & QK_PROJ_ROWS ? list->rect.bottom - list->rect.top
                                                            : list->rect.right - list->rect.left);
    for (auto _ : state) {
        QKCCLineProjection(list, flags, values.data());
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
}

void ListCuts(benchmark::State& state, _qk_image* page, int flags) {
    _qk_cc_line* list = List(page);
    int lines = 0;
    for (auto _ : state) {
        // Each iteration starts from null pointers and destroys both arrays, so creating and
        // destroying them is part of the time. The element count has to be read before the rows
        // are destroyed.
        _qk_array* rows = nullptr;
        _qk_array* columns = nullptr;
        QKCCLineGetProjectionCuts(list, flags, &rows, &columns);
        lines = QKArrayGetElementNumber(rows);
        QKArrayDestroy(rows);
        QKArrayDestroy(columns);
    }
    state.counters["row cuts"] = lines;
}

// Pixel-weighted cuts of a fresh list, building every component's regions on the way.
void ListCutsBuildingRegions(benchmark::State& state, _qk_image* page) {
    for (auto _ : state) {
        // Extraction and freeing are kept off the clock. The list must be new each time, since
        // regions built in one iteration would otherwise be there for the next.
        state.PauseTiming();
        _qk_cc_line* list = QKCCLineGet(page);
        state.ResumeTiming();
        _qk_array* rows = nullptr;
        QKCCLineGetProjectionCuts(list, QK_PROJ_PIXELS, &rows, nullptr);
        QKArrayDestroy(rows);
        state.PauseTiming();
        QKCCLineFree(list);
        state.ResumeTiming();
    }
}

void RegisterAll() {
    for (const BenchPage& page : BenchPages()) {
        // Appends the page name to the benchmark name and binds the page image ahead of any extra
        // arguments. The returned pointer lets each caller set its time unit.
        auto add = [&](const std::string& name, auto function, auto... arguments) {
            return benchmark::RegisterBenchmark((name + "/" + page.name).c_str(), function,
                                                page.image, arguments...);
        };
        add("ImageProjection/rows", ImageProfile, QK_PROJ_ROWS)->Unit(benchmark::kMicrosecond);
        add("ImageProjection/columns", ImageProfile, QK_PROJ_COLUMNS)
            ->Unit(benchmark::kMicrosecond);
        add("ImageFindCutPoint/rows", ImageRowCuts)->Unit(benchmark::kMicrosecond);
        add("ImageGetCompactRect", CompactRect)->Unit(benchmark::kMicrosecond);
        // Profiles combine the weighting with a direction flag, while ListCuts gets the weighting
        // alone and asks for both directions through its two output pointers.
        for (int weighting : {QK_PROJ_COUNT, QK_PROJ_EXTENT, QK_PROJ_PIXELS}) {
            const std::string name = weighting == QK_PROJ_COUNT    ? "/count"
                                     : weighting == QK_PROJ_EXTENT ? "/extent"
                                                                   : "/pixels";
            add("CCLineProjection/rows" + name, ListProfile, QK_PROJ_ROWS | weighting)
                ->Unit(benchmark::kMicrosecond);
            add("CCLineProjection/columns" + name, ListProfile, QK_PROJ_COLUMNS | weighting)
                ->Unit(benchmark::kMicrosecond);
            add("CCLineGetProjectionCuts" + name, ListCuts, weighting)
                ->Unit(benchmark::kMicrosecond);
        }
        // Registered once per page, outside the weighting loop, because the function fixes the
        // pixel weighting itself.
        add("CCLineGetProjectionCuts/pixels-building-regions", ListCutsBuildingRegions)
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return RunPageBenchmarks(argc, argv, RegisterAll);
}
