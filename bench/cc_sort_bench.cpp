// Sorting a page's worth of components (30000) under a few order codes, from a
// shuffled chain each time. The sort includes the refresh of the list's summary.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "qktoolbox.h"

namespace {

constexpr int kComponents = 30000;

// Glyph-sized components spread over a 300-dpi page, with many equal edges.
std::vector<_qk_cc*> PageComponents() {
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> x(0, 2400), y(0, 3400), w(2, 30), h(2, 34);
    std::vector<_qk_cc*> ccs;
    for (int i = 0; i < kComponents; ++i) {
        auto* cc = static_cast<_qk_cc*>(QKMemAlloc(sizeof(_qk_cc)));
        const int left = x(rng), top = y(rng) / 50 * 50, width = w(rng), height = h(rng);
        QKRectAssign(&cc->rect, left, top, left + width, top + height);
        cc->width = static_cast<unsigned short>(width);
        cc->height = static_cast<unsigned short>(height);
        cc->pixel_count = static_cast<unsigned short>(width * height / 3);
        ccs.push_back(cc);
    }
    return ccs;
}

// Links `ccs` into `list` in a fresh random order.
void Relink(_qk_cc_line* list, std::vector<_qk_cc*>& ccs, std::mt19937& rng) {
    std::shuffle(ccs.begin(), ccs.end(), rng);
    list->head = list->tail = nullptr;
    for (_qk_cc* cc : ccs) {
        cc->prev = list->tail;
        cc->next = nullptr;
        (list->tail ? list->tail->next : list->head) = cc;
        list->tail = cc;
    }
    list->cc_count = kComponents;
}

void BM_CCLineSort(benchmark::State& state) {
    const auto code = static_cast<unsigned char>(state.range(0));
    std::vector<_qk_cc*> ccs = PageComponents();
    _qk_cc_line* list = QKCCLineNew(nullptr);
    std::mt19937 rng(9);
    for (auto _ : state) {
        state.PauseTiming();
        Relink(list, ccs, rng);
        state.ResumeTiming();
        QKCCLineSort(list, code);
        benchmark::DoNotOptimize(list->head);
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
    QKCCLineFree(list);
}

// 80: top then left (reading order); 40: left then top; 110: area descending;
// 7: no order (the list is reversed).
BENCHMARK(BM_CCLineSort)->Arg(80)->Arg(40)->Arg(110)->Arg(7)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
