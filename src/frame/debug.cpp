// The debug output: a line on the console and a line appended to the log file.

#include <cstdio>

#include "frame/frame_internal.h"

namespace {
const char kDebugLogPath[] = "/QKDEBUG.LOG";
}

void QKDebugInfoOutput(char* text) {
    if (text) std::printf("%s\n", text);
    std::FILE* log = std::fopen(kDebugLogPath, "at");
    if (!log) {
        std::puts("Open QKDEBUG.LOG error!!");
        return;
    }
    if (text) std::fprintf(log, "%s\n", text);
    std::fclose(log);
}
