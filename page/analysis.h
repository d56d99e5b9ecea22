#ifndef QKPAGE_ANALYSIS_H
#define QKPAGE_ANALYSIS_H

// The typical analysis of one bitmap page through the library: components, their
// reading order, stroke width, rule lines, holes of the largest components, text lines
// with their characters, and the peaks of the row profile.

#include <string>
#include <utility>
#include <vector>

#include "raster.h"

namespace qkpage {

// A rectangle, right and bottom exclusive.
struct Box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const Box& other) const {
        return left == other.left && top == other.top && right == other.right &&
               bottom == other.bottom;
    }
};

struct Component {
    Box box;
    long pixels = 0;  // exact, not folded to 16 bits as the library's count is
};

struct ComponentHoles {
    Component component;
    std::vector<Component> holes;  // largest first
};

struct TextLine {
    Box box;
    std::vector<Box> characters;  // left to right
};

// One peak of the row profile: rows first to last - 1 share its value.
struct RowPeak {
    int first = 0;
    int last = 0;
    int value = 0;
};

// How many of the largest components (by box area) are searched for holes.
constexpr int kHoleComponents = 10;

struct PageAnalysis {
    int width = 0;
    int height = 0;
    int x_resolution = 0;
    int y_resolution = 0;

    // The 8-connected components of the set pixels, top to bottom, then left to right.
    std::vector<Component> components;
    long pixels = 0;  // set pixels, all in some component
    Box components_box;
    int max_height = 0;  // the list's summary, as the library gives it
    int mean_height = 0;
    int max_width = 0;
    int mean_width = 0;

    int stroke_width = 0;
    std::vector<Box> horizontal_rules;  // top to bottom
    std::vector<Box> vertical_rules;    // left to right
    std::vector<ComponentHoles> holes;
    std::vector<TextLine> lines;
    std::vector<RowPeak> row_peaks;

    // Milliseconds of each step, in order, "total" last.
    std::vector<std::pair<std::string, double>> timings;
};

// Analyses a bitmap page. False with `error` set when the library runs out of memory.
bool AnalysePage(const Raster& bitmap, PageAnalysis& analysis, std::string* error);

}  // namespace qkpage

#endif
