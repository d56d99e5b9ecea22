// TIFF pages through libtiff, read from memory. Bitonal and 8-bit grey pages are read
// as they are stored, strips line by line (CCITT G3 and G4 pages included) and tiles
// tile by tile; every other layout goes through libtiff's RGBA reader.

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "read_image.h"
#include "read_internal.h"

namespace qkpage {
namespace {

// The one object libtiff's callbacks share: the byte callbacks get it as their handle and on_error
// gets it as user data. It borrows `data`, so the caller's buffer must outlive it.
struct TiffMemory {
    const std::uint8_t* data;
    std::size_t size;
    // May lie past `size` after a seek, so readers compare the two before subtracting.
    std::uint64_t pos = 0;
    std::string message;  // the first error libtiff reported since it was last cleared
};

// Copies what is left when fewer bytes remain than asked for: with size 100 and pos 90, a request
// for 20 returns 10, and the next one returns 0.
tmsize_t read_proc(thandle_t handle, void* out, tmsize_t count) {
    auto* memory = static_cast<TiffMemory*>(handle);
    // This test has to come before the subtraction below, which is unsigned and would wrap to a
    // huge count if pos were past the end.
    if (count <= 0 || memory->pos >= memory->size) return 0;
    const std::uint64_t available = memory->size - memory->pos;
    const std::uint64_t got = std::min<std::uint64_t>(available, static_cast<std::uint64_t>(count));
    std::memcpy(out, memory->data + memory->pos, got);
    memory->pos += got;
    return static_cast<tmsize_t>(got);
}

// The file is opened with "r", and reporting zero bytes written keeps the caller's const buffer
// unchanged.
tmsize_t write_proc(thandle_t, void*, tmsize_t) {
    return 0;
}

// SEEK_SET matches neither test and leaves the base at 0. A target past the end is accepted here;
// read_proc then returns 0 bytes.
toff_t seek_proc(thandle_t handle, toff_t offset, int whence) {
    auto* memory = static_cast<TiffMemory*>(handle);
    std::uint64_t base = 0;
    if (whence == SEEK_CUR) base = memory->pos;
    if (whence == SEEK_END) base = memory->size;
    // Tested by subtraction before the addition is made, so the sum cannot wrap round to a small,
    // valid-looking position.
    if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
    memory->pos = base + offset;
    return memory->pos;
}

// Nothing is released, since the buffer belongs to the caller of DecodeTiffFile.
int close_proc(thandle_t) {
    return 0;
}

toff_t size_proc(thandle_t handle) {
    return static_cast<TiffMemory*>(handle)->size;
}

// Hands libtiff the whole buffer as a mapped file, so it can use the bytes without going through
// read_proc. The const_cast is there only because the callback's type asks for a mutable pointer.
// Returning 1 says that the mapping succeeded.
int map_proc(thandle_t handle, void** base, toff_t* size) {
    auto* memory = static_cast<TiffMemory*>(handle);
    *base = const_cast<std::uint8_t*>(memory->data);
    *size = memory->size;
    return 1;
}

// Empty because map_proc allocated nothing.
void unmap_proc(thandle_t, void*, toff_t) {}

// Keeps the first error and drops later ones until DecodeTiffFile clears the message. The nonzero
// result tells libtiff the error is handled, so its global handler does not print it as well.
int on_error(TIFF*, void* user_data, const char* module, const char* format, va_list args) {
    auto* memory = static_cast<TiffMemory*>(user_data);
    if (memory->message.empty()) {
        char text[512];
        // Longer messages are cut to 511 characters and the terminating zero.
        std::vsnprintf(text, sizeof text, format, args);
        std::string line = module && *module ? std::string(module) + ": " + text : text;
        // Some of libtiff's messages run over several lines: errors here take one.
        std::string joined;
        // Each run of blanks and line breaks becomes one space, and leading ones vanish because
        // `joined` is still empty: "a:\n  b" turns into "a: b".
        for (char c : line)
            if (!(c == '\n' || c == '\r' || c == '\t' || c == ' ') ||
                (!joined.empty() && joined.back() != ' '))
                joined += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
        // The loop above can leave a space at the end when the message ended in a line break.
        while (!joined.empty() && joined.back() == ' ')
            joined.pop_back();
        memory->message = joined;
    }
    return 1;
}

int on_warning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// The name stored in Raster::compression. A code not listed keeps its number, so 50000 gives "code
// 50000".
std::string compression_name(int code) {
    switch (code) {
        case COMPRESSION_NONE:
            return "none";
        case COMPRESSION_CCITTRLE:
            return "ccitt-rle";
        case COMPRESSION_CCITTFAX3:
            return "ccitt-g3";
        case COMPRESSION_CCITTFAX4:
            return "ccitt-g4";
        case COMPRESSION_LZW:
            return "lzw";
        // The old and the new JPEG codes share one name, as do the two deflate codes below.
        case COMPRESSION_OJPEG:
        case COMPRESSION_JPEG:
            return "jpeg";
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_DEFLATE:
            return "deflate";
        case COMPRESSION_PACKBITS:
            return "packbits";
        default:
            return "code " + std::to_string(code);
    }
}

// Decodes the directory `tif` currently stands on. It never moves to another one: DecodeTiffFile
// does that and makes a new Page for each directory.
class Page {
  public:
    Page(TIFF* tif, TiffMemory& memory) : tif_(tif), memory_(memory) {}

