// JPEG pages through libjpeg, read from memory. Grey pages stay grey; every other colour
// space becomes red, green and blue (CMYK and YCCK by the inverted convention of the
// Adobe marker when it is there). A file cut short is refused, where the decoder alone
// would fill the missing rows with grey. The page is turned as its Exif orientation says,
// as viewers and browsers show it.

#include <csetjmp>
#include <vector>
// clang-format off
#include <cstdio>  // before jpeglib.h, which uses FILE and size_t
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "read_internal.h"

namespace qkpage {
namespace {

// The most pixels a byte of a JPEG file can stand for. A blank baseline page with
// optimised tables costs two bits a block of 64 pixels (256 pixels a byte) and a
// progressive one about half that; the margin leaves room for arithmetic coding.
constexpr std::uint64_t kJpegMostPixelsPerByte = 4096;

// libjpeg's error manager first, so that the decoder's pointer to it is one to this.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    std::string message;
};

[[noreturn]] void on_error(j_common_ptr decoder) {
    auto* errors = reinterpret_cast<JpegErrors*>(decoder->err);
    char text[JMSG_LENGTH_MAX];
    (*decoder->err->format_message)(decoder, text);
    errors->message = text;
    std::longjmp(errors->jump, 1);
}

// Warnings and traces are dropped, but the end of the data before the end of the page
// is an error: libjpeg's manual allows leaving the decoder from here.
void on_message(j_common_ptr decoder, int level) {
    if (level >= 0 || decoder->err->msg_code != JWRN_JPEG_EOF) return;
    auto* errors = reinterpret_cast<JpegErrors*>(decoder->err);
    errors->message = "truncated";
    std::longjmp(errors->jump, 1);
}

void on_output(j_common_ptr) {}

// Dots per inch from the JFIF density, when it is given per inch or per centimetre.
void read_resolution(const jpeg_decompress_struct& decoder, Raster& page) {
    if (!decoder.saw_JFIF_marker) return;
    constexpr double kCentimetresPerInch = 2.54;
    if (decoder.density_unit == 1) {
        page.x_resolution = decoder.X_density;
        page.y_resolution = decoder.Y_density;
    } else if (decoder.density_unit == 2) {
        page.x_resolution = static_cast<int>(decoder.X_density * kCentimetresPerInch + 0.5);
        page.y_resolution = static_cast<int>(decoder.Y_density * kCentimetresPerInch + 0.5);
    }
}

// One row of CMYK samples as red, green and blue. With the Adobe marker the samples are
// stored inverted (255 is no ink), which is what nearly every CMYK JPEG holds.
void cmyk_to_rgb(const std::uint8_t* in, std::uint8_t* out, unsigned width, bool inverted) {
    for (unsigned x = 0; x < width; ++x, in += 4, out += 3) {
        const int k = inverted ? in[3] : 255 - in[3];
        for (int c = 0; c < 3; ++c) {
            const int ink = inverted ? in[c] : 255 - in[c];
            out[c] = static_cast<std::uint8_t>((ink * k + 127) / 255);
        }
    }
}

struct JpegState {
    const std::uint8_t* data;
    std::size_t size;
    Raster page;
    std::vector<std::uint8_t> cmyk_row;
    int orientation = 1;  // Exif's, 1 when the file has none
};

// The orientation of the first Exif block among the markers libjpeg kept.
int exif_orientation(const jpeg_decompress_struct& decoder) {
    for (jpeg_saved_marker_ptr marker = decoder.marker_list; marker; marker = marker->next)
        if (marker->marker == JPEG_APP0 + 1) {
            const int orientation = ExifOrientation(marker->data, marker->data_length);
            if (orientation != 1) return orientation;
        }
    return 1;
}

// The decoding proper, whose libjpeg calls may jump back to decode(). Only `state` (owned
// by the caller) is written, so the jump leaves nothing half-destroyed. Kept out of line
// so that no local of the function that calls setjmp lives across the jump.
[[gnu::noinline]] bool decode_page(jpeg_decompress_struct& decoder, const DecodeLimits& limits,
                                   JpegState& state, std::string& message) {
    jpeg_mem_src(&decoder, state.data, static_cast<unsigned long>(state.size));
    constexpr unsigned kLongestMarker = 0xFFFF;
    jpeg_save_markers(&decoder, JPEG_APP0 + 1, kLongestMarker);
    jpeg_read_header(&decoder, TRUE);
    state.orientation = exif_orientation(decoder);
    const std::uint64_t width = decoder.image_width;
    const std::uint64_t height = decoder.image_height;
    if (!WithinLimits(width, height, limits, message)) return false;
    if (width * height > kJpegMostPixelsPerByte * state.size) {
        message = "truncated (" + std::to_string(width) + " x " + std::to_string(height) +
                  " pixels cannot be held in " + std::to_string(state.size) + " bytes)";
        return false;
    }
    Raster& page = state.page;
    page.format = "jpeg";
    page.compression = decoder.progressive_mode ? "jpeg-progressive" : "jpeg";
    page.bits_per_sample = decoder.data_precision;
    page.samples_per_pixel = decoder.num_components;
    read_resolution(decoder, page);
    const bool cmyk = decoder.jpeg_color_space == JCS_CMYK || decoder.jpeg_color_space == JCS_YCCK;
    const bool grey = decoder.jpeg_color_space == JCS_GRAYSCALE;
    decoder.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&decoder);
    page.kind = grey ? PixelKind::kGrey : PixelKind::kColour;
    page.width = static_cast<int>(width);
    page.height = static_cast<int>(height);
    page.stride = static_cast<std::size_t>(width) * (grey ? 1 : 3);
    page.pixels.resize(page.stride * height);
    if (cmyk) state.cmyk_row.resize(static_cast<std::size_t>(width) * 4);
    while (decoder.output_scanline < decoder.output_height) {
        std::uint8_t* row = &page.pixels[decoder.output_scanline * page.stride];
        JSAMPROW target = cmyk ? state.cmyk_row.data() : row;
        if (jpeg_read_scanlines(&decoder, &target, 1) != 1) {
            message = "truncated";
            return false;
        }
        if (cmyk)
            cmyk_to_rgb(state.cmyk_row.data(), row, decoder.output_width, decoder.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&decoder);
    return true;
}

// Makes the decoder (`created` then set) and decodes; false when libjpeg gave up.
bool decode(jpeg_decompress_struct& decoder, JpegErrors& errors, const DecodeLimits& limits,
            JpegState& state, bool& created) {
    if (setjmp(errors.jump)) return false;
    jpeg_create_decompress(&decoder);
    created = true;
    return decode_page(decoder, limits, state, errors.message);
}

}  // namespace

bool DecodeJpegPages(const std::uint8_t* data, std::size_t size, const DecodeLimits& limits,
                     const PageSink& sink, std::string* error) {
    JpegState state{data, size, {}, {}, 1};
    JpegErrors errors;
    jpeg_decompress_struct decoder;
    decoder.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = on_error;
    errors.manager.emit_message = on_message;
    errors.manager.output_message = on_output;
    bool created = false;
    bool decoded = false;
    try {
        decoded = decode(decoder, errors, limits, state, created);
    } catch (...) {  // out of memory for the pixels: release libjpeg's state on the way
        jpeg_destroy_decompress(&decoder);
        throw;
    }
    if (created) jpeg_destroy_decompress(&decoder);
    if (!decoded) {
        if (error) *error = errors.message.empty() ? "bad JPEG file" : errors.message;
        return false;
    }
    ApplyOrientation(state.page, state.orientation);
    sink(std::move(state.page), 0);
    return true;
}

}  // namespace qkpage
