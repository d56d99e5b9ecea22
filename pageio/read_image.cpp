/*
 * Loads a whole file into memory, picks a decoder by the first bytes and passes each page to the
 * caller's sink. ReadPages does the input, DecodePages the choice, and the PNM path is completed
 * here by turning decoded images into rasters. A page error sink, when given, changes the outcome
 * for PNM and TIFF: a bad page is reported to it and need not fail the file. Data that matches no
 * signature gets a message naming the format where it can be recognised.
 */
#include "read_image.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "pnm.h"
#include "read_internal.h"

namespace qkpage {

std::string TooLargeMessage(std::uint64_t width, std::uint64_t height) {
    return "too large for 16-bit coordinates (" + std::to_string(width) + " x " +
           std::to_string(height) + " pixels), at most " + std::to_string(kMaxSide) + " a side";
}

std::string TooManyPixelsMessage(std::uint64_t width, std::uint64_t height) {
    constexpr std::uint64_t kMegapixel = 1000000;
    // Rounded up, so that 600,000,001 pixels read as 601 megapixels and not as the 600 they
    // exceed.
    const std::uint64_t megapixels = (width * height + kMegapixel - 1) / kMegapixel;
    return "too large (" + std::to_string(megapixels) +
           (megapixels == 1 ? " megapixel" : " megapixels") +
           "; --max-megapixels raises the limit)";
}

bool WithinLimits(std::uint64_t width, std::uint64_t height, const DecodeLimits& limits,
                  std::string& error) {
    // The sides are tested before the area: once both fit in an int, their 64-bit product below
    // cannot overflow.
    const std::uint64_t side = static_cast<std::uint64_t>(limits.max_side);
    if (width > side || height > side) {
        error = TooLargeMessage(width, height);
        return false;
    }
    if (width * height > limits.max_pixels) {
        error = TooManyPixelsMessage(width, height);
        return false;
    }
    return true;
}

bool DecodePnmFile(const std::uint8_t* data, std::size_t size, const DecodeLimits& limits,
                   const PageSink& sink, std::string* error, const PageErrorSink& page_error) {
    int seen = 0;             // images decoded, delivered or refused
    std::string over_limits;  // why decoding stopped at an image past the limits
    std::string why;
    // The PNM decoder takes no more memory than the file's own bytes for an image, so the
    // pixel limit is checked once its header has been read with its pixels.
    const bool decoded = DecodePnm(
        data, size, limits.max_side,
        [&](PnmImage&& image, int index) {
            if (index >= limits.max_pages) return false;
            ++seen;
            std::string refused;
            if (!WithinLimits(image.width, image.height, limits, refused)) {
                // Without a page error sink the refusal has to end decoding; the reason is kept
                // aside because the decoder knows nothing of it. With one, the image is reported
                // and the next is tried.
                if (!page_error) {
                    over_limits = refused;
                    return false;
                }
                page_error(index, refused);
                return true;
            }
            Raster page;
            // Zero channels marks a bitmap, whose pixels are packed eight to a byte; each row is
            // padded to a whole byte, so a width of 10 takes a stride of 2.
            page.kind = image.channels == 0   ? PixelKind::kBitmap
                        : image.channels == 1 ? PixelKind::kGrey
                                              : PixelKind::kColour;
            page.width = image.width;
            page.height = image.height;
            page.stride = image.channels == 0
                              ? (image.width + 7) / 8
                              : static_cast<std::size_t>(image.width) * image.channels;
            page.pixels = std::move(image.samples);
            page.format = image.channels == 0 ? "pbm" : image.channels == 1 ? "pgm" : "ppm";
            page.compression = image.plain ? "plain" : "raw";
            // Depth follows the largest sample value: 1 gives 1 bit, 15 or 255 gives 8, and 256 or
            // more gives 16.
            page.bits_per_sample = image.maxval == 1 ? 1 : image.maxval > 255 ? 16 : 8;
            page.samples_per_pixel = image.channels == 3 ? 3 : 1;
            return sink(std::move(page), index);
        },
        &why);
    // Checked before `decoded`, since this stop came from the callback and its reason must win
    // over whatever the decoder returned.
    if (!over_limits.empty()) {
        if (error) *error = over_limits;
        return false;
    }
    // Images 0 to seen - 1 have been handled, refused ones included, so the broken one has index
    // `seen`: after two images it is index 2. If the very first is broken, `seen` is 0 and the
    // file itself fails below.
    if (!decoded && page_error && seen > 0) {
        page_error(seen, why);
        return true;
    }
    if (!decoded && error) *error = why;
    return decoded;
}

bool DecodePnmPages(const std::uint8_t* data, std::size_t size, const DecodeLimits& limits,
                    const PageSink& sink, std::string* error) {
    // The empty page error sink makes the first refused or damaged image end the call with false.
    return DecodePnmFile(data, size, limits, sink, error, {});
}

namespace {

constexpr const char* kFormatsRead = "PBM, PGM, PPM, PNG, JPEG or TIFF expected";

// Whether the file holds `signature` (of `length` bytes) at `offset`.
bool HasSignature(const std::uint8_t* data, std::size_t size, std::size_t offset,
                  const char* signature, std::size_t length) {
    // The offset is compared first because the subtraction is unsigned: 3 bytes with offset 8
    // would wrap to a huge length. The length is passed in since some signatures contain zero
    // bytes.
    return size >= offset && size - offset >= length &&
           std::memcmp(data + offset, signature, length) == 0;
}

// A format that is not read here, and how to make pages of it.
struct ForeignFormat {
    const char* name = nullptr;  // null when the file is not recognised
    const char* advice = "";
};

// What a file that no reader takes holds, from its first bytes, for the formats people
// often hand over: documents, and the pictures a browser shows.
ForeignFormat RecogniseForeign(const std::uint8_t* data, std::size_t size) {
    const auto at = [&](std::size_t offset, const char* signature, std::size_t length) {
        return HasSignature(data, size, offset, signature, length);
    };
    constexpr const char* kConvert = "convert it to PNG or TIFF first";
    if (at(0, "%PDF-", 5))
        return {"a PDF document", "render its pages first, for example with pdftoppm -r 300 -png"};
    if (at(0, "%!PS", 4))
        return {"a PostScript document", "render its pages first, for example with Ghostscript"};
    if (at(0, "AT&TFORM", 8))
        return {"a DjVu document", "render its pages first, for example with ddjvu -format=tiff"};
    if (at(0, "GIF87a", 6) || at(0, "GIF89a", 6)) return {"a GIF picture", kConvert};
    // RIFF is a container for other kinds of data too, so the form name at offset 8 has to match
    // as well.
    if (at(0, "RIFF", 4) && at(8, "WEBP", 4)) return {"a WebP picture", kConvert};
    if (at(0, "\0\0\0\x0cjP  \r\n\x87\n", 12) || at(0, "\xff\x4f\xff\x51", 4))
        return {"a JPEG 2000 picture", kConvert};
    // BMP's two-letter signature, with the size of one of its header versions after it.
    if (at(0, "BM", 2) && size >= 18) {
        // A little-endian 32-bit number, so the bytes 28 00 00 00 in hex give 40. The size test
        // above covers bytes 14 to 17, and the top byte is made unsigned so that shifting it by 24
        // cannot overflow an int.
        const unsigned header =
            data[14] | data[15] << 8 | data[16] << 16 | unsigned{data[17]} << 24;
        // Two letters alone could just as well begin a text, hence the second condition.
        for (unsigned known : {12u, 40u, 52u, 56u, 64u, 108u, 124u})
            if (header == known) return {"a BMP picture", kConvert};
    }
    return {};
}

// The reason a file is refused when no reader takes it.
std::string NotAnImageMessage(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return "empty file";
    const ForeignFormat foreign = RecogniseForeign(data, size);
    if (!foreign.name) return std::string("not an image (") + kFormatsRead + ")";
    // A GIF, for example, gives "not an image this reads but a GIF picture: convert it to PNG or
    // TIFF first", followed by the formats expected.
    return std::string("not an image this reads but ") + foreign.name + ": " + foreign.advice +
           " (" + kFormatsRead + ")";
}

}  // namespace

bool DecodePages(const std::uint8_t* data, std::size_t size, const DecodeLimits& limits,
                 const PageSink& sink, std::string* error, const PageErrorSink& page_error) {
    const auto starts = [&](const char* signature, std::size_t length) {
        return HasSignature(data, size, 0, signature, length);
    };
    try {
        // A matching signature settles the matter: that decoder's result is returned as it is, and
        // no other format is tried.
        if (size >= 2 && data[0] == 'P' && data[1] >= '1' && data[1] <= '6')
            return DecodePnmFile(data, size, limits, sink, error, page_error);
        // PNG and JPEG hold one page here, so their failure is the file's and the page error sink
        // is not passed on.
        if (starts("\x89PNG\r\n\x1a\n", 8)) return DecodePngPages(data, size, limits, sink, error);
        if (starts("\xff\xd8\xff", 3)) return DecodeJpegPages(data, size, limits, sink, error);
        // Both byte orders, each with version 42 ("*") for classic TIFF and 43 ("+") for BigTIFF.
        if (starts("II*\0", 4) || starts("MM\0*", 4) || starts("II+\0", 4) || starts("MM\0+", 4))
            return DecodeTiffFile(data, size, limits, sink, error, page_error);
    } catch (const std::bad_alloc&) {
        // The sink runs inside this try as well, so memory running out in the caller's page
        // handling can also end here.
        if (error) *error = "out of memory";
        return false;
    }
    if (error) *error = NotAnImageMessage(data, size);
    return false;
}

bool ReadPages(const std::string& path, const DecodeLimits& limits, const PageSink& sink,
               std::string* error, const PageErrorSink& page_error) {
    const bool standard_input = path == "-";
    // Standard input leaves the pointer null, and a null pointer never calls its deleter, so stdin
    // is not closed.
    const std::unique_ptr<FILE, int (*)(FILE*)> opened(
        standard_input ? nullptr : std::fopen(path.c_str(), "rb"), std::fclose);
    FILE* file = standard_input ? stdin : opened.get();
    std::vector<std::uint8_t> data;
    bool read = file != nullptr;
    if (read) {
        std::uint8_t block[1 << 16];
        std::size_t got = 0;
        // Read in blocks until nothing comes, since a pipe on standard input has no size to ask
        // for beforehand.
        while ((got = std::fread(block, 1, sizeof block, file)) > 0)
            data.insert(data.end(), block, block + got);
        // fread returns 0 both at the end and on an error, and only ferror tells them apart. On
        // Linux a directory opens for reading and fails only here.
        read = !std::ferror(file);
    }
    if (!read) {
        if (error) *error = std::string("cannot read: ") + std::strerror(errno);
        return false;
    }
    return DecodePages(data.data(), data.size(), limits, sink, error, page_error);
}

}  // namespace qkpage
