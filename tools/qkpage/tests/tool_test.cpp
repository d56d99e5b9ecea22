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

// Every component box and pixel count of a page object against the library's.
void ExpectLibraryComponents(const json& page, const PbmPage& bitmap) {
    // Components are compared index by index, so the tool must list them in the library's own
    // order. The two size checks come first because the loop indexes both lists; a failed ASSERT
    // leaves only this helper, and the calling test goes on.
    const std::vector<qkpage::Component> library = LibraryComponents(bitmap);
    ASSERT_EQ(page["components"]["count"], library.size());
    const json& boxes = page["components"]["boxes"];
    ASSERT_EQ(boxes.size(), library.size());
    long pixels = 0;
    for (std::size_t i = 0; i < library.size(); ++i) {
        const qkpage::Box& box = library[i].box;
        // Right and bottom are exclusive: a single pixel at (12, 5) has the box [12, 5, 13, 6].
        EXPECT_EQ(boxes[i]["box"], json::array({box.left, box.top, box.right, box.bottom}))
            << "component " << i;
        EXPECT_EQ(boxes[i]["pixels"], library[i].pixels) << "component " << i;
        pixels += library[i].pixels;
    }
    // The page's own total has to equal the sum over its components, here added up from the
    // library's counts.
    EXPECT_EQ(page["components"]["pixels"], pixels);
}

// One input format with what the tool should report for it. `bytes` is a plain function pointer,
// so the lambdas in the table must not capture anything.
struct FileCase {
    const char* file;
    std::string (*bytes)(const PbmPage&);
    const char* binarisation;
    int resolution;
};

// Bitonal files expect "none" because their pixels are used as they are, while grey and colour go
// through Otsu's threshold. The Netpbm rows expect resolution 0, the PNG and TIFF rows the 300 dpi
// they are written with. File names must stay unique, also after the dot becomes an underscore,
// since they name the tests.
const FileCase kFiles[] = {
    {"page.pbm", [](const PbmPage& p) { return NetpbmBytes(p, Netpbm::kRawBitmap); }, "none", 0},
    {"page.pgm", [](const PbmPage& p) { return NetpbmBytes(p, Netpbm::kRawGrey); }, "otsu", 0},
    {"page.ppm", [](const PbmPage& p) { return NetpbmBytes(p, Netpbm::kPlainColour); }, "otsu", 0},
    {"page.png", [](const PbmPage& p) { return PngBytes(p, PngKind::kColour); }, "otsu", 300},
    {"bitonal.png", [](const PbmPage& p) { return PngBytes(p, PngKind::kBitmap); }, "none", 300},
    {"page.tif", [](const PbmPage& p) { return TiffBytes({p}, TiffKind::kBitmapG4); }, "none", 300},
    {"grey.tif", [](const PbmPage& p) { return TiffBytes({p}, TiffKind::kGreyLzw); }, "otsu", 300},
    // Tiles of a bitonal page are read as the bitmap they hold, not as colour.
    {"tiled.tif", [](const PbmPage& p) { return TiffBytes({p}, TiffKind::kBitmapTiled); }, "none",
     300},
};

// GoogleTest finds this by argument-dependent lookup and prints the file name for a failing case
// instead of the raw bytes of the struct.
void PrintTo(const FileCase& file, std::ostream* out) {
    *out << file.file;
}

class ToolFormat : public testing::TestWithParam<FileCase> {};

