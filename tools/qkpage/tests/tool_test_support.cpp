#include "tool_test_support.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "binarise.h"
#include "corpus.h"
#include "handles.h"
#include "read_image.h"
#include "temp_dir.h"

bool DecodeBitmaps(const std::string& bytes, std::vector<qkpage::Raster>& pages,
                   std::string* error) {
    pages.clear();
    return qkpage::DecodePages(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), qkpage::DecodeLimits(),
        [&](qkpage::Raster&& page, int) {
            qkpage::Binarise(page, -1);
            pages.push_back(std::move(page));
            return true;
        },
        error);
}

qkpage::Raster DecodeFirstPage(const std::string& bytes) {
    qkpage::Raster first;
    qkpage::DecodePages(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), qkpage::DecodeLimits(),
        [&](qkpage::Raster&& page, int) {
            first = std::move(page);
            return false;
        },
        nullptr);
    return first;
}

std::array<int, 3> ColourAt(const qkpage::Raster& picture, int x, int y) {
    const std::uint8_t* pixel = &picture.pixels[y * picture.stride + 3 * x];
    return {pixel[0], pixel[1], pixel[2]};
}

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

std::vector<qkpage::Component> LibraryComponents(const PbmPage& page) {
    ImagePtr image(ImageFromPbm(page));
    CCLinePtr list(QKCCLineGet(image.get()));
    QKCCLineSort(list.get(), QK_CC_ORDER_TOP_LEFT);
    std::vector<qkpage::Component> components;
    for (const _qk_cc* cc = list ? list->head : nullptr; cc; cc = cc->next) {
        long pixels = 0;
        for (const _qk_cc_run* run = cc->first_run; run; run = run->next)
            pixels += run->end - run->start;
        components.push_back(qkpage::Component{
            qkpage::Box{cc->rect.left, cc->rect.top, cc->rect.right, cc->rect.bottom}, pixels});
    }
    return components;
}
