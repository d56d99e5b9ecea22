#include "tool_test_support.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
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

ToolRun RunTool(const std::vector<std::string>& arguments) {
    TempDir scratch;
    std::string command = "'" QKPAGE_BINARY "'";
    for (const std::string& argument : arguments) {
        std::string quoted;
        for (char c : argument)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += " '" + quoted + "'";
    }
    command += " >'" + scratch / "out" + "' 2>'" + scratch / "err" + "' </dev/null";
    ToolRun run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadText(scratch / "out");
    run.err = ReadText(scratch / "err");
    return run;
}