// Checks the JSON in two ways: against the bitmap the file was made from, then against an analysis
// run in this process on the same file bytes.
TEST_P(ToolFormat, JsonHoldsTheLibrarysComponents) {
    const FileCase& file = GetParam();
    TempDir dir;
    const PbmPage page = TestPage();
    ASSERT_TRUE(WriteBytes(dir / file.file, file.bytes(page)));
    const ToolRun run = RunTool({"--json", dir / "out.json", "--components", dir / file.file});
    ASSERT_EQ(run.status, 0) << run.err;
    // With the JSON going to a file, standard output has to stay empty.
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
    // The expectation is the original bitmap, so for grey and colour files this passes only if
    // thresholding gives back exactly the components of the page that was drawn.
    ExpectLibraryComponents(out, page);
    EXPECT_FALSE(out.contains("timings_ms"));
    // Every other field is the analysis of the page as the readers give it.
    std::vector<qkpage::Raster> decoded;
    ASSERT_TRUE(DecodeBitmaps(file.bytes(page), decoded));
    qkpage::PageReport report;
    ASSERT_TRUE(qkpage::AnalysePage(decoded[0], report.analysis, nullptr));
    // Dumping and parsing again puts the expected value through text, as the tool's output was, so
    // both sides compare as the same JSON type with the same number forms.
    json expected = json::parse(qkpage::PageJson(report, qkpage::ReportOptions()).dump());
    for (const char* field :
         {"page", "components", "stroke_width", "rule_lines", "holes", "lines", "row_peaks"}) {
        ASSERT_TRUE(out.contains(field)) << field;
        // The run asked for boxes but the default ReportOptions are expected to leave them out.
        // They were checked above, so they are dropped here; this is why `out` is not const and
        // why the erase must follow ExpectLibraryComponents.
        if (std::string(field) == "components") out[field].erase("boxes");
        EXPECT_EQ(out[field], expected[field]) << field;
    }
}

// Test names may hold only letters, digits and underscores, so "page.tif" becomes "page_tif".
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
    // 58 is the component count of TestPage, which other tests here repeat; a change to that
    // page's shapes means changing them all.
    EXPECT_EQ(out["components"]["count"], 58);
    EXPECT_FALSE(out["components"].contains("boxes"));
    ASSERT_TRUE(out["timings_ms"].contains("extraction"));
    // Durations differ from run to run, so only their relation is checked: the total cannot be
    // less than one of its parts.
    EXPECT_GE(out["timings_ms"]["total"].get<double>(),
              out["timings_ms"]["extraction"].get<double>());
}

TEST(Tool, AMultiPageFileGivesOneObjectAPage) {
    TempDir dir;
    std::vector<PbmPage> pages(3, TestPage());
    // Only the bits are cleared; size and stride stay, so the page is still valid but has no ink.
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
        // Pages count from 1 in the JSON and in the picture names, while `k` counts from 0:
        // pages[0] has index 1 and goes to pic-1.png.
        EXPECT_EQ(out["pages"][k]["index"], k + 1);
        ExpectLibraryComponents(out["pages"][k], pages[k]);
        std::vector<qkpage::Raster> picture;
        EXPECT_TRUE(
            DecodeBitmaps(ReadText(dir / ("pic-" + std::to_string(k + 1) + ".png")), picture));
    }
    EXPECT_EQ(out["pages"][1]["components"]["count"], 0);
    // Without components there is nothing to enclose, so the page's overall box is null rather
    // than a box of zeros.
    EXPECT_TRUE(out["pages"][1]["components"]["box"].is_null());
}

