// The native side of the browser page's tests: a page file's document made on this
// machine by the same code as the qkpage tool's (the page file layer's ProcessFile and
// JSON text), with every component's box and the timings, so that the tests hold the
// WebAssembly build to the native one without leaning on the tool itself.
//   web_native_document [--threshold N] [--direction auto|ltr|rtl] FILE OUT.json
// FILE is also what the document calls the file. Exits 1 when the file cannot be
// analysed, 2 for bad usage.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "process.h"
#include "qktoolbox.h"

int main(int argc, char** argv) {
    qkpage::FileOptions options;
    options.report.component_boxes = true;
    options.report.timings = true;
    int first = 1;
    bool usable = true;
    for (; usable && first + 2 < argc; first += 2) {
        const std::string value = argv[first + 1];
        if (std::strcmp(argv[first], "--threshold") == 0) {
            options.page.threshold = std::atoi(value.c_str());
        } else if (std::strcmp(argv[first], "--direction") == 0) {
            options.page.direction = value == "rtl"   ? qkpage::Direction::kRightToLeft
                                     : value == "ltr" ? qkpage::Direction::kLeftToRight
                                                      : qkpage::Direction::kAuto;
            usable = value == "rtl" || value == "ltr" || value == "auto";
        } else {
            usable = false;
        }
    }
    if (!usable || argc - first != 2) {
        std::fprintf(stderr,
                     "usage: web_native_document [--threshold N] [--direction auto|ltr|rtl] "
                     "FILE OUT.json\n");
        return 2;
    }
    const std::string input = argv[first];
    QKToolBoxInit();
    const qkpage::FileResult result = qkpage::ProcessFile(input, input, options);
    QKToolBoxTerm();
    if (!result.ok) {
        std::fprintf(stderr, "web_native_document: %s: %s\n", input.c_str(), result.error.c_str());
        return 1;
    }
    std::ofstream out(argv[first + 1], std::ios::binary);
    out << qkpage::JsonText(result.json) << '\n';
    return out ? 0 : 1;
}
