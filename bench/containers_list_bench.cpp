// Sorting lists of 1 000 to 100 000 pointers, from a shuffled chain each time: keys
// with many ties (a few hundred distinct values) and keys nearly all distinct.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "qktoolbox.h"

namespace {

int Ascending(void* a, void* b) {
    return *static_cast<int*>(a) - *static_cast<int*>(b);
}

// Relinks the nodes of `list` in the order of `nodes`.
void Relink(_qk_list* list, const std::vector<_qk_list_node*>& nodes) {
    _qk_list_node* prev = nullptr;
    list->first = nullptr;
    for (_qk_list_node* n : nodes) {
        n->prev = prev;
        n->next = nullptr;
        (prev ? prev->next : list->first) = n;
        prev = n;
    }
    list->last = prev;
    list->element_number = static_cast<int>(nodes.size());
}

void BM_ListSort(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int distinct = static_cast<int>(state.range(1));
    std::mt19937 rng(4);
    std::vector<int> keys(count);
    for (int& k : keys)
        k = static_cast<int>(rng() % distinct);
    _qk_list* list = QKListInit();
    std::vector<_qk_list_node*> nodes;
    for (int& k : keys)
        nodes.push_back(QKListInsertElement(list, &k, nullptr));
    for (auto _ : state) {
        state.PauseTiming();
        std::shuffle(nodes.begin(), nodes.end(), rng);
        Relink(list, nodes);
        state.ResumeTiming();
        QKListSort(list, Ascending);
        benchmark::DoNotOptimize(list->first);
    }
    state.SetItemsProcessed(state.iterations() * count);
    QKListDestroy(list);
}

BENCHMARK(BM_ListSort)
    ->Args({1000, 300})
    ->Args({10000, 300})
    ->Args({100000, 300})
    ->Args({100000, 1 << 30})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