TEST(Tool, TheOverlayShowsThePageAndTheBoxesInColour) {
    TempDir dir;
    const PbmPage page = TestPage();
    ASSERT_TRUE(WriteBytes(dir / "page.png", PngBytes(page, PngKind::kGrey)));
    const ToolRun run = RunTool({"--overlay", dir / "boxes.png", dir / "page.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    const qkpage::Raster picture = DecodeFirstPage(ReadText(dir / "boxes.png"));
    // The input is grey, but the overlay must be colour to carry the blue frames.
    ASSERT_EQ(picture.kind, qkpage::PixelKind::kColour);
    EXPECT_EQ(picture.width, page.width);
    EXPECT_EQ(picture.height, page.height);
    const auto rgb = [&](int x, int y) { return ColourAt(picture, x, y); };
    // A bar's pixels stay black and the frame one pixel outside its box is blue.
    EXPECT_EQ(rgb(24, 30), (std::array<int, 3>{0, 0, 0}));
    // The frame lies outside the box so that it covers none of the component's ink: with the frame
    // in column 22, the bar's box starts at column 23.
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
    // The width rounds up so that a partial cell is kept: 317 / 4 leaves one column over, giving
    // 80 cells, the last holding column 316 alone. The height divides evenly into 50.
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
    // A find result of 0 means the output begins with this line. The second file's line is looked
    // for after a newline, so it has to start a line of its own.
    EXPECT_EQ(run.out.find(dir / "a.pbm: 317 x 200, 58 components"), 0u) << run.out;
    EXPECT_NE(run.out.find("\n" + dir / "b.png: 317 x 200, 58 components"), std::string::npos)
        << run.out;
}

TEST(Tool, AFixedThresholdReplacesOtsus) {
    TempDir dir;
    // Black is 30 and white 230: nothing is at or below 29, everything at or below 230.
    ASSERT_TRUE(WriteBytes(dir / "page.pgm", NetpbmBytes(TestPage(), Netpbm::kRawGrey)));
    // The threshold is inclusive, which the four values pin from both sides: 29 leaves no ink, 30
    // and 229 separate the two greys, and 230 turns the whole page black, which makes one
    // component.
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
    // The two spaces in front match the indented option list, so an option named only inside a
    // sentence after a single space does not count.
    for (const char* option :
         {"--json", "--overlay", "--overlay-scale", "--components", "--threshold", "--timings",
          "--max-megapixels", "--out-dir", "--recursive", "--skip-existing", "--jobs", "--overlays",
          "--quiet", "--help", "--version"})
        EXPECT_NE(run.out.find(std::string("  ") + option), std::string::npos) << option;
    EXPECT_EQ(RunTool({"--version"}).status, 0);
}

TEST(ToolUsage, BadArgumentsExitWithTwo) {
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir / "a.pbm", NetpbmBytes(TestPage(), Netpbm::kRawBitmap)));
    // Status 2 is for usage errors, as opposed to 1 for files that fail. Among the cases, --jobs,
    // --recursive and --skip-existing are refused without --out-dir, one JSON output does not take
    // two inputs, and 4296 is just past the 4295 megapixels that the huge-page test passes
    // successfully as a limit.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"--frobnicate", dir / "a.pbm"},
        {"--threshold", "256", dir / "a.pbm"},
        {"--threshold", "dark", dir / "a.pbm"},
        {"--overlay-scale", "0", "--overlay", dir / "o.png", dir / "a.pbm"},
        {"--jobs", "0", "--out-dir", dir / "out", dir / "a.pbm"},
        {"--jobs", "4", dir / "a.pbm"},
        {"--recursive", dir / "a.pbm"},
        {"--skip-existing", dir / "a.pbm"},
        {"--max-megapixels", "0", dir / "a.pbm"},
        {"--max-megapixels", "4296", dir / "a.pbm"},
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
    // "missing.png" is never written, so its empty contents are not used; it stands for a file
    // that cannot be opened.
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
        // A failed run must not leave an output file behind. The path is shared by all three
        // cases, so a file left by one would also fail the next.
        EXPECT_FALSE(std::filesystem::exists(dir / "out.json"));
    }
}

TEST(ToolErrors, ErrorsOfTheSystemEndWithItsReason) {
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir / "page.pbm", NetpbmBytes(TestPage(), Netpbm::kRawBitmap)));
    const ToolRun missing = RunTool({"--json", "-", dir / "missing.png"});
    EXPECT_EQ(missing.err,
              "qkpage: " + dir / "missing.png" + ": cannot read: No such file or directory\n");
    for (const char* option : {"--json", "--overlay"}) {
        // The folder "none" does not exist, so opening the output fails although the page itself
        // reads well.
        const ToolRun run = RunTool({option, dir / "none/out", dir / "page.pbm"});
        EXPECT_EQ(run.status, 1) << option;
        EXPECT_EQ(run.err.find("qkpage: "), 0u) << run.err;
        EXPECT_NE(run.err.find("cannot write " + dir / "none/out: No such file or directory\n"),
                  std::string::npos)
            << run.err;
    }
}

