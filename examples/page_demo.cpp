// The components of a page: the typical call sequence of the library on one page.
//
//   qk_page_demo [page.pbm] [-o picture] [-s factor]
//
// Reads a PBM page (plain or raw), or without an argument makes a page of its own
// (text-like blocks of glyph-sized shapes, rule lines and some noise). It copies the
// raster into a library image, extracts the connected components of the set pixels,
// orders them top to bottom, and prints a summary: the largest components with their
// holes, the page's stroke width, its rule lines and its text lines from the row cuts.
// It writes a picture of the page with the component boxes (red), the rule lines
// (blue) and the text line cuts (green) drawn in colour: "page_demo.png" (PNG when
// built with libpng, else "page_demo.ppm") in the current directory, or the path given
// with -o; -s makes the picture that many times smaller.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#ifdef QK_DEMO_HAVE_PNG
#include <png.h>
#endif

#include "pbm.h"
#include "qktoolbox.h"

namespace {

// ---------------------------------------------------------------------------
// The built-in page: 300 dpi, A4.

class PageMaker {
  public:
    PageMaker(int width, int height) : page_{} {
        page_.width = width;
        page_.height = height;
        page_.stride = (width + 7) / 8;
        page_.bits.assign(static_cast<std::size_t>(page_.stride) * height, 0);
    }

    void set(int x, int y) {
        if (x < 0 || y < 0 || x >= page_.width || y >= page_.height) return;
        page_.bits[static_cast<std::size_t>(y) * page_.stride + x / 8] |=
            static_cast<std::uint8_t>(0x80 >> (x % 8));
    }

    void box(int left, int top, int right, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                set(x, y);
    }

    // An elliptic ring in the box, `stroke` pixels thick.
    void ring(int left, int top, int right, int bottom, int stroke) {
        const double cx = (left + right - 1) / 2.0, cy = (top + bottom - 1) / 2.0;
        const double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const double dx = (x - cx) / rx, dy = (y - cy) / ry;
                const double outer = dx * dx + dy * dy;
                const double ix = (x - cx) / (rx - stroke), iy = (y - cy) / (ry - stroke);
                if (outer <= 1.0 && ix * ix + iy * iy >= 1.0) set(x, y);
            }
    }

    // One glyph-like shape in a cell `width` wide whose x-height starts at `top`
    // and whose baseline is `base`.
    void glyph(std::mt19937& random, int x, int top, int base, int width, int stroke) {
        const int ascender = top - (base - top) / 2;
        switch (std::uniform_int_distribution<int>(0, 6)(random)) {
            case 0:  // o
                ring(x, top, x + width, base, stroke);
                break;
            case 1:  // l
                box(x + width / 2 - stroke / 2, ascender, x + width / 2 + (stroke + 1) / 2, base);
                break;
            case 2:  // i: a stem and a dot, two components
                box(x + width / 3, top, x + width / 3 + stroke, base);
                box(x + width / 3, ascender, x + width / 3 + stroke, ascender + stroke);
                break;
            case 3:  // n: two stems and a bar
                box(x, top, x + stroke, base);
                box(x + width - stroke, top + stroke, x + width, base);
                box(x, top, x + width - stroke, top + stroke);
                break;
            case 4:  // e: a ring with a bar
                ring(x, top, x + width, base, stroke);
                box(x + 1, (top + base) / 2, x + width - 1, (top + base) / 2 + stroke);
                break;
            case 5:  // u: a cup
                box(x, top, x + stroke, base);
                box(x + width - stroke, top, x + width, base);
                box(x, base - stroke, x + width, base);
                break;
            default:  // x: two diagonals
                for (int k = 0; k < base - top; ++k) {
                    const int dx = k * (width - stroke) / (base - top);
                    box(x + dx, top + k, x + dx + stroke, top + k + 1);
                    box(x + width - stroke - dx, top + k, x + width - dx, top + k + 1);
                }
                break;
        }
    }

    // A block of text lines between two columns.
    void text_block(std::mt19937& random, int left, int right, int top, int lines, int size) {
        const int stroke = size / 6 + 1, glyph_width = size * 2 / 3, gap = size / 5 + 1;
        for (int line = 0; line < lines; ++line) {
            const int base = top + line * size * 2 + size * 3 / 2;
            int x = left;
            const int end = line == lines - 1 ? left + (right - left) * 2 / 3 : right;
            while (x + glyph_width < end) {
                const int letters = std::uniform_int_distribution<int>(1, 9)(random);
                for (int k = 0; k < letters && x + glyph_width < end; ++k) {
                    glyph(random, x, base - size, base, glyph_width, stroke);
                    x += glyph_width + gap;
                }
                x += glyph_width;  // the space between words
            }
        }
    }

