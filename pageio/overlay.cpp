#include "overlay.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "atomic_file.h"

namespace qkpage {
namespace {

// In rising order of importance, which a reduced picture keeps: the page's black over
// the component boxes, so that text stays readable.
enum Colour : std::uint8_t { kWhite, kComponent, kBlack, kHole, kLine, kRule };

const png_color kPalette[] = {{255, 255, 255}, {70, 130, 255}, {0, 0, 0},
                              {255, 150, 0},   {0, 170, 60},   {230, 20, 20}};

// One palette index a pixel.
class Canvas {
  public:
    explicit Canvas(const Raster& bitmap)
        : width_(bitmap.width), height_(bitmap.height), pixels_(std::size_t(width_) * height_) {
        for (int y = 0; y < height_; ++y) {
            const std::uint8_t* bits = &bitmap.pixels[y * bitmap.stride];
            std::uint8_t* out = row(y);
            // Whole white bytes, most of a page, are skipped.
            for (int x = 0; x < width_; x += 8)
                if (const std::uint8_t byte = bits[x / 8])
                    for (int k = 0; k < 8 && x + k < width_; ++k)
                        if (byte & (0x80 >> k)) out[x + k] = kBlack;
        }
    }

    // The frame `margin` pixels outside the box, `thickness` pixels wide, clipped.
    void frame(const Box& box, int margin, int thickness, Colour colour) {
        for (int k = 0; k < thickness; ++k) {
            const int left = box.left - margin - k, right = box.right - 1 + margin + k;
            const int top = box.top - margin - k, bottom = box.bottom - 1 + margin + k;
            for (int x = left; x <= right; ++x) {
                put(x, top, colour);
                put(x, bottom, colour);
            }
            for (int y = top; y <= bottom; ++y) {
                put(left, y, colour);
                put(right, y, colour);
            }
        }
    }

    // Recolours the set pixels inside the box.
    void tint(const Box& box, Colour colour) {
        for (int y = std::max(box.top, 0); y < std::min(box.bottom, height_); ++y)
            for (int x = std::max(box.left, 0); x < std::min(box.right, width_); ++x)
                if (at(x, y) != kWhite) at(x, y) = colour;
    }

    // Paints the clear pixels inside the box.
    void fill_clear(const Box& box, Colour colour) {
        for (int y = std::max(box.top, 0); y < std::min(box.bottom, height_); ++y)
            for (int x = std::max(box.left, 0); x < std::min(box.right, width_); ++x)
                if (at(x, y) == kWhite) at(x, y) = colour;
    }

    // The picture `scale` times smaller: the most important colour of each cell.
    void reduce(int scale) {
        if (scale <= 1) return;
        const int width = (width_ + scale - 1) / scale, height = (height_ + scale - 1) / scale;
        std::vector<std::uint8_t> reduced(std::size_t(width) * height, kWhite);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                std::uint8_t& cell = reduced[std::size_t(y / scale) * width + x / scale];
                cell = std::max(cell, at(x, y));
            }
        width_ = width;
        height_ = height;
        pixels_ = std::move(reduced);
    }

    int width() const { return width_; }
    int height() const { return height_; }
    std::uint8_t* row(int y) { return &pixels_[std::size_t(y) * width_]; }

  private:
    std::uint8_t& at(int x, int y) { return pixels_[std::size_t(y) * width_ + x]; }
    void put(int x, int y, Colour colour) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_) at(x, y) = colour;
    }

    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
};

void paint(Canvas& canvas, const PageAnalysis& analysis) {
    for (const Component& component : analysis.components)
        canvas.frame(component.box, 1, 1, kComponent);
    for (const ComponentHoles& entry : analysis.holes)
        for (const Component& hole : entry.holes)
            canvas.fill_clear(hole.box, kHole);
    for (const TextLine& line : analysis.lines)
        canvas.frame(line.box, 3, 2, kLine);
    for (const auto* rules : {&analysis.horizontal_rules, &analysis.vertical_rules})
        for (const Box& rule : *rules) {
            canvas.tint(rule, kRule);
            canvas.frame(rule, 2, 2, kRule);
        }
}

// Keeps the system's reason of a failed write (errno, still that of the write when
// libpng reports it) in the int that the error pointer points to.
void on_error(png_structp png, png_const_charp) {
    *static_cast<int*>(png_get_error_ptr(png)) = errno ? errno : EIO;
    png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp) {}

// The libpng calls that may jump back to encode(); nothing here needs destroying on the
// way, and being out of line no local of encode() lives across the jump.
[[gnu::noinline]] void encode_page(png_structp png, png_infop info, FILE* file, Canvas& canvas) {
    png_init_io(png, file);
    png_set_IHDR(png, info, canvas.width(), canvas.height(), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, kPalette, sizeof kPalette / sizeof kPalette[0]);
    // Large flat areas: the fastest level still compresses well and keeps big pages quick.
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);  // runs of one colour: quick and small
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int y = 0; y < canvas.height(); ++y)
        png_write_row(png, canvas.row(y));
    png_write_end(png, nullptr);
}

bool encode(png_structp png, png_infop info, FILE* file, Canvas& canvas) {
    if (setjmp(png_jmpbuf(png))) return false;
    encode_page(png, info, file, canvas);
    return true;
}

}  // namespace

bool WriteOverlay(std::FILE* file, const Raster& bitmap, const PageAnalysis& analysis, int scale,
                  std::string* error) {
    Canvas canvas(bitmap);
    paint(canvas, analysis);
    canvas.reduce(scale);
    int failure = 0;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_error, on_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    errno = 0;
    const bool written = png && info && encode(png, info, file, canvas);
    png_destroy_write_struct(&png, &info);
    if (!written && error) *error = std::strerror(failure ? failure : ENOMEM);
    return written;
}

bool WriteOverlay(const std::string& path, const Raster& bitmap, const PageAnalysis& analysis,
                  int scale, std::string* error) {
    AtomicFile file;
    if (!file.Open(path, error)) return false;
    std::string why;
    if (!WriteOverlay(file.stream(), bitmap, analysis, scale, &why)) {
        if (error) *error = "cannot write " + path + ": " + why;
        return false;
    }
    return file.Commit(path, error);
}

}  // namespace qkpage
