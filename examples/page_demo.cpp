// The analysis of a page: what the page layer (page/) finds on a page with the library,
// printed and drawn.
//
//   qk_page_demo [page.pbm] [-o picture] [-s factor]
//
// Reads a PBM page (plain or raw), or without an argument makes a page of its own
// (a title, two columns and a block of text-like lines of glyph shapes, rule lines and
// some noise). It hands the page to qkpage::AnalyseDocument and prints what comes back:
// the components, the stroke width, the skew and reading direction, the rule lines, the
// holes of the largest components, the text lines with their characters, the blocks in
// reading order and the peaks of the row profile. It writes a picture of the page with
// the component boxes (blue), the text lines (green), the blocks (purple), the rule
// lines (red) and the holes (orange) drawn over it (qkpage::PaintAnalysis, as the
// tool's pictures): "page_demo.png" (PNG when built with
// the page file layer, pageio/, else "page_demo.ppm") in the current directory, or the
// path given with -o; -s makes the picture that many times smaller.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "canvas.h"
#include "document.h"
#include "pbm.h"
#include "page_picture.h"
#include "qktoolbox.h"
#include "synthetic_page.h"

#ifdef QK_DEMO_HAVE_PNG
#include "write_png.h"
#endif

namespace {

using qkpage::Box;
using qkpage::PageAnalysis;

// ---------------------------------------------------------------------------
// The summary: one section a part of the analysis, so that what the analysis gains
// later is one more function in kSections.

// Items printed of a long list, the last one included (all are drawn).
constexpr std::size_t kShown = 5;

void PrintBox(const char* prefix, const Box& box) {
    std::printf("%s(%d, %d) to (%d, %d)", prefix, box.left, box.top, box.right, box.bottom);
}

// Prints the first items of `items` and the last, one line each, with "..." for the rest.
template <typename Item, typename Print>
void PrintSome(const std::vector<Item>& items, Print print) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i < kShown || i + 1 == items.size()) {
            std::printf("  %2zu. ", i + 1);
            print(items[i]);
            std::printf("\n");
        } else if (i == kShown) {
            std::printf("  ...\n");
        }
    }
}

void PrintComponents(const PageAnalysis& page) {
    std::printf("components: %zu (set pixels, 8-connected), %ld pixels set, ",
                page.components.size(), page.pixels);
    PrintBox("in ", page.components_box);
    std::printf("\n  height max %d mean %d, width max %d mean %d\n", page.max_height,
                page.mean_height, page.max_width, page.mean_width);
    std::printf("in reading order:\n");
    PrintSome(page.components, [](const qkpage::Component& component) {
        PrintBox("", component.box);
        std::printf(", %ld pixels", component.pixels);
    });
}

void PrintStrokeWidth(const PageAnalysis& page) {
    std::printf("stroke width: %d pixels\n", page.stroke_width);
}

void PrintSkew(const PageAnalysis& page) {
    std::printf(
        "skew: %.1f degrees (lines turned clockwise); reading %s\n", page.skew_degrees,
        page.direction == qkpage::Direction::kRightToLeft ? "right to left" : "left to right");
}

void PrintRules(const PageAnalysis& page) {
    for (const auto& [name, rules] : {std::pair{"horizontal", &page.horizontal_rules},
                                      std::pair{"vertical", &page.vertical_rules}}) {
        std::printf("%s rule lines: %zu\n", name, rules->size());
        PrintSome(*rules, [](const Box& rule) { PrintBox("", rule); });
    }
}

void PrintHoles(const PageAnalysis& page) {
    std::vector<qkpage::ComponentHoles> holed;
    for (const qkpage::ComponentHoles& entry : page.holes)
        if (!entry.holes.empty()) holed.push_back(entry);
    std::printf("holes: in %zu of the %zu largest components\n", holed.size(), page.holes.size());
    PrintSome(holed, [](const qkpage::ComponentHoles& entry) {
        PrintBox("", entry.component.box);
        std::printf(": %zu, the largest ", entry.holes.size());
        PrintBox("", entry.holes.front().box);
        std::printf(", %ld pixels", entry.holes.front().pixels);
    });
}

void PrintLines(const PageAnalysis& page) {
    std::printf("text lines: %zu\n", page.lines.size());
    PrintSome(page.lines, [](const qkpage::TextLine& line) {
        PrintBox("", line.box);
        std::printf(", %zu characters", line.characters.size());
    });
}

void PrintBlocks(const PageAnalysis& page) {
    std::printf("blocks in reading order: %zu\n", page.blocks.size());
    PrintSome(page.blocks, [](const qkpage::TextBlock& block) {
        PrintBox("", block.box);
        std::printf(", %zu lines", block.lines.size());
    });
}

