// The qkpage program itself: JSON and pictures of generated pages in each format,
// checked against the library's results; usage and file errors; batches.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "analysis.h"
#include "corpus.h"
#include "page_files.h"
#include "page_testing.h"
#include "read_image.h"
#include "report.h"
#include "temp_dir.h"
#include "tool_test_support.h"

namespace {

using nlohmann::json;

json ParseJson(const std::string& text) {
    json parsed = json::parse(text, nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << text.substr(0, 200);
    return parsed;
}

// Every component box and pixel count of a page object against the library's.
void ExpectLibraryComponents(const json& page, const PbmPage& bitmap) {
    const std::vector<qkpage::Component> library = LibraryComponents(bitmap);
    ASSERT_EQ(page["components"]["count"], library.size());
    const json& boxes = page["components"]["boxes"];
    ASSERT_EQ(boxes.size(), library.size());
    long pixels = 0;
    for (std::size_t i = 0; i < library.size(); ++i) {
        const qkpage::Box& box = library[i].box;
        EXPECT_EQ(boxes[i]["box"], json::array({box.left, box.top, box.right, box.bottom}))
            << "component " << i;
        EXPECT_EQ(boxes[i]["pixels"], library[i].pixels) << "component " << i;
        pixels += library[i].pixels;
    }
    EXPECT_EQ(page["components"]["pixels"], pixels);
}

struct FileCase {
    const char* file;
    std::string (*bytes)(const PbmPage&);
    const char* binarisation;
    int resolution;
};

const FileCase kFiles[] = {
    {"page.pbm", [](const PbmPage& p) { return NetpbmBytes(p, Netpbm::kRawBitmap); }, "none", 0},
    {"page.pgm", [](const PbmPage& p) { return NetpbmBytes(p, Netpbm::kRawGrey); }, "otsu", 0},
    {"page.ppm", [](const PbmPage& p) { return NetpbmBytes(p, Netpbm::kPlainColour); }, "otsu", 0},
    {"page.png", [](const PbmPage& p) { return PngBytes(p, PngKind::kColour); }, "otsu", 300},
    {"bitonal.png", [](const PbmPage& p) { return PngBytes(p, PngKind::kBitmap); }, "none", 300},
    {"page.tif", [](const PbmPage& p) { return TiffBytes({p}, TiffKind::kBitmapG4); }, "none", 300},
    {"grey.tif", [](const PbmPage& p) { return TiffBytes({p}, TiffKind::kGreyLzw); }, "otsu", 300},
};

void PrintTo(const FileCase& file, std::ostream* out) {
    *out << file.file;
}

class ToolFormat : public testing::TestWithParam<FileCase> {};

TEST_P(ToolFormat, JsonHoldsTheLibrarysComponents) {
    const FileCase& file = GetParam();
    TempDir dir;
    const PbmPage page = TestPage();
    ASSERT_TRUE(WriteBytes(dir / file.file, file.bytes(page)));
    const ToolRun run = RunTool({"--json", dir / "out.json", "--components", dir / file.file});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    json out = ParseJson(ReadText(dir / "out.json"));
    EXPECT_EQ(out["schema_version"], 1);
    EXPECT_EQ(out["file"], dir / file.file);
    EXPECT_EQ(out["page"]["width"], page.width);
    EXPECT_EQ(out["page"]["height"], page.height);
    EXPECT_EQ(out["page"]["x_resolution"], file.resolution);
    EXPECT_EQ(out["page"]["y_resolution"], file.resolution);
    EXPECT_EQ(out["source"]["binarisation"], file.binarisation);
    EXPECT_EQ(out["components"]["connectivity"], 8);
    ExpectLibraryComponents(out, page);
    EXPECT_FALSE(out.contains("timings_ms"));
    // Every other field is the analysis of the page as the readers give it.
    std::vector<qkpage::Raster> decoded;
    ASSERT_TRUE(DecodeBitmaps(file.bytes(page), decoded));
    qkpage::PageReport report;
    ASSERT_TRUE(qkpage::AnalysePage(decoded[0], report.analysis, nullptr));
    json expected = json::parse(qkpage::PageJson(report, qkpage::ReportOptions()).dump());
    for (const char* field :
         {"page", "components", "stroke_width", "rule_lines", "holes", "lines", "row_peaks"}) {
        ASSERT_TRUE(out.contains(field)) << field;
        if (std::string(field) == "components") out[field].erase("boxes");
        EXPECT_EQ(out[field], expected[field]) << field;
    }
}

INSTANTIATE_TEST_SUITE_P(EachFormat, ToolFormat, testing::ValuesIn(kFiles), [](const auto& info) {
    std::string name = info.param.file;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
});

TEST(Tool, JsonToStandardOutputWithTimings) {
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir / "page.pbm", NetpbmBytes(TestPage(), Netpbm::kRawBitmap)));
    const ToolRun run = RunTool({"--json", "-", "--timings", dir / "page.pbm"});
    ASSERT_EQ(run.status, 0) << run.err;
    const json out = ParseJson(run.out);
    EXPECT_EQ(out["components"]["count"], 58);
    EXPECT_FALSE(out["components"].contains("boxes"));
    ASSERT_TRUE(out["timings_ms"].contains("extraction"));
    EXPECT_GE(out["timings_ms"]["total"].get<double>(),
              out["timings_ms"]["extraction"].get<double>());
}

