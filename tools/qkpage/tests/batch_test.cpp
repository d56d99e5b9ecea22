// The qkpage program's batch mode: results named after the inputs' paths without ever
// sharing a name, each written whole even when the run is killed, a rerun that
// finishes the batch, the output folder checked first, and the closing line.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "corpus.h"
#include "page_files.h"
#include "temp_dir.h"
#include "tool_test_support.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The closing line of a batch, its counts and the right number of each word.
void ExpectClosingLine(const std::string& out, int files, int pages, int failed = 0,
                       int skipped = 0) {
    int counts[3] = {-1, -1, -1};  // files, pages, threads
    char words[3][16] = {};
    double seconds = -1, rate = -1;
    int end = 0;
    ASSERT_EQ(std::sscanf(out.c_str(),
                          "qkpage: %d %15[a-z], %d %15[a-z] in %lf s: %lf pages/s with %d "
                          "%15[a-z]%n",
                          &counts[0], words[0], &counts[1], words[1], &seconds, &rate, &counts[2],
                          words[2], &end),
              8)
        << out;
    const char* singular[3] = {"file", "page", "thread"};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(std::string(words[k]), std::string(singular[k]) + (counts[k] == 1 ? "" : "s"))
            << out;
    EXPECT_EQ(counts[0], files) << out;
    EXPECT_EQ(counts[1], pages) << out;
    EXPECT_GE(counts[2], 1) << out;
    EXPECT_GE(seconds, 0) << out;
    std::string rest = out.substr(end);
    std::string expected_rest;
    if (skipped) expected_rest += ", " + std::to_string(skipped) + " skipped";
    if (failed) expected_rest += ", " + std::to_string(failed) + " failed";
    EXPECT_EQ(rest, expected_rest + "\n") << out;
}

