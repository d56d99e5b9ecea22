// Page-sized image operations: resize (sub-sampling and majority) and pasting a whole
// page at a bit offset. Each runs on the generated page and, when the corpus is
// present, on its 300-dpi one-column text page.

#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"
#include "qktoolbox.h"

namespace {

const char kCorpusTextPage[] = "text-1col-300dpi.pbm";

// A page kept for the whole run (null when it cannot be had).
_qk_image* Page(bool corpus) {
    static _qk_image* synthetic = SyntheticPageImage();
    static _qk_image* text = CorpusDir().empty() ? nullptr : CorpusImage(kCorpusTextPage);
    return corpus ? text : synthetic;
}

// Shrinks the page by `factor` in both directions against `threshold`, with the
// independent factors that component extraction uses.
void Resize(benchmark::State& state, bool corpus, int factor, float threshold) {
    _qk_image* page = Page(corpus);
    if (!page) {
        state.SkipWithError("page not available");
        return;
    }
    const auto width = static_cast<unsigned short>(page->width / factor);
    const auto height = static_cast<unsigned short>(page->height / factor);
    for (auto _ : state) {
        _qk_image* small = QKImageResize(page, width, height, threshold, 0, 1);
        benchmark::DoNotOptimize(small);
        QKImageFree(small);
    }
    state.counters["source_pixels/s"] =
        benchmark::Counter(static_cast<double>(page->width) * page->height,
                           benchmark::Counter::kIsIterationInvariantRate);
}

// Pastes the whole page into a target 8 pixels wider at column `x`.
void Paste(benchmark::State& state, bool corpus, int x) {
    _qk_image* page = Page(corpus);
    if (!page) {
        state.SkipWithError("page not available");
        return;
    }
    _qk_image* target = QKImageGenerateEmpty(static_cast<unsigned short>(page->width + 8),
                                             page->height, QK_PIXEL_BINARY, 300, 300);
    for (auto _ : state) {
        QKImageQKImageSet(target, x, 0, page, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<long long>(state.iterations()) * page->line_bytes *
                            page->height);
    QKImageFree(target);
}

void RegisterAll() {
    const bool have_corpus = !CorpusDir().empty();
    for (bool corpus : {false, true}) {
        if (corpus && !have_corpus) continue;
        const std::string page = corpus ? "corpus" : "generated";
        benchmark::RegisterBenchmark(("Resize/by8/any/" + page).c_str(), Resize, corpus, 8, 0.0f)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Resize/by3/any/" + page).c_str(), Resize, corpus, 3, 0.0f)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Resize/by8/majority/" + page).c_str(), Resize, corpus, 8,
                                     0.5f)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Resize/by3/majority/" + page).c_str(), Resize, corpus, 3,
                                     0.5f)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Paste/bit_offset_3/" + page).c_str(), Paste, corpus, 3)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Paste/byte_aligned/" + page).c_str(), Paste, corpus, 8)
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    RegisterAll();
    return RunRegisteredBenchmarks(argc, argv);
}