TEST(Tool, APagePipedOnStandardInputIsReadFromItsBytes) {
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir / "page.png", PngBytes(TestPage(), PngKind::kBitmap)));
    // The first "-" is the value of --json and means standard output; the second is the input and
    // means standard input, which RunTool redirects from the file.
    const ToolRun run = RunTool({"--json", "-", "-"}, dir / "page.png");
    ASSERT_EQ(run.status, 0) << run.err;
    const json out = ParseJson(run.out);
    EXPECT_EQ(out["file"], "-");
    // There is no file name to go by here, so the format must come from the bytes.
    EXPECT_EQ(out["source"]["format"], "png");
    EXPECT_EQ(out["components"]["count"], 58);
    // In a batch it is the result called stdin, with the same JSON.
    const ToolRun batch = RunTool({"--out-dir", dir / "out", "-"}, dir / "page.png");
    ASSERT_EQ(batch.status, 0) << batch.err;
    EXPECT_EQ(FilesBelow(dir / "out"), std::vector<std::string>{"stdin.json"});
    // The comparison is byte for byte, which works because neither run asks for timings.
    EXPECT_EQ(ReadText(dir / "out/stdin.json"), run.out);
}

TEST(Tool, ADamagedPageAmongGoodOnesKeepsTheGoodPagesResults) {
    TempDir dir;
    const std::vector<PbmPage> pages(3, TestPage());
    // The damaged page is given from 0, so 1 is the page that messages call page 2.
    ASSERT_TRUE(WriteBytes(dir / "scan.tif", TiffWithDamagedPage(pages, 1)));
    const ToolRun run = RunTool({"--json", dir / "scan.json", "--components", "--overlay",
                                 dir / "pic.png", dir / "scan.tif"});
    EXPECT_EQ(run.status, 1);
    const std::string prefix = "qkpage: " + dir / "scan.tif" + ": page 2: ";
    ASSERT_EQ(run.err.find(prefix), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // Cuts off the prefix and the final newline, leaving the bare reason, which the JSON must
    // repeat word for word.
    const std::string reason = run.err.substr(prefix.size(), run.err.size() - prefix.size() - 1);
    const json out = ParseJson(ReadText(dir / "scan.json"));
    EXPECT_EQ(out["page_count"], 3);
    ASSERT_EQ(out["pages"].size(), 3u);
    // The failed page keeps its place in the list, with an object of exactly these two fields, so
    // the pages after it keep their numbers.
    EXPECT_EQ(out["pages"][1], (json{{"page_number", 2}, {"error", reason}}));
    for (int k : {0, 2}) {
        EXPECT_EQ(out["pages"][k]["index"], k + 1);
        ExpectLibraryComponents(out["pages"][k], pages[k]);
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "pic-1.png"));
    // Pictures are numbered by page, not by success, so the damaged page leaves a gap.
    EXPECT_FALSE(std::filesystem::exists(dir / "pic-2.png"));
    EXPECT_TRUE(std::filesystem::exists(dir / "pic-3.png"));
    // A batch writes the same result and counts the file as failed.
    const ToolRun batch = RunTool({"--out-dir", dir / "out", "--components", dir / "scan.tif"});
    EXPECT_EQ(batch.status, 1);
    EXPECT_EQ(batch.err, run.err);
    EXPECT_NE(batch.out.find(", 1 failed\n"), std::string::npos) << batch.out;
    EXPECT_EQ(ReadText(dir / "out/scan.json"), ReadText(dir / "scan.json"));
}

// A small file whose header claims a huge page. `within_raised_limit` is the start of the expected
// message, or null where the raised limit is not tried.
struct HugeCase {
    const char* file;
    std::string (*bytes)();
    const char* within_raised_limit;  // the error once the limit allows the size
};

// The uncompressed 16-bit page would need 60000 x 60000 x 2 = 7.2 billion bytes against a strip of
// 16, so its length gives it away. The LZW and G4 entries are compressed and have no such expected
// message.
const HugeCase kHugeHeaders[] = {
    {"grey.png", [] { return PngClaimingSize(60000, 60000); },
     "truncated (60000 x 60000 pixels cannot be held in "},
    {"grey16.tif", [] { return TiffClaimingSize(60000, 60000, TiffKind::kGrey16); }, "truncated ("},
    {"lzw.tif", [] { return TiffClaimingSize(60000, 60000, TiffKind::kGreyLzw); }, nullptr},
    {"g4.tif", [] { return TiffClaimingSize(60000, 60000, TiffKind::kBitmapG4); }, nullptr},
};