void PrintRowPeaks(const PageAnalysis& page) {
    std::printf("peaks of the row profile: %zu\n", page.row_peaks.size());
    PrintSome(page.row_peaks, [](const qkpage::RowPeak& peak) {
        std::printf("rows %d to %d: %d pixels", peak.first, peak.last - 1, peak.value);
    });
}

void PrintTimes(const PageAnalysis& page) {
    std::printf("milliseconds:");
    for (const auto& [step, ms] : page.timings)
        std::printf(" %s %.1f", step.c_str(), ms);
    std::printf("\n");
}

void (*const kSections[])(const PageAnalysis&) = {
    PrintComponents, PrintStrokeWidth, PrintSkew,     PrintRules, PrintHoles,
    PrintLines,      PrintBlocks,      PrintRowPeaks, PrintTimes,
};

// ---------------------------------------------------------------------------
// The picture: the page in black on white with what was found drawn over it.

#ifdef QK_DEMO_HAVE_PNG
const char kPictureName[] = "page_demo.png";
#else
const char kPictureName[] = "page_demo.ppm";
#endif

// PNG unless the path ends in ".ppm" or PNG was not built in.
bool WritePicture(const std::string& path, const PaletteCanvas& canvas) {
    const bool ppm = path.size() >= 4 && path.compare(path.size() - 4, 4, ".ppm") == 0;
#ifdef QK_DEMO_HAVE_PNG
    if (!ppm)
        return qkpage::WritePalettePng(path, canvas, qkpage::kPicturePalette,
                                       qkpage::kPictureColours, nullptr);
#else
    (void)ppm;
#endif
    return WritePalettePpm(path, canvas, qkpage::kPicturePalette, qkpage::kPictureColours);
}

// ---------------------------------------------------------------------------

int Usage() {
    std::fprintf(stderr,
                 "usage: qk_page_demo [page.pbm] [-o picture.png|picture.ppm] [-s factor]\n");
    return 2;
}

// The bitmap page the analysis takes, from a PBM page (rows are already packed MSB
// first, 1 = black).
qkpage::Raster BitmapOf(PbmPage&& page) {
    qkpage::Raster raster;
    raster.kind = qkpage::PixelKind::kBitmap;
    raster.width = page.width;
    raster.height = page.height;
    raster.stride = static_cast<std::size_t>(page.stride);
    raster.pixels = std::move(page.bits);
    raster.x_resolution = raster.y_resolution = 300;
    raster.format = "pbm";
    raster.bits_per_sample = 1;
    return raster;
}

}  // namespace

int main(int argc, char** argv) {
    std::string input, output = kPictureName;
    int factor = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0) {
            if (++i == argc) return Usage();
            output = argv[i];
        } else if (std::strcmp(argv[i], "-s") == 0) {
            if (++i == argc) return Usage();
            factor = std::atoi(argv[i]);
            if (factor < 1 || factor > 64) return Usage();
        } else if (argv[i][0] == '-' || !input.empty()) {
            return Usage();
        } else {
            input = argv[i];
        }
    }

    PbmPage pbm;
    if (input.empty()) {
        pbm = SyntheticPage();
    } else {
        std::string error;
        if (!ReadPbm(input, pbm, &error)) {
            std::fprintf(stderr, "qk_page_demo: %s: %s\n", input.c_str(), error.c_str());
            return 1;
        }
        if (pbm.width > qkpage::kMaxSide || pbm.height > qkpage::kMaxSide) {
            std::fprintf(stderr, "qk_page_demo: %s: wider or taller than %d pixels\n",
                         input.c_str(), qkpage::kMaxSide);
            return 1;
        }
    }

    QKToolBoxInit();
    qkpage::Raster page = BitmapOf(std::move(pbm));
    qkpage::PageReport report;
    std::string error;
    if (!qkpage::AnalyseDocument(page, qkpage::PageOptions(), report, &error)) {
        std::fprintf(stderr, "qk_page_demo: %s\n", error.c_str());
        QKToolBoxTerm();
        return 1;
    }
    const PageAnalysis& analysis = report.analysis;
    std::printf("page: %d x %d pixels%s\n", analysis.width, analysis.height,
                input.empty() ? " (generated)" : "");
    for (const auto section : kSections)
        section(analysis);

    const PaletteCanvas canvas = qkpage::PaintAnalysis(page, analysis, factor);
    int status = 0;
    if (WritePicture(output, canvas)) {
        std::printf(
            "picture: %s (component boxes blue, text lines green, blocks purple, rule lines "
            "red, holes orange)\n",
            output.c_str());
    } else {
        std::fprintf(stderr, "qk_page_demo: cannot write %s\n", output.c_str());
        status = 1;
    }
    QKToolBoxTerm();
    return status;
}
