// PNG pages through libpng, read from memory. Bit depth 1 grey stays packed (inverted:
// PNG's 0 is black); everything else becomes 8-bit grey or colour, transparency
// composed over white.

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "read_image.h"

namespace qkpage {
namespace {

struct PngState {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
    std::string message;
    Raster page;
    std::vector<png_bytep> rows;
};

void on_error(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    state->message = message;
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void read_bytes(png_structp png, png_bytep out, png_size_t count) {
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    if (state->size - state->pos < count) png_error(png, "truncated");
    std::memcpy(out, state->data + state->pos, count);
    state->pos += count;
}

// Dots per inch from the pHYs chunk, when it is given per metre.
void read_resolution(png_structp png, png_infop info, Raster& page) {
    png_uint_32 x = 0, y = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &x, &y, &unit) && unit == PNG_RESOLUTION_METER) {
        page.x_resolution = static_cast<int>(x * 0.0254 + 0.5);
        page.y_resolution = static_cast<int>(y * 0.0254 + 0.5);
    }
}

// Whether the pixels the header claims can come from a file of `size` bytes: deflate
// makes at most about 1032 bytes of every byte it reads, so a header that claims more
// (a lying or cut file) is refused before the page's memory is taken.
bool fits_in_file(png_structp png, png_infop info, std::size_t size) {
    constexpr std::uint64_t kDeflateMostBytesPerByte = 1032;
    const std::uint64_t bits = std::uint64_t{png_get_bit_depth(png, info)} *
                               png_get_channels(png, info) * png_get_image_width(png, info);
    const std::uint64_t packed = (bits + 7) / 8 * png_get_image_height(png, info);
    return packed <= kDeflateMostBytesPerByte * size;
}

// Replaces samples with alpha by their colour composed over white, in place.
void compose_over_white(Raster& page, int colour_channels) {
    const std::size_t pixels = static_cast<std::size_t>(page.width) * page.height;
    const int in_channels = colour_channels + 1;
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* in = &page.pixels[i * in_channels];
        const int alpha = in[colour_channels];
        for (int c = 0; c < colour_channels; ++c)
            page.pixels[i * colour_channels + c] =
                static_cast<std::uint8_t>((in[c] * alpha + 255 * (255 - alpha) + 127) / 255);
    }
    page.pixels.resize(pixels * colour_channels);
    page.stride = static_cast<std::size_t>(page.width) * colour_channels;
}

// The decoding proper, whose libpng calls may jump back to decode(). Only `state` (owned
// by the caller) is written, so the jump leaves nothing half-destroyed. Kept out of line
// so that no local of the function that calls setjmp lives across the jump.
[[gnu::noinline]] bool decode_page(png_structp png, png_infop info, const DecodeLimits& limits,
                                   PngState& state) {
    png_set_read_fn(png, &state, read_bytes);
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_read_info(png, info);
    Raster& page = state.page;
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!WithinLimits(width, height, limits, state.message)) return false;
    if (!fits_in_file(png, info, state.size)) {
        state.message = "truncated (" + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels cannot be held in " + std::to_string(state.size) + " bytes)";
        return false;
    }
    page.width = static_cast<int>(width);
    page.height = static_cast<int>(height);
    page.format = "png";
    page.compression = "deflate";
    read_resolution(png, info, page);
    const int depth = png_get_bit_depth(png, info);
    const int colour_type = png_get_color_type(png, info);
    page.bits_per_sample = depth;
    page.samples_per_pixel = png_get_channels(png, info);
    const bool transparent = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    const bool bitmap = colour_type == PNG_COLOR_TYPE_GRAY && depth == 1 && !transparent;
    if (bitmap) {
        png_set_invert_mono(png);
    } else {
        if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
        if (colour_type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
        if (transparent) png_set_tRNS_to_alpha(png);
        if (depth == 16) png_set_strip_16(png);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const int channels = png_get_channels(png, info);
    page.stride = png_get_rowbytes(png, info);
    page.pixels.resize(page.stride * height);
    state.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        state.rows[y] = &page.pixels[y * page.stride];
    png_read_image(png, state.rows.data());
    png_read_end(png, nullptr);
    page.kind = PixelKind::kBitmap;
    if (!bitmap) {
        page.kind = channels >= 3 ? PixelKind::kColour : PixelKind::kGrey;
        if (channels == 2 || channels == 4) compose_over_white(page, channels - 1);
    }
    return true;
}

bool decode(png_structp png, png_infop info, const DecodeLimits& limits, PngState& state) {
    if (setjmp(png_jmpbuf(png))) return false;
    return decode_page(png, info, limits, state);
}

}  // namespace

bool DecodePngPages(const std::uint8_t* data, std::size_t size, const DecodeLimits& limits,
                    const PageSink& sink, std::string* error) {
    PngState state{data, size, 0, {}, {}, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, on_error, on_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        if (error) *error = "out of memory";
        return false;
    }
    bool decoded = false;
    try {
        decoded = decode(png, info, limits, state);
    } catch (...) {  // out of memory for the pixels: release libpng's state on the way
        png_destroy_read_struct(&png, &info, nullptr);
        throw;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!decoded) {
        if (error) *error = state.message.empty() ? "bad PNG file" : state.message;
        return false;
    }
    sink(std::move(state.page), 0);
    return true;
}

}  // namespace qkpage
