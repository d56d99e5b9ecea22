/*
 * Reads plain (P1) and raw (P4) PBM files into rows packed eight pixels a byte, and writes such
 * pages back as raw. Reading loads the whole file, then moves one position through it, over the
 * header fields and on to the pixels. Both forms end in the same packed layout, so callers need
 * not know which one was read.
 */
#include "pbm.h"

#include <cctype>
#include <fstream>
#include <iterator>

namespace {

// Skips blanks and '#' comments between header fields.
void skip_blanks(const std::vector<char>& data, size_t& pos) {
    while (pos < data.size()) {
        if (data[pos] == '#') {
            while (pos < data.size() && data[pos] != '\n')
                ++pos;
        } else if (std::isspace(static_cast<unsigned char>(data[pos]))) {
            ++pos;
        } else {
            break;
        }
    }
}

bool read_number(const std::vector<char>& data, size_t& pos, int& value) {
    skip_blanks(data, pos);
    if (pos >= data.size() || !std::isdigit(static_cast<unsigned char>(data[pos]))) return false;
    long v = 0;
    while (pos < data.size() && std::isdigit(static_cast<unsigned char>(data[pos]))) {
        v = v * 10 + (data[pos++] - '0');
        // Checked after each digit, so a long run of digits is refused before v can overflow.
        if (v > 1000000) return false;
    }
    value = static_cast<int>(v);
    return true;
}

bool fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

}  // namespace

bool ReadPbm(const std::string& path, PbmPage& page, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(error, "cannot open " + path);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < 2 || data[0] != 'P' || (data[1] != '1' && data[1] != '4'))
        return fail(error, path + " is not a PBM file");
    bool raw = data[1] == '4';
    size_t pos = 2;
    int width = 0, height = 0;
    if (!read_number(data, pos, width) || !read_number(data, pos, height) || width <= 0 ||
        height <= 0)
        return fail(error, path + " has a bad header");
    page.width = width;
    page.height = height;
    // Rows are padded to whole bytes: a width of 12 gives (12 + 7) / 8 = 2.
    page.stride = (width + 7) / 8;
    page.bits.assign(static_cast<size_t>(page.stride) * height, 0);
    if (raw) {
        // Not skip_blanks: pixel bytes may happen to equal a blank or '#', and skipping them would
        // shift the page.
        ++pos;  // the single blank after the height
        size_t need = page.bits.size();
        if (data.size() < pos + need) return fail(error, path + " is truncated");
        std::copy(data.begin() + pos, data.begin() + pos + need, page.bits.begin());
        return true;
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Plain pixels may stand with no blanks between them, so each is taken as one
            // character, not through read_number.
            skip_blanks(data, pos);
            if (pos >= data.size()) return fail(error, path + " is truncated");
            char c = data[pos++];
            // The leftmost pixel is the high bit: x = 10 sets 0x20 in byte 1.
            if (c == '1')
                page.bits[y * page.stride + x / 8] |= 0x80 >> (x % 8);
            else if (c != '0')
                return fail(error, path + " has a bad pixel");
        }
    }
    return true;
}

bool WritePbm(const std::string& path, const PbmPage& page) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    out << "P4\n" << page.width << ' ' << page.height << '\n';
    out.write(reinterpret_cast<const char*>(page.bits.data()),
              static_cast<std::streamsize>(page.bits.size()));
    return static_cast<bool>(out);
}
