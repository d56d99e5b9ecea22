#ifndef QK_SUPPORT_CANVAS_H
#define QK_SUPPORT_CANVAS_H

// The box painter: a picture of palette indices, one byte a pixel, for drawing what was
// found on a page over the page. The page's set pixels take one index, frames, tints and
// fills of boxes others; a reduction keeps the highest index of each cell, so the order
// of the palette says what a smaller picture keeps. Writing the picture is the caller's:
// WritePalettePpm below, or a PNG encoder.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class PaletteCanvas {
  public:
    // A picture of `width` x `height` pixels of index 0, the background.
    PaletteCanvas(int width, int height);

    // The page of a bitmap (rows packed most significant bit first, `stride` bytes
    // apart, 1 = black): its set pixels in `ink`, the others 0.
    PaletteCanvas(int width, int height, std::size_t stride, const std::uint8_t* bits,
                  std::uint8_t ink);

    // The frame `margin` pixels outside the box [left, right) x [top, bottom), `thickness`
    // pixels wide, clipped to the picture.
    void frame(int left, int top, int right, int bottom, int margin, int thickness,
               std::uint8_t index);
    // Recolours the pixels inside the box that are not background.
    void tint(int left, int top, int right, int bottom, std::uint8_t index);
    // Paints the background pixels inside the box.
    void fill_clear(int left, int top, int right, int bottom, std::uint8_t index);

    // The same for any box with members left, top, right and bottom (right and bottom
    // exclusive).
    template <typename Box>
    void frame(const Box& box, int margin, int thickness, std::uint8_t index) {
        frame(box.left, box.top, box.right, box.bottom, margin, thickness, index);
    }
    template <typename Box>
    void tint(const Box& box, std::uint8_t index) {
        tint(box.left, box.top, box.right, box.bottom, index);
    }
    template <typename Box>
    void fill_clear(const Box& box, std::uint8_t index) {
        fill_clear(box.left, box.top, box.right, box.bottom, index);
    }

    // The picture `scale` times smaller (sides rounded up): each pixel the highest index
    // of its cell. A scale of 1 or less leaves it as it is.
    void reduce(int scale);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::uint8_t* row(int y) const { return &pixels_[std::size_t(y) * width_]; }
    std::uint8_t at(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }

  private:
    std::uint8_t& cell(int x, int y) { return pixels_[std::size_t(y) * width_ + x]; }
    void put(int x, int y, std::uint8_t index) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_) cell(x, y) = index;
    }

    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
};

struct PaletteColour {
    std::uint8_t red, green, blue;
};

// Writes the picture as a raw PPM file (P6), each pixel the colour of its index among
// the `count` colours of `palette`. False when an index has no colour or the file
// cannot be written.
bool WritePalettePpm(const std::string& path, const PaletteCanvas& canvas,
                     const PaletteColour* palette, int count);

#endif
