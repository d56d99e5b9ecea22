// Where the time of one page goes in qkpage: decoding the file (PBM, PNG and TIFF G4
// bytes of the same page, in memory), the library's extraction alone, the whole
// analysis (with the mean time of each step as counters), the JSON and the picture.
// Corpus pages at 300 dpi; nothing is registered when the corpus is absent.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "analysis.h"
#include "corpus.h"
#include "overlay.h"
#include "page_files.h"
#include "page_testing.h"
#include "read_image.h"
#include "report.h"

namespace {

// Times the stages of page processing separately, so that each cost can be read alone.
// RegisterPage loads one corpus page and registers six benchmarks for it: three decodings of
// encoded bytes, and extraction, analysis, JSON and picture on the page itself, each as its own
// run. Every function prepares its input before the timing loop, so only the work inside the loop
// is measured. The page and the encoded bytes are held by the registered benchmarks, which run
// later, from main.
void Decode(benchmark::State& state, const std::string& bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    for (auto _ : state) {
        int pages = 0;
        qkpage::DecodePages(
            data, bytes.size(), qkpage::DecodeLimits(),
            [&](qkpage::Raster&& page, int) {
                benchmark::DoNotOptimize(page.pixels.data());
                return ++pages > 0;
            },
            nullptr);
    }
    // Decimal kilobytes: 50,000 bytes show as 50.
    state.counters["file_kB"] = bytes.size() / 1000.0;
}

// The image is built once, outside the loop. Freeing the list is inside it, so the time covers
// both making and releasing the components.
void Extraction(benchmark::State& state, const PbmPage& page) {
    _qk_rect whole;
    QKRectAssign(&whole, 0, 0, page.width, page.height);
    _qk_image* image =
        QKImageGenerate(&whole, QK_CONVERT_BINARY, const_cast<unsigned char*>(page.bits.data()),
                        static_cast<unsigned short>(page.stride), 0, 300, 300);
    for (auto _ : state) {
        _qk_cc_line* list = QKCCLineGet(image);
        benchmark::DoNotOptimize(list);
        QKCCLineFree(list);
    }
    QKImageFree(image);
}

// Adds up each step's time by name over all iterations, then divides by their number: 12 ms in
// total over 4 runs is reported as 3. The counters thus show means, not the last run.
void Analysis(benchmark::State& state, const PbmPage& page) {
    const qkpage::Raster bitmap = RasterFromPbm(page);
    std::map<std::string, double> steps;
    long runs = 0;
    for (auto _ : state) {
        // A new analysis for each iteration, so that its timings hold that iteration alone and
        // nothing is added twice.
        qkpage::PageAnalysis analysis;
        qkpage::AnalysePage(bitmap, analysis, nullptr);
        for (const auto& step : analysis.timings)
            steps[step.first] += step.second;
        ++runs;
    }
    for (const auto& step : steps)
        state.counters[step.first + "_ms"] = step.second / runs;
}

// The analysis is done once, before the loop; the loop builds the JSON tree and turns it into
// text.
void Report(benchmark::State& state, const PbmPage& page) {
    std::vector<qkpage::PageReport> pages(1);
    qkpage::AnalysePage(RasterFromPbm(page), pages[0].analysis, nullptr);
    qkpage::ReportOptions options;
    // Puts every component's box into the JSON, so the time grows with the number of components on
    // the page.
    options.component_boxes = true;
    for (auto _ : state) {
        const std::string text = qkpage::JsonText(qkpage::FileJson("page", pages, options));
        benchmark::DoNotOptimize(text.data());
    }
}

// Writing to /dev/null keeps the disk out of the measurement while the picture is still made in
// full on each iteration.
void Overlay(benchmark::State& state, const PbmPage& page) {
    const qkpage::Raster bitmap = RasterFromPbm(page);
    qkpage::PageAnalysis analysis;
    qkpage::AnalysePage(bitmap, analysis, nullptr);
    for (auto _ : state)
        qkpage::WriteOverlay("/dev/null", bitmap, analysis, 1, nullptr);
}

// A page that cannot be loaded registers nothing and is no error.
void RegisterPage(const std::string& file) {
    PbmPage page;
    if (!LoadCorpusPage(file, page)) return;
    // Both lambdas hold the page by value, since the benchmarks run after this function has
    // returned and its local page is gone.
    const auto with_page = [page](void (*run)(benchmark::State&, const PbmPage&)) {
        return [page, run](benchmark::State& state) { run(state, page); };
    };
    benchmark::RegisterBenchmark(("decode_pbm/" + file).c_str(), Decode,
                                 NetpbmBytes(page, Netpbm::kRawBitmap))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("decode_png/" + file).c_str(), Decode,
                                 PngBytes(page, PngKind::kBitmap))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("decode_tiff_g4/" + file).c_str(), Decode,
                                 TiffBytes({page}, TiffKind::kBitmapG4))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("extraction/" + file).c_str(), with_page(Extraction))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("analysis/" + file).c_str(), with_page(Analysis))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("json/" + file).c_str(), with_page(Report))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("overlay/" + file).c_str(), with_page(Overlay))
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    // Registration comes before the run below, which picks from the benchmarks known by then.
    for (const std::string& file : Corpus300DpiPages())
        RegisterPage(file);
    benchmark::Initialize(&argc, argv);
    // An argument the benchmark library does not know ends the program before anything is timed.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
