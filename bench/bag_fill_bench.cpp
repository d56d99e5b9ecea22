// Filling a bag from a whole 300-dpi page, one direction and one colour at a time, on
// each corpus page when the corpus is present and on the generated page. Counters:
// rects is the length of the list built, runs/s the runs stacked a second.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "qktoolbox.h"

namespace {

unsigned long RunCount(_qk_image* image, unsigned char color, unsigned short direction) {
    _qk_run_region* region = QKRunRegionGet(image, nullptr, color, direction);
    unsigned long runs = 0;
    for (unsigned int i = 0; region && i < region->line_count; ++i)
        runs += region->lines[i].run_count;
    QKRunRegionFree(region);
    return runs;
}

void Fill(benchmark::State& state, const BenchPage* page, int direction, unsigned char color) {
    _qk_bag* bag = QKBagCreate();
    bag->color = color;
    QKBagSetDirection(bag, direction);
    for (auto _ : state) {
        QKBagGet(bag, page->image, nullptr);
        benchmark::DoNotOptimize(bag->h_list);
    }
    _qk_list* list = direction == QK_BAG_HORIZONTAL ? bag->h_list : bag->v_list;
    if (!list) {
        state.SkipWithError("the bag was not filled");
    } else {
        state.counters["rects"] = QKListGetElementNumber(list);
        const unsigned short runs_direction =
            direction == QK_BAG_HORIZONTAL ? QK_RUNS_HORIZONTAL : QK_RUNS_VERTICAL;
        state.counters["runs/s"] =
            benchmark::Counter(static_cast<double>(RunCount(page->image, color, runs_direction)),
                               benchmark::Counter::kIsIterationInvariantRate);
    }
    QKBagFree(bag);
}

void RegisterAll() {
    for (const BenchPage& page : BenchPages()) {
        const BenchPage* p = &page;
        for (int direction : {QK_BAG_HORIZONTAL, QK_BAG_VERTICAL}) {
            for (unsigned char color : {0, 1}) {
                const std::string name = std::string("BagGet/") +
                                         (direction == QK_BAG_HORIZONTAL ? "rows" : "columns") +
                                         (color ? "/set/" : "/clear/") + page.name;
                benchmark::RegisterBenchmark(name.c_str(), Fill, p, direction, color)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    return RunPageBenchmarks(argc, argv, RegisterAll);
}
