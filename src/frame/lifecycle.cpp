// Starting and stopping the library, and its banner.

#include <cstdio>

#include "frame/frame_internal.h"
#include "frame/version.h"

unsigned char qk_pool_id = 0;

namespace {

const char kVersion[] = QK_VERSION_STRING;
const char kRule[] = "============================================================================";
const char kTitleLine[] =
    "=   QKToolBox: primitives for analysing scanned document pages             =";
const char kContactLine[] =
    "=   Report problems to the maintainers of your QKToolBox distribution      =";

// The frame's own start and stop steps and the debug output's hooks: nothing to set
// up or tear down, kept as steps so the start and stop order stays explicit.
unsigned char frame_start() {
    return 1;
}
unsigned char frame_stop() {
    return 1;
}
void debug_start() {}
void debug_stop() {}

}  // namespace

unsigned char QKToolBoxInit() {
    if (!frame_start()) return 0;
    qk_pool_id = QKMemCreate();
    if (qk_pool_id == 0) {
        frame_stop();
        return 0;
    }
    debug_start();
    return 1;
}

unsigned char QKToolBoxTerm() {
    unsigned char result = frame_stop();
    qk_pool_id = 0;
    debug_stop();
    return result;
}

const char* QKToolBoxAbout() {
    std::puts("\n");
    std::printf("%s\n", kRule);
    std::printf("%s\n", kTitleLine);
    std::printf("=                 Version: %s                                    =\n", kVersion);
    std::printf("%s\n", kContactLine);
    std::printf("%s\n", kRule);
    std::putchar('\n');
    return kVersion;
}
