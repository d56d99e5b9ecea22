// Component measures and holes on whole pages, each beside the extraction it is
// measured against:
//  - the regions of every component of a page, then the page's stroke width (rows and
//    columns), against extracting the page; and the regions as drawing each component
//    into an image reaching its far corner and encoding it would make them;
//  - holes of the whole page (set and clear) against extracting the page and ordering
//    it by pixel count; holes of every component against extracting the page.
// Lists are extracted and released outside the timed part unless the name says so.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "qktoolbox.h"

namespace {

// Runs `measure` on a freshly extracted list of the page in each iteration; only
// `measure` is timed.
template <typename Measure>
void OnFreshList(benchmark::State& state, _qk_image* page, Measure measure) {
    for (auto _ : state) {
        state.PauseTiming();
        _qk_cc_line* list = QKCCLineGet(page);
        state.ResumeTiming();
        measure(list);
        state.PauseTiming();
        QKCCLineFree(list);
        state.ResumeTiming();
    }
}

void Extract(benchmark::State& state, _qk_image* page) {
    for (auto _ : state) {
        _qk_cc_line* list = QKCCLineGet(page);
        benchmark::DoNotOptimize(list);
        state.PauseTiming();
        QKCCLineFree(list);
        state.ResumeTiming();
    }
}

void RegionsAndStrokeWidth(benchmark::State& state, _qk_image* page) {
    unsigned short width = 0;
    OnFreshList(state, page, [&](_qk_cc_line* list) {
        for (_qk_cc* cc = list->head; cc; cc = cc->next)
            QKCCRunRegionGet(cc, QK_CC_ROW_REGION);
        width = QKCCLineStrokeWidth(list, QK_CC_STROKE_ROWS | QK_CC_STROKE_COLUMNS);
    });
    state.counters["stroke"] = width;
}

// The regions made by drawing each component at its own coordinates into an empty
// image as large as its far corner and encoding it over its rectangle.
void RegionsByDrawing(benchmark::State& state, _qk_image* page) {
    OnFreshList(state, page, [&](_qk_cc_line* list) {
        for (_qk_cc* cc = list->head; cc; cc = cc->next) {
            _qk_image* image =
                QKImageGenerateEmpty(cc->rect.right, cc->rect.bottom, QK_PIXEL_BINARY, 0, 0);
            QKImageCCSet(image, cc, 0, 0);
            _qk_run_region* rows = QKRunRegionGet(image, &cc->rect, 1, QK_RUNS_HORIZONTAL);
            _qk_run_region* columns = QKRunRegionGet(image, &cc->rect, 1, QK_RUNS_VERTICAL);
            benchmark::DoNotOptimize(columns);
            QKRunRegionFree(rows);
            QKRunRegionFree(columns);
            QKImageFree(image);
        }
    });
}

// The extraction that hole search makes (4-connected, border-touching components
// removed), ordered by pixel count.
void ExtractAndOrder(benchmark::State& state, _qk_image* page, unsigned char black) {
    _qk_getcc_option* option =
        QKGetCCOptionCreate(page, nullptr,
                            (black ? QK_GETCC_BLACK : QK_GETCC_WHITE) | QK_GETCC_FOUR_CONNECTED |
                                QK_GETCC_REMOVE_BORDER,
                            1, 1);
    for (auto _ : state) {
        _qk_cc_line* list = QKCCLineGet(option);
        QKCCLineSort(list, 112);
        state.PauseTiming();
        QKCCLineFree(list);
        state.ResumeTiming();
    }
    QKGetCCOptionFree(option);
}

void ImageHoles(benchmark::State& state, _qk_image* page, unsigned char black) {
    _qk_rect whole{0, 0, page->width, page->height};
    long holes = 0;
    for (auto _ : state) {
        _qk_cc_line* list = QKImageFindHole(page, &whole, black);
        state.PauseTiming();
        holes = list ? list->cc_count : 0;
        QKCCLineFree(list);
        state.ResumeTiming();
    }
    state.counters["holes"] = static_cast<double>(holes);
}

void ComponentHoles(benchmark::State& state, _qk_image* page) {
    long holes = 0;
    OnFreshList(state, page, [&](_qk_cc_line* list) {
        holes = 0;
        for (_qk_cc* cc = list->head; cc; cc = cc->next) {
            _qk_cc_line* found = QKCCFindHole(cc);
            if (found) holes += found->cc_count;
            QKCCLineFree(found);
        }
    });
    state.counters["holes"] = static_cast<double>(holes);
}

void RegisterAll() {
    for (const BenchPage& page : BenchPages()) {
        auto add = [&](const std::string& name, auto function, auto... arguments) {
            benchmark::RegisterBenchmark((name + "/" + page.name).c_str(), function, page.image,
                                         arguments...)
                ->Unit(benchmark::kMillisecond);
        };
        add("CCLineGet", Extract);
        add("RegionsAndStrokeWidth", RegionsAndStrokeWidth);
        for (unsigned char black : {1, 0}) {
            const std::string pixels = black ? "/set" : "/clear";
            add("CCLineGetAndOrderByPixels" + pixels, ExtractAndOrder, black);
            add("ImageFindHole" + pixels, ImageHoles, black);
        }
        add("CCFindHole/every-component", ComponentHoles);
    }
    // The first page (the generated one) once the slow way.
    benchmark::RegisterBenchmark(("RegionsByDrawing/" + BenchPages().front().name).c_str(),
                                 RegionsByDrawing, BenchPages().front().image)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
}

}  // namespace

int main(int argc, char** argv) {
    return RunPageBenchmarks(argc, argv, RegisterAll);
}