TEST(Tool, AMultiPageFileGivesOneObjectAPage) {
    TempDir dir;
    std::vector<PbmPage> pages(3, TestPage());
    pages[1].bits.assign(pages[1].bits.size(), 0);  // a blank page in the middle
    ASSERT_TRUE(WriteBytes(dir / "scan.tif", TiffBytes(pages, TiffKind::kBitmapG4)));
    const ToolRun run =
        RunTool({"--json", "-", "--components", "--overlay", dir / "pic.png", dir / "scan.tif"});
    ASSERT_EQ(run.status, 0) << run.err;
    const json out = ParseJson(run.out);
    EXPECT_EQ(out["schema_version"], 1);
    EXPECT_EQ(out["page_count"], 3);
    ASSERT_EQ(out["pages"].size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(out["pages"][k]["index"], k + 1);
        ExpectLibraryComponents(out["pages"][k], pages[k]);
        std::vector<qkpage::Raster> picture;
        EXPECT_TRUE(
            DecodeBitmaps(ReadText(dir / ("pic-" + std::to_string(k + 1) + ".png")), picture));
    }
    EXPECT_EQ(out["pages"][1]["components"]["count"], 0);
    EXPECT_TRUE(out["pages"][1]["components"]["box"].is_null());
}

TEST(Tool, TheOverlayShowsThePageAndTheBoxesInColour) {
    TempDir dir;
    const PbmPage page = TestPage();
    ASSERT_TRUE(WriteBytes(dir / "page.png", PngBytes(page, PngKind::kGrey)));
    const ToolRun run = RunTool({"--overlay", dir / "boxes.png", dir / "page.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    const qkpage::Raster picture = DecodeFirstPage(ReadText(dir / "boxes.png"));
    ASSERT_EQ(picture.kind, qkpage::PixelKind::kColour);
    EXPECT_EQ(picture.width, page.width);
    EXPECT_EQ(picture.height, page.height);
    const auto rgb = [&](int x, int y) { return ColourAt(picture, x, y); };
    // A bar's pixels stay black and the frame one pixel outside its box is blue.
    EXPECT_EQ(rgb(24, 30), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(rgb(22, 30), (std::array<int, 3>{70, 130, 255}));
    EXPECT_EQ(rgb(5, 5), (std::array<int, 3>{255, 255, 255}));
}

TEST(Tool, AReducedOverlayKeepsTheTextAndTheBoxes) {
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir / "page.pbm", NetpbmBytes(TestPage(), Netpbm::kRawBitmap)));
    const ToolRun run =
        RunTool({"--overlay", dir / "small.png", "--overlay-scale", "4", dir / "page.pbm"});
    ASSERT_EQ(run.status, 0) << run.err;
    const qkpage::Raster picture = DecodeFirstPage(ReadText(dir / "small.png"));
    ASSERT_EQ(picture.kind, qkpage::PixelKind::kColour);
    EXPECT_EQ(picture.width, (317 + 3) / 4);
    EXPECT_EQ(picture.height, 200 / 4);
    // A cell keeps the page's black over a box frame, and a frame over white: the speck
    // at (12, 5) lies in cell (3, 1), the left side of its frame (column 11) in (2, 1).
    const auto rgb = [&](int x, int y) { return ColourAt(picture, x, y); };
    EXPECT_EQ(rgb(3, 1), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(rgb(2, 1), (std::array<int, 3>{70, 130, 255}));
}

TEST(Tool, WithoutOutputsItPrintsASummaryOfEachFile) {
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir / "a.pbm", NetpbmBytes(TestPage(), Netpbm::kRawBitmap)));
    ASSERT_TRUE(WriteBytes(dir / "b.png", PngBytes(TestPage(), PngKind::kBitmap)));
    const ToolRun run = RunTool({dir / "a.pbm", dir / "b.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find(dir / "a.pbm: 317 x 200, 58 components"), 0u) << run.out;
    EXPECT_NE(run.out.find("\n" + dir / "b.png: 317 x 200, 58 components"), std::string::npos)
        << run.out;
}

TEST(Tool, AFixedThresholdReplacesOtsus) {
    TempDir dir;
    // Black is 30 and white 230: nothing is at or below 29, everything at or below 230.
    ASSERT_TRUE(WriteBytes(dir / "page.pgm", NetpbmBytes(TestPage(), Netpbm::kRawGrey)));
    for (const auto& [threshold, count] :
         {std::pair{"29", 0}, {"30", 58}, {"229", 58}, {"230", 1}}) {
        const ToolRun run = RunTool({"--json", "-", "--threshold", threshold, dir / "page.pgm"});
        ASSERT_EQ(run.status, 0) << run.err;
        const json out = ParseJson(run.out);
        EXPECT_EQ(out["source"]["binarisation"], "fixed");
        EXPECT_EQ(out["source"]["threshold"], std::stoi(threshold));
        EXPECT_EQ(out["components"]["count"], count) << "threshold " << threshold;
    }
}

TEST(ToolUsage, HelpDocumentsEveryOption) {
    const ToolRun run = RunTool({"--help"});
    EXPECT_EQ(run.status, 0);
    for (const char* option :
         {"--json", "--overlay", "--components", "--threshold", "--timings", "--out-dir", "--jobs",
          "--overlays", "--quiet", "--help", "--version"})
        EXPECT_NE(run.out.find(std::string("  ") + option), std::string::npos) << option;
    EXPECT_EQ(RunTool({"--version"}).status, 0);
}

TEST(ToolUsage, BadArgumentsExitWithTwo) {
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir / "a.pbm", NetpbmBytes(TestPage(), Netpbm::kRawBitmap)));
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"--frobnicate", dir / "a.pbm"},
        {"--threshold", "256", dir / "a.pbm"},
        {"--threshold", "dark", dir / "a.pbm"},
        {"--overlay-scale", "0", "--overlay", dir / "o.png", dir / "a.pbm"},
        {"--jobs", "0", "--out-dir", dir / "out", dir / "a.pbm"},
        {"--jobs", "4", dir / "a.pbm"},
        {"--json"},
        {"--json", "-", dir / "a.pbm", dir / "a.pbm"},
        {"--out-dir", dir / "out", "--json", "-", dir / "a.pbm"},
    };
    for (const auto& arguments : bad) {
        const ToolRun run = RunTool(arguments);
        EXPECT_EQ(run.status, 2) << testing::PrintToString(arguments);
        EXPECT_EQ(run.err.find("qkpage: "), 0u) << run.err;
    }
}

