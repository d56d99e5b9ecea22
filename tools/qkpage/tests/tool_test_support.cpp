/*
 * Runs the built program through the shell and collects its results for the tests. Output and
 * errors go to files in a scratch folder that lasts for one run, apart from the test's own folder,
 * and are read back once the program has ended.
 */
#include "tool_test_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "temp_dir.h"

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string ToolPath() {
    return QKPAGE_BINARY;
}

ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& input) {
    TempDir scratch;
    std::string command = "'" QKPAGE_BINARY "'";
    for (const std::string& argument : arguments) {
        std::string quoted;
        // A single quote cannot appear inside single quotes, so it closes them, adds an escaped
        // quote and reopens: it's becomes 'it'\''s'.
        for (char c : argument)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += " '" + quoted + "'";
    }
    command += " >'" + scratch / "out" + "' 2>'" + scratch / "err" + "' <'" + input + "'";
    ToolRun run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadText(scratch / "out");
    run.err = ReadText(scratch / "err");
    return run;
}

nlohmann::json ParseJson(const std::string& text) {
    // Parsing without exceptions returns a discarded value, which the check below reports.
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << text.substr(0, 200);
    return parsed;
}

std::vector<std::string> FilesBelow(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code code;
    // A folder that cannot be opened gives an empty list.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, code))
        if (entry.is_regular_file())
            files.push_back(entry.path().lexically_relative(folder).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}
