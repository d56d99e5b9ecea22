#ifndef QKPAGE_TESTS_TOOL_TEST_SUPPORT_H
#define QKPAGE_TESTS_TOOL_TEST_SUPPORT_H

// Decoding test files in memory and running the built qkpage program.

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analysis.h"
#include "pbm.h"
#include "raster.h"

// Every page of the bytes, each binarised as the tool does with Otsu's threshold. False
// with `error` set when the bytes cannot be decoded.
bool DecodeBitmaps(const std::string& bytes, std::vector<qkpage::Raster>& pages,
                   std::string* error = nullptr);

// The first page of the bytes as decoded, not binarised (an empty raster when there is
// none).
qkpage::Raster DecodeFirstPage(const std::string& bytes);

// The red, green and blue of pixel (x, y) of a colour raster.
std::array<int, 3> ColourAt(const qkpage::Raster& picture, int x, int y);

// The page's components as the library extracts and orders them (top to bottom, then
// left to right), with exact pixel counts from their run chains.
std::vector<qkpage::Component> LibraryComponents(const PbmPage& page);

struct ToolRun {
    int status = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// The path of the built qkpage program.
std::string ToolPath();

// Runs the qkpage program with the arguments (each quoted for the shell), standard
// input read from `input` (nothing by default).
ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& input = "/dev/null");

// The text parsed as JSON, with a test failure when it is not JSON.
nlohmann::json ParseJson(const std::string& text);

// Every file below `folder`, as paths relative to it, sorted.
std::vector<std::string> FilesBelow(const std::string& folder);

// The whole contents of a file ("" when it cannot be read).
std::string ReadText(const std::string& path);

#endif
