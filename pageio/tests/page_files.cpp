#include "page_files.h"

#include <png.h>
#include <stdlib.h>
// clang-format off
#include <cstdio>  // before jpeglib.h, which uses FILE
#include <jpeglib.h>
// clang-format on
#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <iterator>

#include "binarise.h"
#include "read_image.h"

namespace {

std::uint8_t sample(const PbmPage& page, int x, int y, int dark, int light) {
    return static_cast<std::uint8_t>(page.pixel(x, y) ? dark : light);
}

std::string header(const char* magic, const PbmPage& page, int maxval) {
    std::string text = std::string(magic) + "\n# test page\n" + std::to_string(page.width) + " " +
                       std::to_string(page.height) + "\n";
    if (maxval > 0) text += std::to_string(maxval) + "\n";
    return text;
}

void append_png(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

void flush_png(png_structp) {}

std::string temp_path() {
    char name[] = "/tmp/qkpage-test-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return name;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

std::string NetpbmBytes(const PbmPage& page, Netpbm kind) {
    std::string out;
    switch (kind) {
        case Netpbm::kPlainBitmap:
            out = header("P1", page, 0);
            for (int y = 0; y < page.height; ++y) {
                for (int x = 0; x < page.width; ++x)
                    out += page.pixel(x, y) ? "1" : "0";  // no blanks between: allowed in P1
                out += '\n';
            }
            break;
        case Netpbm::kRawBitmap:
            out = header("P4", page, 0);
            out.append(page.bits.begin(), page.bits.end());
            break;
        case Netpbm::kPlainGrey:
        case Netpbm::kPlainColour:
            out = header(kind == Netpbm::kPlainGrey ? "P2" : "P3", page, 100);
            for (int y = 0; y < page.height; ++y)
                for (int x = 0; x < page.width; ++x)
                    for (int c = 0; c < (kind == Netpbm::kPlainGrey ? 1 : 3); ++c)
                        out += std::to_string(page.pixel(x, y) ? 12 : 90) + (x % 16 ? " " : "\n");
            break;
        case Netpbm::kRawGrey:
        case Netpbm::kRawColour:
            out = header(kind == Netpbm::kRawGrey ? "P5" : "P6", page, 255);
            for (int y = 0; y < page.height; ++y)
                for (int x = 0; x < page.width; ++x)
                    out.append(kind == Netpbm::kRawGrey ? 1 : 3,
                               static_cast<char>(sample(page, x, y, 30, 230)));
            break;
        case Netpbm::kRawGrey16:
            out = header("P5", page, 65535);
            for (int y = 0; y < page.height; ++y)
                for (int x = 0; x < page.width; ++x) {
                    const int value = page.pixel(x, y) ? 7000 : 60000;
                    out += static_cast<char>(value >> 8);
                    out += static_cast<char>(value & 0xFF);
                }
            break;
    }
    return out;
}

std::string PngBytes(const PbmPage& page, PngKind kind) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::string();
    }
    png_set_write_fn(png, &out, append_png, flush_png);
    const int type = kind == PngKind::kColour        ? PNG_COLOR_TYPE_RGB
                     : kind == PngKind::kColourAlpha ? PNG_COLOR_TYPE_RGB_ALPHA
                     : kind == PngKind::kPalette     ? PNG_COLOR_TYPE_PALETTE
                                                     : PNG_COLOR_TYPE_GRAY;
    const int depth = kind == PngKind::kBitmap ? 1 : kind == PngKind::kGrey16 ? 16 : 8;
    png_set_IHDR(png, info, page.width, page.height, depth, type,
                 kind == PngKind::kInterlacedGrey ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, 11811, 11811, PNG_RESOLUTION_METER);  // 300 dpi
    const png_color palette[] = {{250, 250, 250}, {20, 20, 90}};
    if (kind == PngKind::kPalette) png_set_PLTE(png, info, palette, 2);
    png_write_info(png, info);
    const int channels = type == PNG_COLOR_TYPE_RGB ? 3 : type == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 1;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(page.height) * page.width * channels *
                                   2);
    std::vector<png_bytep> pointers(page.height);
    for (int y = 0; y < page.height; ++y) {
        std::uint8_t* row = &rows[static_cast<std::size_t>(y) * page.width * channels * 2];
        pointers[y] = row;
        for (int x = 0; x < page.width; ++x) {
            const bool black = page.pixel(x, y);
            switch (kind) {
                case PngKind::kBitmap:  // PNG's 0 is black
                    if (!black) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                    break;
                case PngKind::kGrey16:
                    row[2 * x] = black ? 20 : 220;
                    row[2 * x + 1] = 0;
                    break;
                case PngKind::kColour:
                    row[3 * x] = black ? 10 : 240;
                    row[3 * x + 1] = black ? 30 : 230;
                    row[3 * x + 2] = black ? 120 : 200;
                    break;
                case PngKind::kColourAlpha:  // black where set, transparent black elsewhere
                    row[4 * x + 3] = black ? 255 : 0;
                    break;
                case PngKind::kPalette:
                    row[x] = black ? 1 : 0;
                    break;
                default:
                    row[x] = sample(page, x, y, 40, 200);
                    break;
            }
        }
    }
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string TiffBytes(const std::vector<PbmPage>& pages, TiffKind kind) {
    const std::string path = temp_path();
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) return std::string();
    const bool bitmap = kind <= TiffKind::kBitmapTiled;
    for (const PbmPage& page : pages) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, page.width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, page.height);
        const int bits = bitmap                           ? 1
                         : kind == TiffKind::kGrey16      ? 16
                         : kind == TiffKind::kGreyFloat32 ? 32
                                                          : 8;
        if (kind == TiffKind::kGreyFloat32)
            TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
        const int samples = kind == TiffKind::kColourDeflate ? 3 : 1;
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, 300.0f);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, 300.0f);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                     kind == TiffKind::kColourDeflate                 ? PHOTOMETRIC_RGB
                     : kind == TiffKind::kBitmapMinIsBlack || !bitmap ? PHOTOMETRIC_MINISBLACK
                                                                      : PHOTOMETRIC_MINISWHITE);
        const int compression = kind == TiffKind::kBitmapG4         ? COMPRESSION_CCITTFAX4
                                : kind == TiffKind::kBitmapG3       ? COMPRESSION_CCITTFAX3
                                : kind == TiffKind::kBitmapPackBits ? COMPRESSION_PACKBITS
                                : kind == TiffKind::kGreyLzw        ? COMPRESSION_LZW
                                : kind == TiffKind::kColourDeflate  ? COMPRESSION_ADOBE_DEFLATE
                                                                    : COMPRESSION_NONE;
        TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
        if (pages.size() > 1) TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        // Each pixel's samples in the file's own layout.
        const std::size_t line =
            bitmap ? page.stride : std::size_t(page.width) * samples * bits / 8;
        std::vector<std::uint8_t> rows(line * page.height, 0);
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width; ++x) {
                std::uint8_t* row = &rows[y * line];
                const bool black = page.pixel(x, y);
                if (bitmap) {
                    if (black != (kind == TiffKind::kBitmapMinIsBlack))
                        row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                } else if (bits == 32) {
                    const float value = black ? 0.1f : 0.9f;
                    std::memcpy(&row[4 * x], &value, 4);
                } else if (bits == 16) {
                    const std::uint16_t value = black ? 5000 : 50000;
                    std::memcpy(&row[2 * x], &value, 2);
                } else {
                    for (int c = 0; c < samples; ++c)
                        row[x * samples + c] = black ? 25 : 235;
                }
            }
        if (kind == TiffKind::kBitmapTiled) {
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, 64);
            TIFFSetField(tif, TIFFTAG_TILELENGTH, 64);
            std::vector<std::uint8_t> tile(64 * 64 / 8);
            for (int ty = 0; ty < page.height; ty += 64)
                for (int tx = 0; tx < page.width; tx += 64) {
                    std::fill(tile.begin(), tile.end(), 0);
                    for (int y = 0; y < 64 && ty + y < page.height; ++y)
                        for (int x = 0; x < 64 && tx + x < page.width; ++x)
                            if (page.pixel(tx + x, ty + y))
                                tile[y * 8 + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                    TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0);
                }
        } else {
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 32);
            for (int y = 0; y < page.height; ++y)
                TIFFWriteScanline(tif, &rows[y * line], y, 0);
        }
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    const std::string bytes = read_file(path);
    std::remove(path.c_str());
    return bytes;
}