    // Runs the cheap checks of size, limits, stored extents and depth first, and takes memory for
    // the pixels only after they pass. On failure the result is false and `page` may be partly
    // filled, so the caller must not use it.
    bool decode(const DecodeLimits& limits, Raster& page, std::string& error) {
        std::uint32_t width = 0, height = 0;
        // The photometric tag has no default in libtiff, and TIFFGetField leaves the variable
        // alone when the tag is missing. The starting value therefore decides: such a page is read
        // as 0 = white.
        std::uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE;
        std::uint16_t compression = COMPRESSION_NONE;
        if (!TIFFGetField(tif_, TIFFTAG_IMAGEWIDTH, &width) ||
            !TIFFGetField(tif_, TIFFTAG_IMAGELENGTH, &height))
            return fail(error, "no image size");
        TIFFGetFieldDefaulted(tif_, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(tif_, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetFieldDefaulted(tif_, TIFFTAG_COMPRESSION, &compression);
        TIFFGetField(tif_, TIFFTAG_PHOTOMETRIC, &photometric);
        if (width == 0 || height == 0)
            return fail(error, "empty image (" + std::to_string(width) + " x " +
                                   std::to_string(height) + " pixels)");
        if (!WithinLimits(width, height, limits, error)) return false;
        if (!stored_whole()) return fail(error, "truncated (data past the end of the file)");
        std::uint16_t sample_format = SAMPLEFORMAT_UINT;
        TIFFGetFieldDefaulted(tif_, TIFFTAG_SAMPLEFORMAT, &sample_format);
        // Depths up to 16 bits pass, but only 1 and 8 bits can take the direct path below; a 4-bit
        // or 16-bit page goes to read_rgba.
        if (bits > 16 || sample_format == SAMPLEFORMAT_IEEEFP)
            return fail(error, "unsupported depth (" + std::to_string(bits) + "-bit " +
                                   (sample_format == SAMPLEFORMAT_IEEEFP ? "floating-point " : "") +
                                   "samples)");
        page.width = static_cast<int>(width);
        page.height = static_cast<int>(height);
        page.format = "tiff";
        page.compression = compression_name(compression);
        page.bits_per_sample = bits;
        page.samples_per_pixel = samples;
        read_resolution(page);
        // Used twice: to choose the direct path, and to make read_rgba give one channel instead of
        // three.
        const bool grey_scale =
            photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK;
        // Only uncompressed data has a stored size that can be compared with the pixel count. A
        // short compressed strip shows up when it is decoded.
        if (compression == COMPRESSION_NONE && !holds_every_row(height))
            return fail(error, "truncated (fewer bytes stored than the page's pixels)");
        // A one-bit fax page or an 8-bit grey scan goes this way. A palette page also has one
        // sample, but its values are indexes, so it fails the grey_scale test and goes to
        // read_rgba.
        if (samples == 1 && grey_scale && (bits == 1 || bits == 8)) {
            const bool bitmap = bits == 1;
            const bool read = TIFFIsTiled(tif_) ? read_tiles(page, bitmap, error)
                                                : read_lines(page, bitmap, error);
            // The readers leave samples in their stored polarity, so this step must follow each
            // successful read and run just once.
            if (read) finish_samples(page, bitmap, photometric == PHOTOMETRIC_MINISWHITE);
            return read;
        }
        return read_rgba(page, grey_scale, error);
    }

  private:
    static bool fail(std::string& error, const std::string& text) {
        error = text;
        return false;
    }

    // Prefers the message on_error kept, with `fallback` for a failure libtiff did not explain.
    // DecodeTiffFile clears the message before each move to a next directory, so an earlier page's
    // error is not reported here.
    bool library_failure(std::string& error, const char* fallback) {
        return fail(error,
                    memory_.message.empty() ? fallback : "bad TIFF data: " + memory_.message);
    }

    // Whether every strip or tile lies inside the file.
    bool stored_whole() {
        const std::uint32_t count =
            TIFFIsTiled(tif_) ? TIFFNumberOfTiles(tif_) : TIFFNumberOfStrips(tif_);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t offset = TIFFGetStrileOffset(tif_, i);
            const std::uint64_t length = TIFFGetStrileByteCount(tif_, i);
            // Compares without adding offset and length, whose sum could overflow. With a size of
            // 1000 and an offset of 900, a length of 100 passes and 101 fails. The first test also
            // keeps the subtraction from wrapping.
            if (offset > memory_.size || length > memory_.size - offset) return false;
        }
        return true;
    }

    // Leaves the page's resolution as it was when the unit is "none", or when a value is missing
    // or out of range.
    void read_resolution(Raster& page) {
        float x = 0, y = 0;
        std::uint16_t unit = RESUNIT_INCH;
        TIFFGetFieldDefaulted(tif_, TIFFTAG_RESOLUTIONUNIT, &unit);
        // Turns dots per centimetre into dots per inch: 118.11 * 2.54 is just under 300, and
        // adding 0.5 before the cast rounds it to 300.
        const double per_inch = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
        if (unit == RESUNIT_NONE) return;
        // The range keeps the conversion to int defined, and a NaN fails both comparisons.
        if (TIFFGetField(tif_, TIFFTAG_XRESOLUTION, &x) && x > 0 && x < 65536)
            page.x_resolution = static_cast<int>(x * per_inch + 0.5);
        if (TIFFGetField(tif_, TIFFTAG_YRESOLUTION, &y) && y > 0 && y < 65536)
            page.y_resolution = static_cast<int>(y * per_inch + 0.5);
    }

    // Whether the strips of an uncompressed page hold all its bytes: checked before the
    // page's memory is taken, since libtiff finds a short strip only when it reads it.
    // (Tiles and separate planes are left to libtiff.)
    bool holds_every_row(std::uint32_t height) {
        std::uint16_t planar = PLANARCONFIG_CONTIG;
        TIFFGetFieldDefaulted(tif_, TIFFTAG_PLANARCONFIG, &planar);
        if (TIFFIsTiled(tif_) || planar != PLANARCONFIG_CONTIG) return true;
        std::uint64_t stored = 0;
        for (std::uint32_t i = 0; i < TIFFNumberOfStrips(tif_); ++i)
            stored += TIFFGetStrileByteCount(tif_, i);
        // The right side is the size of all rows with each padded to a whole byte: a bitmap 10
        // pixels wide and 100 high needs 2 * 100 = 200 bytes.
        return stored >= TIFFVStripSize64(tif_, height);
    }

    // Bitonal or 8-bit grey strips, line by line, as they are stored.
    bool read_lines(Raster& page, bool bitmap, std::string& error) {
        page.kind = bitmap ? PixelKind::kBitmap : PixelKind::kGrey;
        // Bitmap rows are rounded up to whole bytes, so 10 pixels take (10 + 7) / 8 = 2.
        page.stride = bitmap ? (page.width + 7) / 8 : page.width;
        // TIFFReadScanline writes a full scan line at the address it is given. If that were longer
        // than the stride, it would run into the next row and, on the last one, past the buffer.
        if (static_cast<std::uint64_t>(TIFFScanlineSize64(tif_)) != page.stride)
            return fail(error, "unsupported line layout");
        page.pixels.resize(page.stride * page.height);
        // Rows are asked for in rising order, as libtiff decodes a compressed strip from its start
        // and cannot jump about in it cheaply.
        for (int y = 0; y < page.height; ++y)
            if (TIFFReadScanline(tif_, &page.pixels[y * page.stride], y, 0) < 0)
                return library_failure(error, "cannot decode the page");
        return true;
    }

    // Bitonal or 8-bit grey tiles, one at a time, into the page's rows. Tile widths are
    // multiples of 16 pixels, so every tile starts on a byte of the row.
    bool read_tiles(Raster& page, bool bitmap, std::string& error) {
        // Stay zero when a tag is missing, which the check below refuses.
        std::uint32_t tile_width = 0, tile_height = 0;
        TIFFGetField(tif_, TIFFTAG_TILEWIDTH, &tile_width);
        TIFFGetField(tif_, TIFFTAG_TILELENGTH, &tile_height);
        const std::uint64_t tile_row = bitmap ? tile_width / 8 : tile_width;
        // A zero tile size would keep the loops below from advancing. A width that is a multiple
        // of 8 makes left / 8 exact for bitmaps, and the row size check ties libtiff's layout to
        // the size of the `tile` buffer.
        if (tile_width == 0 || tile_height == 0 || tile_width % 8 != 0 ||
            static_cast<std::uint64_t>(TIFFTileRowSize64(tif_)) != tile_row)
            return fail(error, "unsupported tile layout");
        page.kind = bitmap ? PixelKind::kBitmap : PixelKind::kGrey;
        page.stride = bitmap ? (page.width + 7) / 8 : page.width;
        page.pixels.resize(page.stride * page.height);
        // Holds a full tile even at the page's edges, because TIFFReadTile delivers whole tiles;
        // the surplus is cut off when copying.
        std::vector<std::uint8_t> tile(tile_row * tile_height);
        const std::uint32_t width = page.width, height = page.height;
        for (std::uint32_t top = 0; top < height; top += tile_height)
            for (std::uint32_t left = 0; left < width; left += tile_width) {
                if (TIFFReadTile(tif_, tile.data(), left, top, 0, 0) < 0)
                    return library_failure(error, "cannot decode the page");
                const std::size_t first = bitmap ? left / 8 : left;
                // Cuts the padding off the right edge. A bitmap 100 pixels wide has a stride of
                // 13, so with tiles 64 wide the second starts at byte 8 and gives min(8, 5) = 5
                // bytes.
                const std::size_t bytes = std::min<std::size_t>(tile_row, page.stride - first);
                // Does the same at the bottom: a page 100 high with tiles 64 high takes 64 rows,
                // then 36.
                const std::uint32_t rows = std::min(tile_height, height - top);
                for (std::uint32_t r = 0; r < rows; ++r)
                    std::memcpy(&page.pixels[(top + r) * page.stride + first], &tile[r * tile_row],
                                bytes);
            }
        return true;
    }

    // Stored samples turned to 1 = black (bitmaps) or 0 = black (grey), and the bits
    // after a bitmap row's last pixel cleared.
    static void finish_samples(Raster& page, bool bitmap, bool min_is_white) {
        // Bitmaps need inverting when 0 is stored as black, grey pages when 0 is stored as white.
        // In the other two cases the samples already have the wanted polarity.
        if (bitmap != min_is_white)
            for (std::uint8_t& byte : page.pixels)
                byte = static_cast<std::uint8_t>(~byte);
        if (bitmap && page.width % 8 != 0) {
            // For a width of 10, two pixels are left in the last byte and the mask is 0xC0. It
            // must come after the inversion, which would set the cleared bits again. Whole-byte
            // widths are skipped, as the shift by 8 would wipe eight real pixels.
            const auto mask = static_cast<std::uint8_t>(0xFF << (8 - page.width % 8));
            for (int y = 0; y < page.height; ++y)
                page.pixels[(y + 1) * page.stride - 1] &= mask;
        }
    }

    // Any other layout as RGBA, composed over white; grey when the photometric says the
    // page has no colour.
    bool read_rgba(Raster& page, bool grey, std::string& error) {
        char why[1024] = "";
        // TIFFRGBAImageOK writes its reason into `why`, so an unsupported layout is refused before
        // the raster is allocated.
        if (!TIFFRGBAImageOK(tif_, why)) return fail(error, std::string("unsupported: ") + why);
        const std::size_t count = static_cast<std::size_t>(page.width) * page.height;
        std::vector<std::uint32_t> rgba(count);
        // The top-left orientation puts the first row first, as in the other readers. The final 1
        // makes libtiff stop at the first error, so a damaged page fails instead of coming back
        // partly filled.
        if (!TIFFReadRGBAImageOriented(tif_, page.width, page.height, rgba.data(),
                                       ORIENTATION_TOPLEFT, 1))
            return library_failure(error, "cannot decode the page");
        const int channels = grey ? 1 : 3;
        page.kind = grey ? PixelKind::kGrey : PixelKind::kColour;
        page.stride = static_cast<std::size_t>(page.width) * channels;
        page.pixels.resize(count * channels);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t pixel = rgba[i];
            const std::uint32_t alpha = TIFFGetA(pixel);
            const std::uint32_t colour[3] = {TIFFGetR(pixel), TIFFGetG(pixel), TIFFGetB(pixel)};
            // A grey page takes only the first colour, red.
            for (int c = 0; c < channels; ++c)
                page.pixels[i * channels + c] = static_cast<std::uint8_t>(
                    (colour[c] * alpha + 255 * (255 - alpha) + 127) / 255);
        }
        return true;
    }

