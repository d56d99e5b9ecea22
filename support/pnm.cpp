/*
 * Decodes a buffer holding one or more PBM, PGM or PPM images and passes each to a sink as soon as
 * it is complete. DecodePnm checks the magic, then read_one parses the header and leaves the
 * pixels to read_plain or read_raw. They share one Cursor that only moves forward, so each step
 * must leave it just after what it consumed. Bitmaps stay packed at one bit per pixel, while other
 * samples become one byte scaled to 0..255. The first failure sets the error text and travels up
 * as false.
 */
#include "pnm.h"

#include <cctype>
#include <cstdio>

namespace {

// A forward reader over bytes it does not own, which must outlive it. peek and skip check no
// bounds, so callers test at_end or left first.
class Cursor {
  public:
    Cursor(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t left() const { return size_ - pos_; }
    bool at_end() const { return pos_ >= size_; }
    std::uint8_t peek() const { return data_[pos_]; }
    const std::uint8_t* here() const { return data_ + pos_; }
    void skip(std::size_t count) { pos_ += count; }

    // Skips blanks and '#' comments (which run to the end of their line).
    void skip_blanks() {
        while (pos_ < size_) {
            if (data_[pos_] == '#') {
                while (pos_ < size_ && data_[pos_] != '\n' && data_[pos_] != '\r')
                    ++pos_;
            } else if (std::isspace(data_[pos_])) {
                ++pos_;
            } else {
                break;
            }
        }
    }

    // A decimal number after optional blanks; false when there is none or it exceeds
    // `limit`.
    bool number(long limit, long& value) {
        skip_blanks();
        if (pos_ >= size_ || !std::isdigit(data_[pos_])) return false;
        value = 0;
        while (pos_ < size_ && std::isdigit(data_[pos_])) {
            value = value * 10 + (data_[pos_++] - '0');
            // Tested after each digit, so an overlong number is refused as soon as it passes the
            // limit.
            if (value > limit) return false;
        }
        return true;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

bool fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

std::string format(const char* pattern, long a, long b) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

// Maps a sample of 0..maxval to 0..255, rounding to the nearest.
std::uint8_t scale(long sample, long maxval) {
    // Adding half of maxval before dividing does the rounding: sample 1 of maxval 4 gives (255 +
    // 2) / 4 = 64.
    return static_cast<std::uint8_t>((sample * 255 + maxval / 2) / maxval);
}

// Clears the bits after the last pixel of every bitmap row.
void clear_padding(PnmImage& image, std::size_t stride) {
    const int spare = static_cast<int>(stride * 8) - image.width;
    if (spare == 0) return;
    // A row of 10 pixels takes 2 bytes and has 6 spare bits, so the mask is 0xC0 and keeps the
    // last two pixels.
    const auto mask = static_cast<std::uint8_t>(0xFF << spare);
    for (int y = 0; y < image.height; ++y)
        image.samples[(y + 1) * stride - 1] &= mask;
}

bool read_raw(Cursor& in, PnmImage& image, std::size_t stride, std::string* error) {
    const int bytes_per_sample = image.maxval > 255 ? 2 : 1;
    // stride counts samples here, except for bitmaps, where it counts packed bytes; their maxval
    // of 1 keeps the factor at one.
    const std::size_t need = stride * image.height * bytes_per_sample;
    if (in.left() < need)
        return fail(error, format("truncated (%ld of %ld bytes of pixels)",
                                  static_cast<long>(in.left()), static_cast<long>(need)));
    const std::uint8_t* bytes = in.here();
    if (image.channels == 0) {
        image.samples.assign(bytes, bytes + need);
        clear_padding(image, stride);
    } else {
        image.samples.resize(stride * image.height);
        for (std::size_t i = 0; i < image.samples.size(); ++i) {
            // Two-byte samples come most significant byte first: 1 then 44 gives 300.
            const long sample = bytes_per_sample == 1
                                    ? bytes[i]
                                    : (static_cast<long>(bytes[2 * i]) << 8) | bytes[2 * i + 1];
            // A larger sample would scale past 255 and wrap in the byte, so it is refused.
            if (sample > image.maxval)
                return fail(error, format("bad sample %ld above maxval %ld", sample, image.maxval));
            image.samples[i] = image.maxval == 255 ? static_cast<std::uint8_t>(sample)
                                                   : scale(sample, image.maxval);
        }
    }
    in.skip(need);
    return true;
}

bool read_plain(Cursor& in, PnmImage& image, std::size_t stride, std::string* error) {
    const std::size_t count = static_cast<std::size_t>(image.width) * image.height *
                              (image.channels == 0 ? 1 : image.channels);
    // Every sample takes at least one character: a shorter file is cut off.
    if (in.left() < count) return fail(error, "truncated (fewer characters than samples)");
    // Allocated only after the length check, so a short file cannot claim a large image. Starting
    // from zeros means only black pixels need setting and the padding stays clear.
    image.samples.assign(stride * image.height, 0);
    if (image.channels == 0) {
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                // Bitmap digits may stand without blanks between them, so they are taken one
                // character at a time; number would read 0110 as a single value.
                in.skip_blanks();
                if (in.at_end()) return fail(error, "truncated");
                const std::uint8_t c = in.peek();
                if (c != '0' && c != '1') return fail(error, "bad pixel (not 0 or 1)");
                in.skip(1);
                if (c == '1') image.samples[y * stride + x / 8] |= 0x80 >> (x % 8);
            }
        return true;
    }
    for (std::size_t i = 0; i < count; ++i) {
        long sample = 0;
        in.skip_blanks();
        if (in.at_end()) return fail(error, "truncated");
        if (!in.number(image.maxval, sample)) return fail(error, "bad sample");
        image.samples[i] = scale(sample, image.maxval);
    }
    return true;
}

bool read_one(Cursor& in, int max_side, PnmImage& image, std::string* error) {
    // Reads the byte after the P unchecked, so at_magic must have succeeded at this position.
    const char kind = static_cast<char>(in.here()[1]);
    in.skip(2);
    image.plain = kind <= '3';
    image.channels = (kind == '1' || kind == '4') ? 0 : (kind == '2' || kind == '5') ? 1 : 3;
    // Bitmaps have no maxval in their header and keep this 1, which passes the depth test below.
    long width = 0, height = 0, maxval = 1;
    // The wide limit lets a size such as 100000 through to the clearer messages below.
    if (!in.number(1L << 30, width) || !in.number(1L << 30, height) ||
        (image.channels != 0 && !in.number(1L << 30, maxval)))
        return fail(error, "bad header");
    if (width == 0 || height == 0)
        return fail(error, format("empty image (%ld x %ld pixels)", width, height));
    if (width > max_side || height > max_side)
        return fail(error,
                    format("too large for 16-bit coordinates (%ld x %ld pixels)", width, height) +
                        ", at most " + std::to_string(max_side) + " a side");
    if (maxval == 0 || maxval > 65535)
        return fail(error, "unsupported depth (maxval " + std::to_string(maxval) + ")");
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.maxval = static_cast<int>(maxval);
    // Bytes per row for a bitmap, samples per row otherwise: a width of 10 gives 2, or 30 with
    // three channels.
    const std::size_t stride = image.channels == 0 ? (width + 7) / 8 : width * image.channels;
    if (image.plain) return read_plain(in, image, stride, error);
    // Raw pixels start after exactly one blank.
    if (in.at_end() || !std::isspace(in.peek())) return fail(error, "bad header");
    // skip_blanks would be wrong here, since the first pixel bytes may look like blanks or a '#'.
    in.skip(1);
    return read_raw(in, image, stride, error);
}

bool at_magic(const Cursor& in) {
    return in.left() >= 2 && in.here()[0] == 'P' && in.here()[1] >= '1' && in.here()[1] <= '6';
}

}  // namespace

bool DecodePnm(const std::uint8_t* data, std::size_t size, int max_side, const PnmSink& sink,
               std::string* error) {
    Cursor in(data, size);
    if (!at_magic(in)) return fail(error, "not a PBM, PGM or PPM file");
    for (int index = 0;; ++index) {
        PnmImage image;
        if (!read_one(in, max_side, image, error)) return false;
        // The sink takes over the image and stops the loop by returning false, which counts as
        // success. If a later image fails, the result is false although the sink already has the
        // earlier ones.
        if (!sink(std::move(image), index)) return true;
        // Another image may follow; anything else after the last one is ignored.
        in.skip_blanks();
        if (!at_magic(in)) return true;
    }
}
