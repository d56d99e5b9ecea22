// The C entry points of the WebAssembly module, which qktoolbox.js wraps as
// analyzePage and readPages. A page is analysed by the same page layer and written by the
// same JSON code as in the qkpage tool, so that a page gives the same document here.
//
// Results are handed over as text in one buffer owned by the module (qkweb_text), valid
// until the next call; decoded pages stay in the module until qkweb_release_pages.

#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "document.h"
#include "qktoolbox.h"
#include "read_image.h"
#include "report.h"

namespace {

using json = nlohmann::ordered_json;

// The most pixels a page may have here: the module's memory is at most 2 GiB, and a
// colour page takes four bytes a pixel on its way in and several more in the analysis.
constexpr std::uint64_t kMaxPixels = 100'000'000;

std::string g_text;                   // the last result or error
std::vector<qkpage::Raster> g_pages;  // the pages of the last qkweb_read
qkpage::Raster g_bitmap;              // the bitmap that the last qkweb_analyse analysed

void start_library() {
    static const bool started = QKToolBoxInit() != 0;
    (void)started;
}

// A field of the caller's options, or `fallback` when it is absent or of another type.
int int_field(const json& object, const char* key, int fallback) {
    const auto it = object.find(key);
    return it != object.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

std::string string_field(const json& object, const char* key, const std::string& fallback) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

bool bool_field(const json& object, const char* key, bool fallback) {
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// Bytes a pixel of each kind the caller may give: 0 for packed bitmaps, -1 for no kind.
int channels_of(const std::string& kind) {
    static const std::pair<const char*, int> kKinds[] = {
        {"bitmap", 0}, {"grey", 1}, {"rgb", 3}, {"rgba", 4}};
    for (const auto& entry : kKinds)
        if (kind == entry.first) return entry.second;
    return -1;
}

// Packs a row of black-or-white samples (`channels` a pixel) into bits, 1 = black for
// samples at or below mid-grey.
void pack_bitonal(const std::uint8_t* in, int width, int channels, std::uint8_t* out) {
    for (int x = 0; x < width; ++x)
        if (in[static_cast<std::size_t>(x) * channels] <= 127) out[x / 8] |= 0x80 >> (x % 8);
}

// The caller's pixels as the page layer takes them. RGBA is composed over white, as the
// PNG reader does with transparency; `bitonal` takes a black-and-white page as a bitmap,
// as the readers take 1-bit files.
bool make_raster(const std::uint8_t* pixels, std::size_t size, int width, int height,
                 const std::string& kind, bool bitonal, qkpage::Raster& page, std::string& error) {
    const std::size_t count = static_cast<std::size_t>(width) * height;
    const int channels = channels_of(kind);
    if (channels < 0) {
        error = "unknown pixel kind '" + kind + "' (bitmap, grey, rgb or rgba)";
        return false;
    }
    const std::size_t bitmap_stride = (static_cast<std::size_t>(width) + 7) / 8;
    const std::size_t expected = channels ? count * channels : bitmap_stride * height;
    if (size != expected) {
        error = "expected " + std::to_string(expected) + " bytes of " + kind + " pixels for " +
                std::to_string(width) + " x " + std::to_string(height) + ", got " +
                std::to_string(size);
        return false;
    }
    page.width = width;
    page.height = height;
    if (channels == 0 || bitonal) {
        page.kind = qkpage::PixelKind::kBitmap;
        page.stride = bitmap_stride;
        if (channels == 0) {
            page.pixels.assign(pixels, pixels + size);
        } else {
            page.pixels.assign(bitmap_stride * height, 0);
            for (int y = 0; y < height; ++y)
                pack_bitonal(pixels + static_cast<std::size_t>(y) * width * channels, width,
                             channels, &page.pixels[y * bitmap_stride]);
        }
        return true;
    }
    if (channels == 1) {
        page.kind = qkpage::PixelKind::kGrey;
        page.stride = width;
        page.pixels.assign(pixels, pixels + size);
        return true;
    }
    page.kind = qkpage::PixelKind::kColour;
    page.stride = static_cast<std::size_t>(width) * 3;
    page.pixels.resize(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* in = pixels + i * channels;
        const int alpha = channels == 4 ? in[3] : 255;
        for (int c = 0; c < 3; ++c)
            page.pixels[i * 3 + c] =
                static_cast<std::uint8_t>((in[c] * alpha + 255 * (255 - alpha) + 127) / 255);
    }
    return true;
}

bool analyse(const std::uint8_t* pixels, std::size_t size, int width, int height,
             const json& options, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "a page needs a width and a height of at least 1";
        return false;
    }
    if (width > qkpage::kMaxSide || height > qkpage::kMaxSide) {
        error = qkpage::TooLargeMessage(width, height);
        return false;
    }
    if (static_cast<std::uint64_t>(width) * height > kMaxPixels) {
        error = "too many pixels for the browser (" +
                std::to_string(static_cast<std::uint64_t>(width) * height) + ", at most " +
                std::to_string(kMaxPixels) + ")";
        return false;
    }
    qkpage::Raster page;
    if (!make_raster(pixels, size, width, height, string_field(options, "kind", "rgba"),
                     bool_field(options, "bitonal", false), page, error))
        return false;
    page.x_resolution = int_field(options, "xResolution", 0);
    page.y_resolution = int_field(options, "yResolution", 0);
    const json source = options.contains("source") && options["source"].is_object()
                            ? options["source"]
                            : json::object();
    page.format = string_field(source, "format", "");
    page.compression = string_field(source, "compression", "");
    page.bits_per_sample = int_field(source, "bitsPerSample", 8);
    page.samples_per_pixel = int_field(source, "samplesPerPixel", 1);

    qkpage::PageOptions page_options;
    const int threshold = int_field(options, "threshold", -1);
    if (threshold < -1 || threshold > 255) {
        error = "threshold " + std::to_string(threshold) + " is outside 0 to 255";
        return false;
    }
    page_options.threshold = threshold;
    const std::string direction = string_field(options, "direction", "auto");
    if (direction == "ltr") {
        page_options.direction = qkpage::Direction::kLeftToRight;
    } else if (direction == "rtl") {
        page_options.direction = qkpage::Direction::kRightToLeft;
    } else if (direction != "auto") {
        error = "direction \"" + direction + "\" is not auto, ltr or rtl";
        return false;
    }
    std::vector<qkpage::PageReport> reports(1);
    const bool analysed = qkpage::AnalyseDocument(page, page_options, reports[0], &error);
    g_bitmap = std::move(page);
    if (!analysed) return false;
    qkpage::ReportOptions report;
    report.component_boxes = bool_field(options, "components", true);
    report.timings = bool_field(options, "timings", true);
    g_text = qkpage::FileJson(string_field(options, "name", ""), reports, report)
                 .dump(-1, ' ', false, json::error_handler_t::replace);
    return true;
}

const char* kind_name(qkpage::PixelKind kind) {
    switch (kind) {
        case qkpage::PixelKind::kBitmap:
            return "bitmap";
        case qkpage::PixelKind::kGrey:
            return "grey";
        case qkpage::PixelKind::kColour:
            return "rgb";
    }
    return "";
}

}  // namespace

extern "C" {

// Analyses one page of `size` bytes of pixels, `width` by `height`. `options` is JSON
// text: kind ("bitmap", "grey", "rgb", "rgba"), bitonal, threshold, direction ("auto",
// "ltr", "rtl"), name, xResolution,
// yResolution, source {format, compression, bitsPerSample, samplesPerPixel}, components,
// timings. Returns 1 with the document's JSON in qkweb_text(), or 0 with the error there.
// The caller keeps `pixels`.
EMSCRIPTEN_KEEPALIVE int qkweb_analyse(const std::uint8_t* pixels, std::size_t size, int width,
                                       int height, const char* options) {
    start_library();
    std::string error;
    const json parsed = json::parse(options ? options : "{}", nullptr, false);
    if (!parsed.is_object()) {
        g_text = "the options are not a JSON object";
        return 0;
    }
    if (analyse(pixels, size, width, height, parsed, error)) return 1;
    g_text = error;
    return 0;
}

// Decodes a PBM, PGM or PPM file of `size` bytes (several images one after another
// included) and keeps its pages. Returns their count with a JSON array describing them
// in qkweb_text() (kind, width, height, xResolution, yResolution, source), or -1 with
// the error there; pages decoded before an error are dropped. The caller keeps `data`.
EMSCRIPTEN_KEEPALIVE int qkweb_read(const std::uint8_t* data, std::size_t size) {
    start_library();
    g_pages.clear();
    qkpage::DecodeLimits limits;
    limits.max_pixels = kMaxPixels;
    std::string error;
    const bool read = qkpage::DecodePages(
        data, size, limits,
        [](qkpage::Raster&& page, int) {
            g_pages.push_back(std::move(page));
            return true;
        },
        &error);
    if (!read) {
        g_pages.clear();
        g_text = error;
        return -1;
    }
    json list = json::array();
    for (const qkpage::Raster& page : g_pages)
        list.push_back(json{{"kind", kind_name(page.kind)},
                            {"width", page.width},
                            {"height", page.height},
                            {"xResolution", page.x_resolution},
                            {"yResolution", page.y_resolution},
                            {"source",
                             {{"format", page.format},
                              {"compression", page.compression},
                              {"bitsPerSample", page.bits_per_sample},
                              {"samplesPerPixel", page.samples_per_pixel}}}});
    g_text = list.dump();
    return static_cast<int>(g_pages.size());
}

// The pixels of decoded page `index` (rows packed, stride as its kind gives it), or null
// for an index out of range; valid until the next qkweb_read or qkweb_release_pages.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* qkweb_page_pixels(int index) {
    return index >= 0 && index < static_cast<int>(g_pages.size()) ? g_pages[index].pixels.data()
                                                                  : nullptr;
}

// The byte count of qkweb_page_pixels(index); 0 for an index out of range.
EMSCRIPTEN_KEEPALIVE std::size_t qkweb_page_size(int index) {
    return index >= 0 && index < static_cast<int>(g_pages.size()) ? g_pages[index].pixels.size()
                                                                  : 0;
}

// Drops the decoded pages.
EMSCRIPTEN_KEEPALIVE void qkweb_release_pages() {
    std::vector<qkpage::Raster>().swap(g_pages);
}

// The bitmap of the last qkweb_analyse (the page binarised): its pixels, their byte
// count (0 before any page), sides and row stride.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* qkweb_bitmap_pixels() {
    return g_bitmap.pixels.data();
}
EMSCRIPTEN_KEEPALIVE std::size_t qkweb_bitmap_size() {
    return g_bitmap.pixels.size();
}
EMSCRIPTEN_KEEPALIVE int qkweb_bitmap_width() {
    return g_bitmap.width;
}
EMSCRIPTEN_KEEPALIVE int qkweb_bitmap_height() {
    return g_bitmap.height;
}
EMSCRIPTEN_KEEPALIVE std::size_t qkweb_bitmap_stride() {
    return g_bitmap.stride;
}

// The text of the last call: a document, a page list or an error, NUL-terminated.
EMSCRIPTEN_KEEPALIVE const char* qkweb_text() {
    return g_text.c_str();
}

}  // extern "C"