std::string TiffWithDamagedPage(const std::vector<PbmPage>& pages, int damaged) {
    const std::string path = temp_path();
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) return std::string();
    for (int k = 0; k < static_cast<int>(pages.size()); ++k) {
        const PbmPage& page = pages[k];
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, page.width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, page.height);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, page.height);
        if (k == damaged) {
            // Zero bits are no G4 code: the decoder stops at the first row.
            std::vector<std::uint8_t> garbage(64, 0);
            TIFFWriteRawStrip(tif, 0, garbage.data(), static_cast<tmsize_t>(garbage.size()));
        } else {
            std::vector<std::uint8_t> row(page.stride);
            for (int y = 0; y < page.height; ++y) {
                std::copy_n(&page.bits[y * page.stride], page.stride, row.begin());
                TIFFWriteScanline(tif, row.data(), y, 0);
            }
        }
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    const std::string bytes = read_file(path);
    std::remove(path.c_str());
    return bytes;
}

std::string TiffClaimingSize(int width, int height, TiffKind kind) {
    const std::string path = temp_path();
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) return std::string();
    const bool bitonal = kind == TiffKind::kBitmapG4;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bitonal ? 1 : kind == TiffKind::kGrey16 ? 16 : 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                 bitonal ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_COMPRESSION,
                 bitonal                      ? COMPRESSION_CCITTFAX4
                 : kind == TiffKind::kGreyLzw ? COMPRESSION_LZW
                                              : COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    std::vector<std::uint8_t> strip(16, 0);
    TIFFWriteRawStrip(tif, 0, strip.data(), static_cast<tmsize_t>(strip.size()));
    TIFFWriteDirectory(tif);
    TIFFClose(tif);
    const std::string bytes = read_file(path);
    std::remove(path.c_str());
    return bytes;
}

