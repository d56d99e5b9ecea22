#ifndef QKPAGE_TESTS_TOOL_TEST_SUPPORT_H
#define QKPAGE_TESTS_TOOL_TEST_SUPPORT_H

// Running the built qkpage program and reading what it wrote.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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

// The whole contents of a file ("" when it cannot be read).
std::string ReadText(const std::string& path);

// The text parsed as JSON, with a test failure when it is not JSON.
nlohmann::json ParseJson(const std::string& text);

// Every file below `folder`, as paths relative to it, sorted.
std::vector<std::string> FilesBelow(const std::string& folder);

#endif
