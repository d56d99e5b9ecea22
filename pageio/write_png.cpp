#include "write_png.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "atomic_file.h"

namespace qkpage {
namespace {

// Keeps the system's reason of a failed write (errno, still that of the write when
// libpng reports it) in the int that the error pointer points to.
void on_error(png_structp png, png_const_charp) {
    *static_cast<int*>(png_get_error_ptr(png)) = errno ? errno : EIO;
    png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp) {}

// The libpng calls that may jump back to encode(); nothing here needs destroying on the
// way, and being out of line no local of encode() lives across the jump.
[[gnu::noinline]] void encode_page(png_structp png, png_infop info, FILE* file,
                                   const PaletteCanvas& canvas, const png_color* palette,
                                   int count) {
    png_init_io(png, file);
    png_set_IHDR(png, info, canvas.width(), canvas.height(), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, count);
    // Large flat areas: the fastest level still compresses well and keeps big pages quick.
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);  // runs of one colour: quick and small
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int y = 0; y < canvas.height(); ++y)
        png_write_row(png, const_cast<png_bytep>(canvas.row(y)));
    png_write_end(png, nullptr);
}

bool encode(png_structp png, png_infop info, FILE* file, const PaletteCanvas& canvas,
            const png_color* palette, int count) {
    if (setjmp(png_jmpbuf(png))) return false;
    encode_page(png, info, file, canvas, palette, count);
    return true;
}

}  // namespace

bool WritePalettePng(std::FILE* file, const PaletteCanvas& canvas, const PaletteColour* palette,
                     int count, std::string* error) {
    std::vector<png_color> colours;
    for (int i = 0; i < count; ++i)
        colours.push_back(png_color{palette[i].red, palette[i].green, palette[i].blue});
    int failure = 0;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_error, on_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    errno = 0;
    const bool written = png && info && encode(png, info, file, canvas, colours.data(), count);
    png_destroy_write_struct(&png, &info);
    if (!written && error) *error = std::strerror(failure ? failure : ENOMEM);
    return written;
}

bool WritePalettePng(const std::string& path, const PaletteCanvas& canvas,
                     const PaletteColour* palette, int count, std::string* error) {
    AtomicFile file;
    if (!file.Open(path, error)) return false;
    std::string why;
    if (!WritePalettePng(file.stream(), canvas, palette, count, &why)) {
        if (error) *error = "cannot write " + path + ": " + why;
        return false;
    }
    return file.Commit(path, error);
}

}  // namespace qkpage