TEST(ToolErrors, ABadFileGetsOneLineNamingIt) {
    TempDir dir;
    const std::string cut = NetpbmBytes(TestPage(), Netpbm::kRawBitmap);
    const std::vector<std::pair<std::string, std::string>> files = {
        {"notes.txt", "not an image"},
        {"cut.pbm", cut.substr(0, cut.size() / 2)},
        {"missing.png", ""},
    };
    for (const auto& [name, bytes] : files) {
        if (name != "missing.png") {
            ASSERT_TRUE(WriteBytes(dir / name, bytes));
        }
        const ToolRun run = RunTool({"--json", dir / "out.json", dir / name});
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_EQ(run.err.find("qkpage: " + dir / name + ": "), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "out.json"));
    }
}

// The closing line of a batch, with its numbers.
void ExpectClosingLine(const std::string& out, int files, int pages) {
    int seen_files = -1, seen_pages = -1, threads = -1;
    double seconds = -1, rate = -1;
    ASSERT_EQ(
        std::sscanf(out.c_str(), "qkpage: %d files, %d pages in %lf s: %lf pages/s with %d threads",
                    &seen_files, &seen_pages, &seconds, &rate, &threads),
        5)
        << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_EQ(seen_files, files);
    EXPECT_EQ(seen_pages, pages);
    EXPECT_GE(seconds, 0);
    EXPECT_GE(threads, 1);
}

