#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <random>

const std::vector<BenchPage>& BenchPages() {
    static const std::vector<BenchPage> pages = [] {
        std::vector<BenchPage> list{{"generated", SyntheticTextPage()}};
        for (const std::string& file : Corpus300DpiPages()) {
            if (_qk_image* image = CorpusImage(file)) list.push_back({file, image});
        }
        return list;
    }();
    return pages;
}

void ReleaseBenchPages() {
    for (const BenchPage& page : BenchPages())
        QKImageFree(page.image);
}

_qk_image* SyntheticTextPage(unsigned int seed) {
    const int width = 2480, height = 3508;
    _qk_image* image = QKImageGenerateEmpty(width, height, QK_PIXEL_BINARY, 300, 300);
    if (!image) return nullptr;
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> glyph_width(12, 30), glyph_height(18, 34), gap(3, 8);
    std::uniform_int_distribution<int> word_length(2, 9), stroke(2, 4);
    for (int baseline = 250; baseline + 40 < height - 250; baseline += 50) {
        int x = 200;
        while (x < width - 250) {
            int letters = word_length(random);
            for (int k = 0; k < letters && x < width - 250; ++k) {
                int gw = glyph_width(random), gh = glyph_height(random), s = stroke(random);
                int top = baseline - gh;
                // A glyph-like outline: two stems and a bar, so it has holes and strokes.
                for (int y = top; y < baseline; ++y)
                    for (int dx = 0; dx < gw; ++dx) {
                        bool stem = dx < s || dx >= gw - s;
                        bool bar = y < top + s || (y >= top + gh / 2 && y < top + gh / 2 + s);
                        if (stem || bar) QKImagePixelSet(image, x + dx, y, 1);
                    }
                x += gw + gap(random);
            }
            x += 25;
        }
    }
    return image;
}

int RunRegisteredBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

int RunPageBenchmarks(int argc, char** argv, void (*register_all)()) {
    register_all();
    const int status = RunRegisteredBenchmarks(argc, argv);
    ReleaseBenchPages();
    return status;
}
