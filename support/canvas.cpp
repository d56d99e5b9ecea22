/*
 * Keeps a picture as one row-major array of palette indices, paints on it and writes it out in
 * colour. Painting overwrites in call order, and tint and fill_clear choose cells by whether they
 * still hold 0, so a frame drawn earlier changes what they touch. After reduce, coordinates refer
 * to the smaller picture. WritePalettePpm only reads the canvas, turning indices into colours row
 * by row.
 */
#include "canvas.h"

#include <algorithm>
#include <cstdio>
#include <utility>

PaletteCanvas::PaletteCanvas(int width, int height)
    : width_(width), height_(height), pixels_(std::size_t(width) * height) {}

PaletteCanvas::PaletteCanvas(int width, int height, std::size_t stride, const std::uint8_t* bits,
                             std::uint8_t ink)
    : PaletteCanvas(width, height) {
    // Padding bits in a row's last byte are ignored: at width 10 the second byte supplies only k =
    // 0 and 1.
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* line = bits + y * stride;
        std::uint8_t* out = &pixels_[std::size_t(y) * width_];
        // Whole white bytes, most of a page, are skipped.
        for (int x = 0; x < width_; x += 8)
            if (const std::uint8_t byte = line[x / 8])
                for (int k = 0; k < 8 && x + k < width_; ++k)
                    if (byte & (0x80 >> k)) out[x + k] = ink;
    }
}

void PaletteCanvas::frame(int left, int top, int right, int bottom, int margin, int thickness,
                          std::uint8_t index) {
    for (int k = 0; k < thickness; ++k) {
        // Each k draws a ring one pixel further out. Since right is exclusive, left 10, right 20
        // and margin 2 give columns 8 and 21 for k = 0.
        const int l = left - margin - k, r = right - 1 + margin + k;
        const int t = top - margin - k, b = bottom - 1 + margin + k;
        for (int x = l; x <= r; ++x) {
            put(x, t, index);
            put(x, b, index);
        }
        for (int y = t; y <= b; ++y) {
            put(l, y, index);
            put(r, y, index);
        }
    }
}

void PaletteCanvas::tint(int left, int top, int right, int bottom, std::uint8_t index) {
    // The box is cut to the picture first, because cell, unlike put, checks no bounds.
    for (int y = std::max(top, 0); y < std::min(bottom, height_); ++y)
        for (int x = std::max(left, 0); x < std::min(right, width_); ++x)
            if (cell(x, y) != 0) cell(x, y) = index;
}

void PaletteCanvas::fill_clear(int left, int top, int right, int bottom, std::uint8_t index) {
    for (int y = std::max(top, 0); y < std::min(bottom, height_); ++y)
        for (int x = std::max(left, 0); x < std::min(right, width_); ++x)
            if (cell(x, y) == 0) cell(x, y) = index;
}

void PaletteCanvas::reduce(int scale) {
    if (scale <= 1) return;
    // With width 10 and scale 3 this gives 4 columns, the last fed by source column 9 alone.
    const int width = (width_ + scale - 1) / scale, height = (height_ + scale - 1) / scale;
    std::vector<std::uint8_t> reduced(std::size_t(width) * height, 0);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            std::uint8_t& out = reduced[std::size_t(y / scale) * width + x / scale];
            out = std::max(out, cell(x, y));
        }
    // The sides change only after the loops, since cell uses width_ to find pixels in the old
    // array.
    width_ = width;
    height_ = height;
    pixels_ = std::move(reduced);
}

bool WritePalettePpm(const std::string& path, const PaletteCanvas& canvas,
                     const PaletteColour* palette, int count) {
    std::vector<std::uint8_t> line(std::size_t(canvas.width()) * 3);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = std::fprintf(file, "P6\n%d %d\n255\n", canvas.width(), canvas.height()) > 0;
    for (int y = 0; written && y < canvas.height(); ++y) {
        const std::uint8_t* indices = canvas.row(y);
        for (int x = 0; x < canvas.width(); ++x) {
            // Stops before reading past the palette; the partial file stays on disk.
            if (indices[x] >= count) {
                written = false;
                break;
            }
            const PaletteColour& colour = palette[indices[x]];
            line[3 * x] = colour.red;
            line[3 * x + 1] = colour.green;
            line[3 * x + 2] = colour.blue;
        }
        written = written && std::fwrite(line.data(), 1, line.size(), file) == line.size();
    }
    // Closing comes first in the condition, so it happens after a failure too, and an error while
    // flushing also yields false.
    return std::fclose(file) == 0 && written;
}