namespace {

void put_be32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

// One PNG chunk: length, type, data and the CRC of type and data.
void put_chunk(std::string& out, const char* type, const std::string& data) {
    put_be32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = type + data;
    out += body;
    put_be32(out, static_cast<std::uint32_t>(
                      crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

}  // namespace

std::string PngClaimingSize(int width, int height) {
    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    put_be32(header, static_cast<std::uint32_t>(width));
    put_be32(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, not interlaced
    put_chunk(out, "IHDR", header);
    const std::string rows(64, '\0');
    std::string data(compressBound(rows.size()), '\0');
    uLongf size = data.size();
    compress(reinterpret_cast<Bytef*>(&data[0]), &size, reinterpret_cast<const Bytef*>(rows.data()),
             rows.size());
    data.resize(size);
    put_chunk(out, "IDAT", data);
    put_chunk(out, "IEND", "");
    return out;
}

std::string JpegBytes(const PbmPage& page, JpegKind kind, int orientation) {
    jpeg_compress_struct encoder;
    jpeg_error_mgr errors;
    encoder.err = jpeg_std_error(&errors);
    jpeg_create_compress(&encoder);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&encoder, &buffer, &size);
    const bool grey = kind == JpegKind::kGrey || kind == JpegKind::kProgressiveGrey;
    const int channels = grey ? 1 : kind == JpegKind::kCmyk ? 4 : 3;
    encoder.image_width = static_cast<JDIMENSION>(page.width);
    encoder.image_height = static_cast<JDIMENSION>(page.height);
    encoder.input_components = channels;
    encoder.in_color_space = grey ? JCS_GRAYSCALE : kind == JpegKind::kCmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&encoder);
    constexpr int kQuality = 95;
    jpeg_set_quality(&encoder, kQuality, TRUE);
    for (int c = 0; c < encoder.num_components; ++c)  // no chroma sub-sampling
        encoder.comp_info[c].h_samp_factor = encoder.comp_info[c].v_samp_factor = 1;
    if (kind == JpegKind::kProgressiveGrey) jpeg_simple_progression(&encoder);
    encoder.write_JFIF_header = TRUE;
    if (kind == JpegKind::kColour) {
        encoder.density_unit = 2;  // 118 dots a centimetre: 300 dpi
        encoder.X_density = encoder.Y_density = 118;
    } else {
        encoder.density_unit = 1;
        encoder.X_density = encoder.Y_density = 300;
    }
    jpeg_start_compress(&encoder, TRUE);
    if (orientation) {
        // An Exif block of one little-endian directory holding only the orientation.
        const unsigned char exif[] = {'E', 'x',  'i',  'f', 0,
                                      0,   'I',  'I',  42,  0,
                                      8,   0,    0,    0,   1,
                                      0,   0x12, 0x01, 3,   0,
                                      1,   0,    0,    0,   static_cast<unsigned char>(orientation),
                                      0,   0,    0,    0,   0,
                                      0,   0};
        jpeg_write_marker(&encoder, JPEG_APP0 + 1, exif, sizeof exif);
    }
    std::vector<JSAMPLE> row(static_cast<std::size_t>(page.width) * channels);
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            const bool black = page.pixel(x, y);
            JSAMPLE* pixel = &row[static_cast<std::size_t>(x) * channels];
            if (grey) {
                pixel[0] = black ? 25 : 235;
            } else if (kind == JpegKind::kColour) {
                pixel[0] = black ? 10 : 240;
                pixel[1] = black ? 30 : 230;
                pixel[2] = black ? 60 : 250;
            } else {  // inverted CMYK: 255 is no ink
                pixel[0] = pixel[1] = pixel[2] = 250;
                pixel[3] = black ? 20 : 245;
            }
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&encoder, rows, 1);
    }
    jpeg_finish_compress(&encoder);
    jpeg_destroy_compress(&encoder);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    free(buffer);
    return out;
}

std::string JpegClaimingSize(int width, int height) {
    PbmPage small;
    small.width = small.height = 8;
    small.stride = 1;
    small.bits.assign(8, 0);
    std::string out = JpegBytes(small, JpegKind::kGrey);
    // The sides follow the precision byte of the start-of-frame marker (FF C0).
    const std::size_t frame = out.find("\xff\xc0");
    out[frame + 5] = static_cast<char>(height >> 8);
    out[frame + 6] = static_cast<char>(height & 0xff);
    out[frame + 7] = static_cast<char>(width >> 8);
    out[frame + 8] = static_cast<char>(width & 0xff);
    return out;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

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
