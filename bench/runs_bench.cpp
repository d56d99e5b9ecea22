// Run-length encoding of whole pages in both directions and the row profile of a page,
// on the generated page and, when the corpus is present, on each of its 300-dpi pages.
// Rates: pixels/s counts the page's pixels a second (printed with SI prefixes, so
// 12G/s is 12000 megapixels a second), runs/s the runs produced a second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "qktoolbox.h"
#include "runs/runs_internal.h"

namespace {

// Adds up the stored count of each line without visiting the runs: lines with 2, 0 and 3 runs give
// 5. The region must not be null, which Encode checks first.
unsigned long RunCount(_qk_run_region* region) {
    unsigned long runs = 0;
    for (unsigned int i = 0; i < region->line_count; ++i)
        runs += region->lines[i].run_count;
    return runs;
}

void SetRates(benchmark::State& state, const _qk_image* page, double runs) {
    // Converting the width first makes the multiplication a floating-point one, so a large page
    // cannot overflow an int.
    const double pixels = static_cast<double>(page->width) * page->height;
    state.counters["pixels/s"] =
        benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate);
    // Benchmarks that produce no runs pass 0 and get no runs/s column.
    if (runs > 0)
        state.counters["runs/s"] =
            benchmark::Counter(runs, benchmark::Counter::kIsIterationInvariantRate);
}

void Encode(benchmark::State& state, const BenchPage* page, unsigned short direction,
            unsigned char color) {
    // An untimed first encoding supplies the run count for the rate, so counting stays out of the
    // loop, and a failure is reported before any timing.
    _qk_run_region* probe = QKRunRegionGet(page->image, nullptr, color, direction);
    if (!probe) {
        state.SkipWithError("encoding failed");
        return;
    }
    const double runs = static_cast<double>(RunCount(probe));
    QKRunRegionFree(probe);
    for (auto _ : state) {
        // The time covers both building and freeing the region.
        _qk_run_region* region = QKRunRegionGet(page->image, nullptr, color, direction);
        benchmark::DoNotOptimize(region);
        QKRunRegionFree(region);
    }
    SetRates(state, page->image, runs);
}

void RowProfile(benchmark::State& state, const BenchPage* page) {
    const _qk_rect whole{0, 0, page->image->width, page->image->height};
    std::vector<unsigned short> profile(whole.bottom);
    for (auto _ : state) {
        // The clearing is inside the loop, so its cost counts towards the measured rate.
        std::memset(profile.data(), 0, profile.size() * sizeof(unsigned short));
        row_profile(page->image, &whole, profile.data());
        benchmark::DoNotOptimize(profile.data());
        benchmark::ClobberMemory();
    }
    SetRates(state, page->image, 0);
}

// The floor for horizontal encoding: every word of the page read and its pixel
// changes marked, nothing stored.
void BareWordScan(benchmark::State& state, const BenchPage* page) {
    const _qk_image* image = page->image;
    for (auto _ : state) {
        std::uint64_t changes = 0;
        for (unsigned int y = 0; y < image->height; ++y) {
            const QkRowWords row(image->line_table[y], 0, image->width);
            // Starts at zero for each row, so the first pixel is compared with a clear one and not
            // with the end of the row above.
            std::uint64_t carry = 0;
            for (unsigned int k = 0; k < row.word_count(); ++k) {
                const std::uint64_t w = row.word(k);
                // Marks each pixel that differs from its left neighbour. In four bits, 0110
                // shifted right is 0011, and the XOR gives 0101: a run starts at the second pixel
                // and has ended by the fourth. The outer XOR only folds the words together so that
                // none can be dropped; the result is not a count.
                changes ^= w ^ ((w >> 1) | carry);
                // The word's last pixel, its lowest bit, becomes the left neighbour of the next
                // word's highest bit.
                carry = w << 63;
            }
        }
        benchmark::DoNotOptimize(changes);
    }
    SetRates(state, image, 0);
}

void RegisterAll() {
    for (const BenchPage& page : BenchPages()) {
        // The benchmarks use this pointer when they run, after this function has returned, so the
        // pages must outlive the registration.
        const BenchPage* p = &page;
        // The last two arguments are direction and colour: 0 encodes rows and 90 columns, 1 takes
        // set pixels and 0 clear ones. They have to agree with the name.
        benchmark::RegisterBenchmark(("RunRegionGet/rows/set/" + page.name).c_str(), Encode, p, 0,
                                     1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("RunRegionGet/columns/set/" + page.name).c_str(), Encode, p,
                                     90, 1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("RunRegionGet/rows/clear/" + page.name).c_str(), Encode, p, 0,
                                     0)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("RunRegionGet/columns/clear/" + page.name).c_str(), Encode, p,
                                     90, 0)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("RowProfile/" + page.name).c_str(), RowProfile, p)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BareWordScan/" + page.name).c_str(), BareWordScan, p)
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return RunPageBenchmarks(argc, argv, RegisterAll);
}
