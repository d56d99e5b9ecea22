#ifndef QKPAGE_TESTS_TOOL_TEST_SUPPORT_H
#define QKPAGE_TESTS_TOOL_TEST_SUPPORT_H

// Running the built qkpage program and reading what it wrote.

#include <string>
#include <vector>

struct ToolRun {
    int status = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// The path of the built qkpage program.
std::string ToolPath();

// Runs the qkpage program with the arguments (each quoted for the shell).
ToolRun RunTool(const std::vector<std::string>& arguments);

// The whole contents of a file ("" when it cannot be read).
std::string ReadText(const std::string& path);

#endif