TEST(ToolBatch, OneJsonAFileAndTheOthersGoOnPastABadOne) {
    TempDir dir;
    const PbmPage page = TestPage();
    std::filesystem::create_directory(dir / "in");
    ASSERT_TRUE(WriteBytes(dir / "in/first.pbm", NetpbmBytes(page, Netpbm::kRawBitmap)));
    ASSERT_TRUE(WriteBytes(dir / "in/scan.TIF", TiffBytes({page, page}, TiffKind::kBitmapG4)));
    ASSERT_TRUE(WriteBytes(dir / "in/broken.png", PngBytes(page, PngKind::kGrey).substr(0, 100)));
    ASSERT_TRUE(WriteBytes(dir / "in/readme.txt", "not a page, and not taken"));
    ASSERT_TRUE(WriteBytes(dir / "extra.ppm", NetpbmBytes(page, Netpbm::kRawColour)));
    const ToolRun run = RunTool(
        {"--out-dir", dir / "out", "--jobs", "3", "--overlays", dir / "in", dir / "extra.ppm"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "qkpage: " + dir / "in/broken.png" + ": truncated\n");
    ExpectClosingLine(run.out, 4, 4);
    for (const char* name : {"first", "scan", "extra"}) {
        const json out = ParseJson(ReadText(dir / "out/" + name + ".json"));
        EXPECT_EQ(out["schema_version"], 1) << name;
        EXPECT_TRUE(std::filesystem::exists(dir / "out/" + name + ".png") ||
                    std::filesystem::exists(dir / "out/" + name + "-1.png"))
            << name;
    }
    EXPECT_EQ(ParseJson(ReadText(dir / "out/scan.json"))["page_count"], 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "out/broken.json"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out/readme.json"));
}

TEST(ToolBatch, FilesOfTheSameNameKeepTheirExtensions) {
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir / "page.pbm", NetpbmBytes(TestPage(), Netpbm::kRawBitmap)));
    ASSERT_TRUE(WriteBytes(dir / "page.png", PngBytes(TestPage(), PngKind::kBitmap)));
    ASSERT_TRUE(WriteBytes(dir / "other.png", PngBytes(TestPage(), PngKind::kBitmap)));
    const ToolRun run = RunTool({"--out-dir", dir / "out", "--quiet", dir.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectClosingLine(run.out, 3, 3);
    for (const char* name : {"page.pbm.json", "page.png.json", "other.json"})
        EXPECT_TRUE(std::filesystem::exists(dir / "out/" + name)) << name;
}

TEST(ToolBatch, AMissingInputIsReportedAndTheRestAnalysed) {
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir / "page.pbm", NetpbmBytes(TestPage(), Netpbm::kRawBitmap)));
    const ToolRun run = RunTool({"--out-dir", dir / "out", dir / "nowhere", dir / "page.pbm"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "qkpage: " + dir / "nowhere" + ": no such file or directory\n");
    ExpectClosingLine(run.out, 1, 1);
    EXPECT_TRUE(std::filesystem::exists(dir / "out/page.json"));
}

TEST(ToolBatch, AProgressBarOnlyOnATerminal) {
    if (std::system("script --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "script (util-linux) is not installed";
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir / "page.pbm", NetpbmBytes(TestPage(), Netpbm::kRawBitmap)));
    // script gives the program a terminal and copies what it writes there to a file.
    const std::string command = "script -qec \"'" + ToolPath() + "' --out-dir '" + dir / "out" +
                                "' '" + dir / "page.pbm" + "'\" '" + dir / "typescript" +
                                "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string screen = ReadText(dir / "typescript");
    EXPECT_NE(screen.find("] 1/1 files, 1 pages"), std::string::npos) << screen;
    EXPECT_EQ(RunTool({"--out-dir", dir / "out", dir / "page.pbm"}).err, "");
}

TEST(ToolBatch, CorpusPagesOnEveryCoreMatchTheIndependentCounts) {
    QK_SKIP_WITHOUT_CORPUS();
    TempDir dir;
    const ToolRun run = RunTool({"--out-dir", dir / "out", CorpusDir()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<CorpusPage> pages = CorpusPages();
    ExpectClosingLine(run.out, static_cast<int>(pages.size()), static_cast<int>(pages.size()));
    for (const CorpusPage& page : pages) {
        const std::string stem = std::filesystem::path(page.file).stem().string();
        const json out = ParseJson(ReadText(dir / "out/" + stem + ".json"));
        EXPECT_EQ(out["page"]["width"], page.width) << page.file;
        EXPECT_EQ(out["page"]["height"], page.height) << page.file;
        EXPECT_EQ(out["components"]["count"], page.cc8) << page.file;
        EXPECT_EQ(out["components"]["pixels"], page.black_pixels) << page.file;
    }
}

}  // namespace