    void noise(std::mt19937& random, int specks) {
        std::uniform_int_distribution<int> any_x(0, page_.width - 2), any_y(0, page_.height - 2);
        for (int k = 0; k < specks; ++k) {
            const int x = any_x(random), y = any_y(random);
            set(x, y);
            if (k % 3 == 0) set(x + 1, y);
            if (k % 5 == 0) set(x, y + 1);
        }
    }

    PbmPage take() { return std::move(page_); }

  private:
    PbmPage page_;
};

PbmPage GeneratedPage() {
    const int width = 2480, height = 3508, margin = 240;
    PageMaker maker(width, height);
    std::mt19937 random(2009);
    maker.text_block(random, margin, width - margin, 260, 1, 60);  // a title
    maker.box(margin, 420, width - margin, 426);                   // a rule under it
    // Two columns of body text with a vertical rule between them.
    const int middle = width / 2;
    maker.text_block(random, margin, middle - 40, 500, 24, 30);
    maker.text_block(random, middle + 40, width - margin, 500, 24, 30);
    maker.box(middle - 2, 500, middle + 2, 1940);
    maker.box(margin, 2000, width - margin, 2004);
    maker.text_block(random, margin, width - margin, 2060, 18, 30);
    maker.noise(random, 400);
    return maker.take();
}

// ---------------------------------------------------------------------------
// The picture: the page in black on white, with coloured overlays drawn over it.

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
};

struct Colour {
    std::uint8_t r, g, b;
};

// A binary overlay of the page's size and the colour its set pixels are painted in.
struct Overlay {
    _qk_image* image;
    Colour colour;
};

_qk_image* NewOverlay(_qk_image* page) {
    return QKImageGenerateEmpty(page->width, page->height, QK_PIXEL_BINARY, 0, 0);
}

// The frame of a box drawn one pixel outside it with the library's frame drawing (right
// and bottom inclusive there), so that the pixels inside stay visible.
void DrawBox(_qk_image* overlay, const _qk_rect& box) {
    QKImageRectBoundSet(overlay, std::max(box.left - 1, 0), std::max(box.top - 1, 0),
                        std::min<int>(box.right, overlay->width - 1),
                        std::min<int>(box.bottom, overlay->height - 1), 1);
}

// Paints page and overlays into an RGB picture `width` x `height`, the page's own size
// (the library image may be wider, up to a whole byte); page pixels stay black, and
// the first overlay that covers a clear pixel gives its colour.
Picture Paint(_qk_image* page, const std::vector<Overlay>& overlays, int width, int height) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.rgb.assign(static_cast<std::size_t>(picture.width) * picture.height * 3, 255);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            std::uint8_t* p = &picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3];
            if (QKImagePixelGet(page, x, y)) {
                p[0] = p[1] = p[2] = 0;
                continue;
            }
            for (const Overlay& overlay : overlays)
                if (overlay.image && QKImagePixelGet(overlay.image, x, y)) {
                    p[0] = overlay.colour.r;
                    p[1] = overlay.colour.g;
                    p[2] = overlay.colour.b;
                    break;
                }
        }
    return picture;
}

// The picture `factor` times smaller: each block of factor x factor pixels becomes one,
// the mean of the drawn (coloured) pixels when the block has any, so that one-pixel box
// lines stay solid, and else the mean grey of the page.
Picture Reduce(const Picture& picture, int factor) {
    Picture small;
    small.width = (picture.width + factor - 1) / factor;
    small.height = (picture.height + factor - 1) / factor;
    small.rgb.resize(static_cast<std::size_t>(small.width) * small.height * 3);
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x) {
            long all[3] = {0, 0, 0}, drawn[3] = {0, 0, 0};
            int all_count = 0, drawn_count = 0;
            for (int v = y * factor; v < std::min((y + 1) * factor, picture.height); ++v)
                for (int u = x * factor; u < std::min((x + 1) * factor, picture.width); ++u) {
                    const std::uint8_t* p =
                        &picture.rgb[(static_cast<std::size_t>(v) * picture.width + u) * 3];
                    const bool coloured = p[0] != p[1] || p[1] != p[2];
                    for (int c = 0; c < 3; ++c) {
                        all[c] += p[c];
                        if (coloured) drawn[c] += p[c];
                    }
                    ++all_count;
                    drawn_count += coloured;
                }
            std::uint8_t* q = &small.rgb[(static_cast<std::size_t>(y) * small.width + x) * 3];
            for (int c = 0; c < 3; ++c)
                q[c] = static_cast<std::uint8_t>(drawn_count ? drawn[c] / drawn_count
                                                             : all[c] / all_count);
        }
    return small;
}

