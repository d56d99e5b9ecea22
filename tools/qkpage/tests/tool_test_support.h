#ifndef QKPAGE_TESTS_TOOL_TEST_SUPPORT_H
#define QKPAGE_TESTS_TOOL_TEST_SUPPORT_H

// Decoding test files in memory and running the built qkpage program.

#include <string>
#include <vector>

#include "analysis.h"
#include "pbm.h"
#include "raster.h"

// Every page of the bytes, each binarised as the tool does with Otsu's threshold. False
// with `error` set when the bytes cannot be decoded.
bool DecodeBitmaps(const std::string& bytes, std::vector<qkpage::Raster>& pages,
                   std::string* error = nullptr);

// The page's components as the library extracts and orders them (top to bottom, then
// left to right), with exact pixel counts from their run chains.
std::vector<qkpage::Component> LibraryComponents(const PbmPage& page);

struct ToolRun {
    int status = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs the qkpage program with the arguments (each quoted for the shell).
ToolRun RunTool(const std::vector<std::string>& arguments);

// The whole contents of a file ("" when it cannot be read).
std::string ReadText(const std::string& path);

#endif