    // Borrowed: the unique_ptr in DecodeTiffFile closes it.
    TIFF* tif_;
    TiffMemory& memory_;
};

// Whether the header points at a first directory past the end of the file, as in a file
// cut short (libtiff writes the directories after the pixels).
bool first_directory_missing(const std::uint8_t* data, std::size_t size) {
    // Called only once opening has failed, to choose the clearer error text. A file too short to
    // hold the header's offset counts as cut.
    if (size < 8) return true;
    const bool little = data[0] == 'I';
    // BigTIFF has version 43, which is '+', in byte 2 or 3 depending on the byte order. Its
    // directory offset is 8 bytes at position 8, against 4 bytes at position 4 in a classic file.
    const bool big_tiff = data[2] == '+' || data[3] == '+';
    const std::size_t at = big_tiff ? 8 : 4, length = big_tiff ? 8 : 4;
    if (size < at + length) return true;
    // Built from the lowest byte up. In a big-endian classic file with 00 00 01 00 at position 4,
    // i = 1 picks byte 6 and gives 256.
    std::uint64_t offset = 0;
    for (std::size_t i = 0; i < length; ++i)
        offset |= std::uint64_t{data[at + (little ? i : length - 1 - i)]} << (8 * i);
    return offset >= size;
}

}  // namespace

// Returns true when the directories end, when the sink asks to stop, or when max_pages is reached.
// With `page_error` set, a failed page is reported and the walk goes on, so true does not mean
// that every page was decoded.
bool DecodeTiffFile(const std::uint8_t* data, std::size_t size, const DecodeLimits& limits,
                    const PageSink& sink, std::string* error, const PageErrorSink& page_error) {
    // Declared before `tif` so that it is destroyed after it, because TIFFClose can still call
    // back into this object.
    TiffMemory memory{data, size, 0, {}};
    const std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(
        TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    if (!options) {
        if (error) *error = "out of memory";
        return false;
    }
    // These handlers belong to this one handle, so libtiff's process-wide handlers stay as they
    // are.
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), on_error, &memory);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), on_warning, &memory);
    // A lying header can ask for huge buffers; no single one needs more than a page.
    const std::uint64_t largest = limits.max_pixels * 4 + (64u << 20);
    // The value is capped because tmsize_t is signed and a very large max_pixels would not fit.
    TIFFOpenOptionsSetMaxSingleMemAlloc(
        options.get(), static_cast<tmsize_t>(std::min<std::uint64_t>(largest, INT64_MAX)));
    const std::unique_ptr<TIFF, void (*)(TIFF*)> tif(
        TIFFClientOpenExt("page", "r", &memory, read_proc, write_proc, seek_proc, close_proc,
                          size_proc, map_proc, unmap_proc, options.get()),
        TIFFClose);
    // Takes an index from 0 and prints it from 1, so index 2 gives "page 3: ...". A negative index
    // means the error concerns the file as a whole.
    const auto fail = [&](int index, const std::string& what) {
        if (error) *error = index < 0 ? what : "page " + std::to_string(index + 1) + ": " + what;
        return false;
    };
    if (!tif && first_directory_missing(data, size))
        return fail(-1, "truncated (no page directory inside the file)");
    if (!tif)
        return fail(-1, "bad TIFF file" + (memory.message.empty() ? "" : ": " + memory.message));
    // Opening the file has already read the first directory, so each turn decodes first and moves
    // on afterwards.
    for (int index = 0; index < limits.max_pages; ++index) {
        Raster page;
        std::string why;
        if (Page(tif.get(), memory).decode(limits, page, why)) {
            // A sink that returns false has what it wants; stopping early counts as success.
            if (!sink(std::move(page), index)) return true;
        } else if (page_error) {
            page_error(index, why);
        } else {
            return fail(index, why);
        }
        // Cleared just before the move, as TIFFReadDirectory returns 0 both at the end of the list
        // and on a bad directory. Only a message left afterwards tells the two apart.
        memory.message.clear();
        if (!TIFFReadDirectory(tif.get())) {
            if (memory.message.empty()) return true;
            // The walk ends here in either case, since the next directory could not be read. The
            // error is counted against the page that would have followed.
            if (!page_error) return fail(index + 1, "bad TIFF directory: " + memory.message);
            page_error(index + 1, "bad TIFF directory: " + memory.message);
            return true;
        }
    }
    return true;
}

// With no page_error, the first failed page makes the whole call fail, though pages already given
// to the sink stay delivered.
bool DecodeTiffPages(const std::uint8_t* data, std::size_t size, const DecodeLimits& limits,
                     const PageSink& sink, std::string* error) {
    return DecodeTiffFile(data, size, limits, sink, error, {});
}

}  // namespace qkpage