TEST(ToolBatch, OneJsonAFileAndTheOthersGoOnPastABadOne) {
    TempDir dir;
    const PbmPage page = TestPage();
    fs::create_directory(dir / "in");
    ASSERT_TRUE(WriteBytes(dir / "in/first.pbm", NetpbmBytes(page, Netpbm::kRawBitmap)));
    ASSERT_TRUE(WriteBytes(dir / "in/scan.TIF", TiffBytes({page, page}, TiffKind::kBitmapG4)));
    ASSERT_TRUE(WriteBytes(dir / "in/broken.png", PngBytes(page, PngKind::kGrey).substr(0, 100)));
    ASSERT_TRUE(WriteBytes(dir / "in/photo.jpg", JpegBytes(page, JpegKind::kColour)));
    ASSERT_TRUE(WriteBytes(dir / "in/readme.txt", "not a page, and not taken"));
    ASSERT_TRUE(WriteBytes(dir / "extra.ppm", NetpbmBytes(page, Netpbm::kRawColour)));
    const ToolRun run = RunTool(
        {"--out-dir", dir / "out", "--jobs", "3", "--overlays", dir / "in", dir / "extra.ppm"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "qkpage: " + dir / "in/broken.png" + ": truncated\n");
    ExpectClosingLine(run.out, 5, 5, 1);
    // Pictures beside the results, page n of several as -n.
    EXPECT_EQ(FilesBelow(dir / "out"),
              (std::vector<std::string>{"extra.json", "extra.png", "in/first.json", "in/first.png",
                                        "in/photo.json", "in/photo.png", "in/scan-1.png",
                                        "in/scan-2.png", "in/scan.json"}));
    EXPECT_EQ(ParseJson(ReadText(dir / "out/in/photo.json"))["source"]["format"], "jpeg");
    EXPECT_EQ(ParseJson(ReadText(dir / "out/in/scan.json"))["page_count"], 2);
    EXPECT_EQ(ParseJson(ReadText(dir / "out/extra.json"))["schema_version"], 2);
}

TEST(ToolBatch, FilesOfTheSameNameKeepTheirExtensions) {
    TempDir dir;
    const PbmPage page = TestPage();
    ASSERT_TRUE(WriteBytes(dir / "page.pbm", NetpbmBytes(page, Netpbm::kRawBitmap)));
    ASSERT_TRUE(WriteBytes(dir / "page.png", PngBytes(page, PngKind::kBitmap)));
    ASSERT_TRUE(WriteBytes(dir / "other.png", PngBytes(page, PngKind::kBitmap)));
    // scan.tif's page pictures would be scan-1.png and scan-2.png, the first being
    // scan-1.png's own picture: scan.tif keeps its extension.
    ASSERT_TRUE(WriteBytes(dir / "scan.tif", TiffBytes({page, page}, TiffKind::kBitmapG4)));
    ASSERT_TRUE(WriteBytes(dir / "scan-1.png", PngBytes(page, PngKind::kBitmap)));
    const ToolRun run = RunTool({"--out-dir", dir / "out", "--quiet", "--overlays", dir.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectClosingLine(run.out, 5, 6);
    EXPECT_EQ(
        FilesBelow(dir / "out"),
        (std::vector<std::string>{"other.json", "other.png", "page.pbm.json", "page.pbm.png",
                                  "page.png.json", "page.png.png", "scan-1.json", "scan-1.png",
                                  "scan.tif-1.png", "scan.tif-2.png", "scan.tif.json"}));
}

// a/x.png, a/x.tif and b/x.png: three results (the landed tool wrote two and lost one).
TEST(ToolBatch, ResultsMirrorTheInputsBelowTheirDeepestCommonFolder) {
    TempDir dir;
    fs::create_directories(dir / "a/sub");
    fs::create_directory(dir / "b");
    ASSERT_TRUE(WriteBytes(dir / "a/x.png", PngBytes(TestPage(), PngKind::kBitmap)));
    ASSERT_TRUE(WriteBytes(dir / "a/x.tif", TiffBytes({TestPage()}, TiffKind::kBitmapG4)));
    ASSERT_TRUE(WriteBytes(dir / "b/x.png", PngBytes(TestPage(), PngKind::kGrey)));
    ASSERT_TRUE(WriteBytes(dir / "a/sub/y.pbm", NetpbmBytes(TestPage(), Netpbm::kRawBitmap)));

    const ToolRun run = RunTool({"--out-dir", dir / "out", dir / "a/", dir / "b"});
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectClosingLine(run.out, 3, 3);
    EXPECT_EQ(FilesBelow(dir / "out"),
              (std::vector<std::string>{"a/x.png.json", "a/x.tif.json", "b/x.json"}));
    // `file` is the path as given, a folder joined with the name inside it: the same as
    // a single file gets.
    const std::map<std::string, std::string> files = {{"out/a/x.png.json", dir / "a/x.png"},
                                                      {"out/a/x.tif.json", dir / "a/x.tif"},
                                                      {"out/b/x.json", dir / "b/x.png"}};
    for (const auto& [result, file] : files) {
        const json out = ParseJson(ReadText(dir / result));
        EXPECT_EQ(out["file"], file);
        EXPECT_EQ(out, ParseJson(RunTool({"--json", "-", file}).out)) << file;
    }

    // With --recursive the sub-folders are taken and mirrored; pictures follow the names.
    const ToolRun deep =
        RunTool({"--out-dir", dir / "deep", "--recursive", "--overlays", dir / "a"});
    ASSERT_EQ(deep.status, 0) << deep.err;
    EXPECT_EQ(FilesBelow(dir / "deep"),
              (std::vector<std::string>{"sub/y.json", "sub/y.png", "x.png.json", "x.png.png",
                                        "x.tif.json", "x.tif.png"}));
    EXPECT_EQ(ParseJson(ReadText(dir / "deep/sub/y.json"))["file"], dir / "a/sub/y.pbm");
    // An output folder inside the inputs' is not searched: its pictures are not taken
    // in a second run.
    for (int run = 0; run < 2; ++run) {
        const ToolRun inside =
            RunTool({"--out-dir", dir / "a/out", "--recursive", "--overlays", dir / "a"});
        ASSERT_EQ(inside.status, 0) << inside.err;
        ExpectClosingLine(inside.out, 3, 3);
    }

    // A file named twice, also through its folder, is one input.
    const ToolRun twice = RunTool({"--out-dir", dir / "once", dir / "b", dir / "b/./x.png"});
    ASSERT_EQ(twice.status, 0) << twice.err;
    ExpectClosingLine(twice.out, 1, 1);
    EXPECT_EQ(FilesBelow(dir / "once"), std::vector<std::string>{"x.json"});
}

// Pages with many components, so that each result takes a while to write.
std::string DottedPage(int seed) {
    PbmPage page;
    page.width = 600;
    page.height = 600 + seed;
    page.stride = (page.width + 7) / 8;
    page.bits.assign(page.stride * page.height, 0);
    for (int y = 1; y < page.height; y += 4)
        for (int x = 1; x < page.width; x += 4)
            page.bits[y * page.stride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    return NetpbmBytes(page, Netpbm::kRawBitmap);
}

// Starts the program with the arguments, its output thrown away.
pid_t StartTool(const std::vector<std::string>& arguments) {
    static const std::string program = ToolPath();
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

std::vector<std::string> Results(const std::string& folder) {
    std::vector<std::string> results;
    for (const std::string& file : FilesBelow(folder))
        if (file.size() > 5 && file.compare(file.size() - 5, 5, ".json") == 0)
            results.push_back(file);
    return results;
}

ino_t Inode(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST(ToolBatch, AKilledRunLeavesWholeResultsAndSkipExistingFinishesIt) {
    constexpr int kFiles = 30;
    TempDir dir;
    fs::create_directory(dir / "in");
    for (int k = 0; k < kFiles; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "in/p%03d.pbm", k);
        ASSERT_TRUE(WriteBytes(dir / name, DottedPage(k)));
    }
    const std::vector<std::string> arguments = {"--out-dir", dir / "out", "--components",
                                                "--jobs",    "2",         dir / "in"};
    // Killed three times at different points, each time after a few more results; a kill
    // may land in the middle of a write, which must not show under a result's name.
    std::size_t before = 0;
    for (int round = 0; round < 3; ++round) {
        std::vector<std::string> args = arguments;
        if (round > 0) args.insert(args.begin(), "--skip-existing");
        const pid_t pid = StartTool(args);
        ASSERT_GT(pid, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Results(dir / "out").size() < before + 4 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        const std::vector<std::string> results = Results(dir / "out");
        ASSERT_LT(results.size(), static_cast<std::size_t>(kFiles)) << "killed too late";
        for (const std::string& result : results)
            EXPECT_FALSE(ParseJson(ReadText(dir / "out/" + result)).is_discarded()) << result;
        before = results.size();
    }
    // What a killed writer leaves: a temporary file of a result still to come, removed
    // by the next run; one of another name is not the run's to remove.
    ASSERT_TRUE(WriteBytes(dir / "out/.p029.json.qkpage-tmp-1-2-3", "{\"partial\""));
    ASSERT_TRUE(WriteBytes(dir / "out/.notes.json.qkpage-tmp-1-2-3", "kept"));
    std::map<std::string, ino_t> finished;
    for (const std::string& result : Results(dir / "out"))
        finished[result] = Inode(dir / "out/" + result);

    std::vector<std::string> args = arguments;
    args.insert(args.begin(), "--skip-existing");
    const ToolRun rest = RunTool(args);
    ASSERT_EQ(rest.status, 0) << rest.err;
    ExpectClosingLine(rest.out, kFiles, kFiles - static_cast<int>(finished.size()), 0,
                      static_cast<int>(finished.size()));
    for (const auto& [result, inode] : finished)
        EXPECT_EQ(Inode(dir / "out/" + result), inode) << result << " was written again";
    std::vector<std::string> all = FilesBelow(dir / "out");
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kFiles) + 1) << "temporary files are left";
    EXPECT_TRUE(fs::exists(dir / "out/.notes.json.qkpage-tmp-1-2-3"));
    // Every result is the one an uninterrupted run writes.
    const ToolRun whole = RunTool({"--out-dir", dir / "whole", "--components", dir / "in"});
    ASSERT_EQ(whole.status, 0) << whole.err;
    for (const std::string& result : Results(dir / "whole"))
        EXPECT_EQ(ReadText(dir / "out/" + result), ReadText(dir / "whole/" + result)) << result;
}

TEST(ToolBatch, AnOutputFolderThatCannotBeMadeStopsTheRunWithTheReason) {
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir / "page.pbm", NetpbmBytes(TestPage(), Netpbm::kRawBitmap)));
    const ToolRun run = RunTool({"--out-dir", dir / "page.pbm/sub", dir / "page.pbm"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "qkpage: cannot make the output folder " + dir / "page.pbm/sub" +
                           ": Not a directory\n");
    EXPECT_EQ(run.out, "") << "no page was read";
}

TEST(ToolBatch, AMissingInputIsCountedAmongTheFailedFiles) {
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir / "page.pbm", NetpbmBytes(TestPage(), Netpbm::kRawBitmap)));
    const ToolRun run =
        RunTool({"--out-dir", dir / "out", "--jobs", "1", dir / "nowhere", dir / "page.pbm"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "qkpage: " + dir / "nowhere" + ": cannot read: No such file or directory\n");
    ExpectClosingLine(run.out, 2, 1, 1);
    EXPECT_NE(run.out.find(" 1 page in "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" with 1 thread, "), std::string::npos) << run.out;
    EXPECT_TRUE(fs::exists(dir / "out/page.json"));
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
    EXPECT_NE(screen.find("] 1/1 files, 1 page,"), std::string::npos) << screen;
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
        const std::string stem = fs::path(page.file).stem().string();
        const json out = ParseJson(ReadText(dir / "out/" + stem + ".json"));
        EXPECT_EQ(out["page"]["width"], page.width) << page.file;
        EXPECT_EQ(out["page"]["height"], page.height) << page.file;
        EXPECT_EQ(out["components"]["count"], page.cc8) << page.file;
        EXPECT_EQ(out["components"]["pixels"], page.black_pixels) << page.file;
    }
}

}  // namespace
