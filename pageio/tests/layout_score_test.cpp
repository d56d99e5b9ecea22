// The analysis's text lines on the shared layout pages, scored against their truth by the
// shared scorer: each variant's mean line F1 may not fall below what the analysis has
// reached, speckled pages get no more lines of specks alone than their clean pages, and
// the skew of the turned pages is found to a tenth of a degree. Skips when the pages,
// the scorer or a Python to run it are missing.

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"

namespace {

// The mean line F1 each variant has reached, less a margin that no change should need:
// the score is deterministic, so a change that takes a variant below its floor lowered
// its lines. Measured: clean 0.993, rot+0.5 0.995, rot+2 0.987, rot-1 0.988, rot-3 0.994,
// scan 0.986, speckle 0.997.
const std::map<std::string, double> kFloors = {
    {"clean", 0.990}, {"rot+0.5", 0.992}, {"rot+2", 0.984},   {"rot-1", 0.985},
    {"rot-3", 0.991}, {"scan", 0.983},    {"speckle", 0.994},
};

std::vector<std::string> PageNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
            names.push_back(name.substr(0, name.size() - 4));
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// The variant of a page name, "<document>-p<page>-<variant>": clean, rot+0.5, ...
std::string VariantOf(const std::string& page) {
    const std::size_t rot = page.rfind("-rot");
    const std::size_t dash = rot != std::string::npos ? rot : page.rfind('-');
    return dash == std::string::npos ? "" : page.substr(dash + 1);
}

struct PageScore {
    double f1 = 0;
    int speck_lines = 0;
};

// Runs the scorer on the two folders and reads its rows back.
std::map<std::string, PageScore> Score(const std::string& predictions) {
    const std::string table = predictions + "/score.tsv";
    const std::string command = std::string("\"") + QK_LAYOUT_EVAL + "\" --tsv \"" + table +
                                "\" \"" + QK_LAYOUT_DIR + "\" \"" + predictions + "\" > /dev/null";
    std::map<std::string, PageScore> scores;
    if (std::system(command.c_str()) != 0) return scores;
    std::ifstream in(table);
    std::string row;
    std::getline(in, row);
    std::map<std::string, int> column;
    {
        std::istringstream header(row);
        std::string name;
        for (int k = 0; std::getline(header, name, '\t'); ++k)
            column[name] = k;
    }
    while (std::getline(in, row)) {
        std::vector<std::string> cells;
        std::istringstream line(row);
        for (std::string cell; std::getline(line, cell, '\t');)
            cells.push_back(cell);
        if (cells.size() <= static_cast<std::size_t>(column["speck_lines"])) continue;
        scores[cells[0]] =
            PageScore{std::stod(cells[column["f1"]]), std::stoi(cells[column["speck_lines"]])};
    }
    return scores;
}

class LayoutScore : public ::testing::Test {
  protected:
    void SetUp() override {
        if (access(QK_LAYOUT_EVAL, X_OK) != 0 || PageNames(QK_LAYOUT_DIR).empty())
            GTEST_SKIP() << "the shared layout pages or their scorer are not present";
        if (std::system("python3 -c '' > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "no python3 to run the scorer";
        char folder[] = "/tmp/qkpage-layout-XXXXXX";
        ASSERT_TRUE(mkdtemp(folder));
        folder_ = folder;
    }
    void TearDown() override {
        if (!folder_.empty()) std::system(("rm -rf \"" + folder_ + "\"").c_str());
    }
    std::string folder_;
};

TEST_F(LayoutScore, EveryVariantKeepsItsFloor) {
    std::map<std::string, double> skews;
    for (const std::string& page : PageNames(QK_LAYOUT_DIR)) {
        const qkpage::FileResult result = qkpage::ProcessFile(
            std::string(QK_LAYOUT_DIR) + "/" + page + ".png", page, qkpage::FileOptions());
        ASSERT_TRUE(result.ok) << page << ": " << result.error;
        std::ofstream(folder_ + "/" + page + ".json") << qkpage::JsonText(result.json);
        skews[page] = result.json["skew_degrees"].get<double>();
    }
    const std::map<std::string, PageScore> scores = Score(folder_);
    ASSERT_EQ(scores.size(), skews.size());
    std::map<std::string, std::vector<double>> variants;
    for (const auto& [page, score] : scores)
        variants[VariantOf(page)].push_back(score.f1);
    for (const auto& [variant, floor] : kFloors) {
        ASSERT_TRUE(variants.count(variant)) << variant;
        double sum = 0;
        for (const double f1 : variants[variant])
            sum += f1;
        EXPECT_GE(sum / variants[variant].size(), floor) << variant;
    }
    for (const auto& [page, score] : scores) {
        const std::string variant = VariantOf(page);
        // Specks make no line: a speckled page has no more lines off the truth's words
        // than its clean page (whose symbols the truth leaves out).
        if (variant == "speckle") {
            const std::string clean = page.substr(0, page.size() - variant.size()) + "clean";
            ASSERT_TRUE(scores.count(clean)) << clean;
            EXPECT_LE(score.speck_lines, scores.at(clean).speck_lines) << page;
        }
        // Turned pages are named by their angle; clean and speckled ones are upright.
        if (variant.compare(0, 3, "rot") == 0) {
            EXPECT_NEAR(skews[page], std::stod(variant.substr(3)), 0.1) << page;
        } else if (variant == "clean" || variant == "speckle") {
            EXPECT_NEAR(skews[page], 0, 0.1) << page;
        }
    }
}

}  // namespace