TEST(ToolErrors, HeadersClaimingHugePagesAreRefusedFromTheHeader) {
    TempDir dir;
    for (const HugeCase& huge : kHugeHeaders) {
        SCOPED_TRACE(huge.file);
        const std::string bytes = huge.bytes();
        ASSERT_LT(bytes.size(), 400u);
        ASSERT_TRUE(WriteBytes(dir / huge.file, bytes));
        const ToolRun run = RunTool({"--json", "-", dir / huge.file});
        EXPECT_EQ(run.status, 1);
        // 60000 x 60000 is 3.6 billion pixels, hence 3600 megapixels in the message.
        EXPECT_EQ(run.err,
                  "qkpage: " + dir / huge.file +
                      ": too large (3600 megapixels; --max-megapixels raises the limit)\n");
        // A file too short for what its header claims is refused before the page's memory
        // is taken even when the limit allows the size, where the format can tell.
        if (!huge.within_raised_limit) continue;
        const ToolRun raised =
            RunTool({"--json", "-", "--max-megapixels", "4295", dir / huge.file});
        EXPECT_EQ(raised.status, 1);
        EXPECT_EQ(raised.err.find("qkpage: " + dir / huge.file + ": " + huge.within_raised_limit),
                  0u)
            << raised.err;
    }
    // A page within a lowered limit is read; one past it is refused.
    ASSERT_TRUE(WriteBytes(dir / "page.pbm", NetpbmBytes(TestPage(), Netpbm::kRawBitmap)));
    // 317 x 200 is 63,400 pixels, well under one megapixel.
    EXPECT_EQ(RunTool({"--json", "-", "--max-megapixels", "1", dir / "page.pbm"}).status, 0);
    PbmPage wide = TestPage();
    wide.width = 2000;
    wide.height = 600;
    wide.stride = (wide.width + 7) / 8;
    wide.bits.assign(wide.stride * wide.height, 0);
    ASSERT_TRUE(WriteBytes(dir / "wide.pbm", NetpbmBytes(wide, Netpbm::kRawBitmap)));
    // 2000 x 600 is 1.2 million pixels, and the message rounds up to 2; rounded down it would read
    // as 1, the very limit it exceeds.
    EXPECT_EQ(RunTool({"--json", "-", "--max-megapixels", "1", dir / "wide.pbm"}).err,
              "qkpage: " + dir / "wide.pbm" +
                  ": too large (2 megapixels; --max-megapixels raises the limit)\n");
}

// The widest pages the library takes, ink in their last column (the widths past 65528
// used to give an image without pixels and "out of memory").
TEST(Tool, PagesOfTheWidestWidthsKeepTheirLastColumn) {
    TempDir dir;
    // 65528 is a multiple of 8 and fills its 8191 bytes a row; 65529 needs one byte more, of which
    // it uses a single bit.
    for (const int width : {65528, 65529, 65534, 65535}) {
        PbmPage page;
        page.width = width;
        page.height = 3;
        page.stride = (width + 7) / 8;
        page.bits.assign(page.stride * page.height, 0);
        page.bits[0] = 0x80;                                                   // (0, 0)
        // The leftmost pixel is a byte's highest bit. For width 65535 the last column is 65534,
        // which is byte 8191 and bit 6 from the left, so the value is 0x02.
        page.bits[page.stride + (width - 1) / 8] = 0x80 >> ((width - 1) % 8);  // (last, 1)
        ASSERT_TRUE(WriteBytes(dir / "wide.pbm", NetpbmBytes(page, Netpbm::kRawBitmap)));
        const ToolRun run = RunTool({"--json", "-", "--components", dir / "wide.pbm"});
        ASSERT_EQ(run.status, 0) << width << ": " << run.err;
        const json out = ParseJson(run.out);
        EXPECT_EQ(out["page"]["width"], width);
        ExpectLibraryComponents(out, page);
        ASSERT_EQ(out["components"]["count"], 2) << width;
        // The pixel in row 1 comes second, after the one in row 0. Its exclusive right edge equals
        // the page width, up to 65535.
        EXPECT_EQ(out["components"]["boxes"][1]["box"], json::array({width - 1, 1, width, 2}));
    }
}
}  // namespace