bool WritePpm(const std::string& path, const Picture& picture) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::fprintf(file, "P6\n%d %d\n255\n", picture.width, picture.height);
    const bool written =
        std::fwrite(picture.rgb.data(), 1, picture.rgb.size(), file) == picture.rgb.size();
    return std::fclose(file) == 0 && written;
}

#ifdef QK_DEMO_HAVE_PNG
bool WritePng(const std::string& path, const Picture& picture) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
                 static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y)
        png_write_row(png, const_cast<png_bytep>(
                               &picture.rgb[static_cast<std::size_t>(y) * picture.width * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}
const char kPictureName[] = "page_demo.png";
#else
const char kPictureName[] = "page_demo.ppm";
#endif

bool WritePicture(const std::string& path, const Picture& picture) {
#ifdef QK_DEMO_HAVE_PNG
    const bool ppm = path.size() >= 4 && path.compare(path.size() - 4, 4, ".ppm") == 0;
    return ppm ? WritePpm(path, picture) : WritePng(path, picture);
#else
    return WritePpm(path, picture);
#endif
}

// ---------------------------------------------------------------------------

int Usage() {
    std::fprintf(stderr,
                 "usage: qk_page_demo [page.pbm] [-o picture.png|picture.ppm] [-s factor]\n");
    return 2;
}

// Rule lines printed of each direction (all are drawn).
constexpr int kRulesShown = 8;

void PrintComponent(int rank, const _qk_cc* cc) {
    std::printf("  %2d. box (%d, %d) to (%d, %d), %d x %d, %d pixels set\n", rank, cc->rect.left,
                cc->rect.top, cc->rect.right, cc->rect.bottom, cc->width, cc->height,
                cc->pixel_count);
}

}  // namespace

int main(int argc, char** argv) {
    std::string input, output = kPictureName;
    int factor = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0) {
            if (++i == argc) return Usage();
            output = argv[i];
        } else if (std::strcmp(argv[i], "-s") == 0) {
            if (++i == argc) return Usage();
            factor = std::atoi(argv[i]);
            if (factor < 1 || factor > 64) return Usage();
        } else if (argv[i][0] == '-' || !input.empty()) {
            return Usage();
        } else {
            input = argv[i];
        }
    }

    PbmPage raster;
    if (input.empty()) {
        raster = GeneratedPage();
    } else {
        std::string error;
        if (!ReadPbm(input, raster, &error)) {
            std::fprintf(stderr, "qk_page_demo: %s: %s\n", input.c_str(), error.c_str());
            return 1;
        }
    }

    QKToolBoxInit();
    // 1. The caller's raster becomes a library image (rows are already packed MSB
    //    first, 1 = black, so the binary copy takes whole bytes).
    _qk_rect whole;
    QKRectAssign(&whole, 0, 0, raster.width, raster.height);
    _qk_image* page = QKImageGenerate(&whole, QK_CONVERT_BINARY, raster.bits.data(),
                                      static_cast<unsigned short>(raster.stride), 0, 300, 300);
    if (!page) {
        std::fprintf(stderr, "qk_page_demo: out of memory\n");
        return 1;
    }

    // 2. An option record for the whole page, set pixels, 8-connected, full resolution,
    //    and the extraction.
    _qk_getcc_option* option = QKGetCCOptionCreate(page, nullptr, QK_GETCC_BLACK, 1, 1);
    const auto start = std::chrono::steady_clock::now();
    _qk_cc_line* list = QKCCLineGet(option);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    // 3. Top to bottom, left to right among equal tops.
    QKCCLineSort(list, 80);

    std::printf("page: %d x %d pixels%s\n", raster.width, raster.height,
                input.empty() ? " (generated)" : "");
    if (!list) {
        std::printf("no components\n");
    } else {
        long count = 0;
        for (_qk_cc* cc = list->head; cc; cc = cc->next)
            ++count;
        std::printf("components: %ld (set pixels, 8-connected), extracted in %.1f ms\n", count, ms);
        std::printf(
            "list: box (%d, %d) to (%d, %d), count %d, height max %d mean %d, "
            "width max %d mean %d\n",
            list->rect.left, list->rect.top, list->rect.right, list->rect.bottom, list->cc_count,
            list->max_height, list->mean_height, list->max_width, list->mean_width);
        std::printf("first components from the top:\n");
        int rank = 0;
        for (_qk_cc* cc = list->head; cc && rank < 3; cc = cc->next)
            PrintComponent(++rank, cc);

        // 4. The largest ones, from a deep copy ordered by area, largest first, with
        //    their holes (the enclosed clear regions).
        _qk_cc_line* by_area = QKCCLineCopy(list, 1);
        QKCCLineSort(by_area, 110);
        std::printf("largest components and their holes:\n");
        rank = 0;
        for (_qk_cc* cc = by_area ? by_area->head : nullptr; cc && rank < 5; cc = cc->next) {
            PrintComponent(++rank, cc);
            _qk_cc_line* holes = QKCCFindHole(cc);
            if (holes)
                std::printf("      holes: %d, the largest at (%d, %d) to (%d, %d), %d pixels\n",
                            holes->cc_count, holes->head->rect.left, holes->head->rect.top,
                            holes->head->rect.right, holes->head->rect.bottom,
                            holes->head->pixel_count);
            else
                std::printf("      no hole\n");
            QKCCLineFree(holes);
        }
        QKCCLineFree(by_area);
    }

    // 5. The same page without specks of at most 2 pixels.
    QKGetCCOptionPropertySet(option, QK_GETCC_BLACK | QK_GETCC_REMOVE_SMALL);
    QKGetCCOptionRemoveSmallCCSet(option, 2);
    _qk_cc_line* clean = QKCCLineGet(option);
    long kept = 0;
    for (_qk_cc* cc = clean ? clean->head : nullptr; cc; cc = cc->next)
        ++kept;
    std::printf("without specks of at most 2 pixels: %ld components\n", kept);

    // 6. Measures of the page: the stroke width (the most frequent run length of rows
    //    and columns), the rule lines, and the text lines as the runs of the rows that
    //    the boxes of the components other than specks cover.
    std::vector<Overlay> overlays;
    _qk_cc_line* horizontal_rules = QKCCLineSelectHorizontalLine(list);
    _qk_cc_line* vertical_rules = QKCCLineSelectVerticalLine(list);
    _qk_array* text_lines = nullptr;
    QKCCLineGetProjectionCuts(clean, 0, &text_lines, nullptr);
    if (list) {
        std::printf("stroke width: %d pixels\n",
                    QKCCLineStrokeWidth(list, QK_CC_STROKE_ROWS | QK_CC_STROKE_COLUMNS));
        _qk_image* rules = NewOverlay(page);
        for (_qk_cc_line* found : {horizontal_rules, vertical_rules}) {
            const bool across = found == horizontal_rules;
            std::printf("%s rule lines: %d\n", across ? "horizontal" : "vertical",
                        found ? found->cc_count : 0);
            int shown = 0;
            for (_qk_cc* cc = found ? found->head : nullptr; cc; cc = cc->next, ++shown) {
                if (shown < kRulesShown)
                    std::printf("  (%d, %d) to (%d, %d)\n", cc->rect.left, cc->rect.top,
                                cc->rect.right, cc->rect.bottom);
                else if (shown == kRulesShown)
                    std::printf("  ...\n");
                if (rules) DrawBox(rules, cc->rect);
            }
        }
        const int count = QKArrayGetElementNumber(text_lines);
        std::printf("text lines from the row cuts of the components other than specks: %d\n",
                    count);
        _qk_image* cuts = NewOverlay(page);
        for (int i = 0; i < count; ++i) {
            const _qk_run* line = static_cast<const _qk_run*>(QKArrayGetElement(text_lines, i));
            if (i < 5 || i == count - 1)
                std::printf("  %2d. rows %d to %d\n", i + 1, line->start, line->end - 1);
            else if (i == 5)
                std::printf("  ...\n");
            // The gap rows just outside each line, across the page.
            if (cuts && line->start > 0)
                QKImageLineSet(cuts, 0, line->start - 1, page->width, line->start - 1, 1);
            if (cuts && line->end < page->height)
                QKImageLineSet(cuts, 0, line->end, page->width, line->end, 1);
        }
        overlays.push_back({rules, {30, 60, 230}});
        overlays.push_back({cuts, {40, 170, 60}});
        _qk_image* boxes = NewOverlay(page);
        for (_qk_cc* cc = boxes ? list->head : nullptr; cc; cc = cc->next)
            DrawBox(boxes, cc->rect);
        overlays.push_back({boxes, {230, 40, 40}});
    }

    int status = 0;
    Picture picture = Paint(page, overlays, raster.width, raster.height);
    if (factor > 1) picture = Reduce(picture, factor);
    if (WritePicture(output, picture)) {
        std::printf(
            "picture: %s (component boxes in red, rule lines in blue, text line cuts in green)\n",
            output.c_str());
    } else {
        std::fprintf(stderr, "qk_page_demo: cannot write %s\n", output.c_str());
        status = 1;
    }
    for (const Overlay& overlay : overlays)
        QKImageFree(overlay.image);
    QKArrayDestroy(text_lines);
    QKCCLineFree(horizontal_rules);
    QKCCLineFree(vertical_rules);
    QKCCLineFree(clean);

    // 7. Everything handed out goes back.
    QKCCLineFree(list);
    QKGetCCOptionFree(option);
    QKImageFree(page);
    QKToolBoxTerm();
    return status;
}
