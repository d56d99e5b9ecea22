#ifndef QK_SUPPORT_IMAGE_REFERENCE_H
#define QK_SUPPORT_IMAGE_REFERENCE_H

// Pixel-by-pixel statements of the image rules (drawing, paste, resize), written for
// clarity rather than speed; the library's byte- and word-wide code is checked against
// them in the tests and the fuzz targets.

#include <algorithm>
#include <cmath>
#include <vector>

#include "handles.h"
#include "qktoolbox.h"

namespace image_reference {

// Every byte of every line, padding included.
inline std::vector<unsigned char> Bytes(const _qk_image* image) {
    std::vector<unsigned char> bytes;
    for (int y = 0; y < image->height; ++y)
        bytes.insert(bytes.end(), image->line_table[y], image->line_table[y] + image->line_bytes);
    return bytes;
}

inline bool Bit(const unsigned char* line, int x) {
    return (line[x / 8] >> (7 - x % 8)) & 1;
}

inline void PutBit(unsigned char* line, int x, bool set) {
    if (set)
        line[x / 8] |= 0x80 >> (x % 8);
    else
        line[x / 8] &= ~(0x80 >> (x % 8));
}

// The line rule pixel by pixel: horizontal lines set for any value other than 0,
// vertical lines set only for 1; a line that does not fit is dropped whole.
inline void ReferenceLine(_qk_image* image, long long x0, long long y0, long long x1, long long y1,
                          unsigned char value) {
    if (x0 < 0 || x0 >= image->width || y0 < 0 || y0 >= image->height) return;
    if (x1 < x0 || x1 > image->width || y1 < y0 || y1 > image->height) return;
    if (y1 == y0) {
        for (long long x = x0; x < x1; ++x)
            PutBit(image->line_table[y0], static_cast<int>(x), value != 0);
    } else if (x1 == x0) {
        for (long long y = y0; y < y1; ++y)
            PutBit(image->line_table[y], static_cast<int>(x0), value == 1);
    }
}

inline void ReferenceFill(_qk_image* image, long long left, long long top, long long right,
                          long long bottom, unsigned char value) {
    for (long long y = top; y < bottom; ++y)
        ReferenceLine(image, left, y, right, y, value);
}

inline void ReferenceFrame(_qk_image* image, long long left, long long top, long long right,
                           long long bottom, unsigned char value) {
    ReferenceLine(image, left, top, right + 1, top, value);
    ReferenceLine(image, left, bottom, right + 1, bottom, value);
    ReferenceLine(image, left, top, left, bottom + 1, value);
    ReferenceLine(image, right, top, right, bottom + 1, value);
}

// The paste written out pixel by pixel: every set source pixel of the rectangle that
// lies inside the source sets the target pixel it lands on, when that lies inside the
// target. Each source row is read whole before it is written, rows top to bottom.
inline void ReferencePaste(_qk_image* target, int x, int y, _qk_image* source,
                           const _qk_rect* rect) {
    const _qk_rect r = rect ? *rect : _qk_rect{0, 0, source->width, source->height};
    for (int row = r.top; row < r.bottom && row < source->height; ++row) {
        std::vector<int> set_columns;
        for (int column = r.left; column < r.right && column < source->width; ++column)
            if (QKImagePixelGet(source, column, row)) set_columns.push_back(column);
        const long ty = static_cast<long>(y) + row - r.top;
        for (int column : set_columns) {
            const long tx = static_cast<long>(x) + column - r.left;
            if (tx >= 0 && ty >= 0 && tx < target->width && ty < target->height)
                QKImagePixelSet(target, static_cast<int>(tx), static_cast<int>(ty), 1);
        }
    }
}

// The resize rule written out cell by cell and pixel by pixel, as the library defines
// it: float factors and edges, columns of cells outside, rows inside.
inline ImagePtr ReferenceResize(_qk_image* source, unsigned short new_width,
                                unsigned short new_height, float threshold, unsigned char uniform,
                                unsigned char allow_enlarge) {
    const int width = source->width;
    const int height = source->height;
    float sx = static_cast<float>(width) / new_width;
    float sy = static_cast<float>(height) / new_height;
    float m =
        sx < sy
            ? sx
            : sy;  // a factor that is not a number (a size of 0) wins, as it does in the library
    if (!allow_enlarge && m < 1) {
        sx /= m;
        sy /= m;
        if (uniform) sx = sy = 1;
    } else if (uniform) {
        sx = sy = m;
    }
    ImagePtr result(QKImageGenerateEmpty(new_width, new_height, source->pixel_type, 0, 0));
    // Resolutions and content sizes rounded by adding 0.5; a factor that is not a
    // number (a 0 x 0 source resized to 0 x 0) gives 0, huge values stop at 65535.
    auto rounded = [](double v) -> double {
        v = std::floor(v + 0.5);
        return v >= 0 ? std::min(v, 65535.0) : 0;
    };
    result->x_resolution = static_cast<unsigned short>(rounded(source->x_resolution / sx));
    result->y_resolution = static_cast<unsigned short>(rounded(source->y_resolution / sy));

    const double content_width = std::floor(static_cast<double>(width / sx) + 0.5);
    const double content_height = std::floor(static_cast<double>(height / sy) + 0.5);
    const int column_offset =
        content_width < new_width ? static_cast<int>((new_width - content_width) / 2) : 0;
    const int row_offset =
        content_height < new_height ? static_cast<int>((new_height - content_height) / 2) : 0;

    float x0 = 0;
    for (int k = 0; column_offset + k < new_width; ++k) {
        float x1 = x0 + sx;
        if (!(x1 < width + 0.5)) break;
        if (x1 > width) x1 = static_cast<float>(width);
        float y0 = 0;
        for (int j = 0; row_offset + j < new_height; ++j) {
            float y1 = y0 + sy;
            if (!(y1 < height + 0.5)) break;
            if (y1 > height) y1 = static_cast<float>(height);
            double covered = 0;
            for (int r = static_cast<int>(y0); r <= static_cast<int>(y1) && r < height; ++r) {
                const double wy = std::min<double>(r + 1, y1) - std::max<double>(r, y0);
                if (wy <= 0) continue;
                for (int c = static_cast<int>(x0); c <= static_cast<int>(x1) && c < width; ++c) {
                    const double wx = std::min<double>(c + 1, x1) - std::max<double>(c, x0);
                    if (wx <= 0) continue;
                    if (QKImagePixelGet(source, static_cast<unsigned short>(c),
                                        static_cast<unsigned short>(r)))
                        covered += wx * wy;
                }
            }
            const double area = (static_cast<double>(x1) - x0) * (static_cast<double>(y1) - y0);
            if (covered / area > threshold)
                QKImagePixelSet(result.get(), column_offset + k, row_offset + j, 1);
            y0 = y1;
        }
        x0 = x1;
    }
    return result;
}

// What QKImageGenerate makes of a caller raster: the record's geometry and bytes.
struct GeneratedImage {
    int pixel_type = 0, width = 0, height = 0, line_bytes = 0;
    std::vector<unsigned char> bytes;  // line after line
};

// The bytes a source line must hold for `conversion` to read up to column `right`.
inline int SourceLineBytes(unsigned char conversion, int right) {
    if (conversion == QK_CONVERT_BINARY || conversion == QK_CONVERT_BINARY_TO_GREY)
        return (right + 7) / 8;
    if (conversion == QK_CONVERT_COLOUR || conversion == QK_CONVERT_COLOUR_TO_GREY)
        return 3 * right;
    return right;
}

// The construction rule byte by byte; `rows[y]` is source row y. The rectangle is not
// inverted and its widths stay below 21846 pixels.
inline GeneratedImage ReferenceGenerate(const _qk_rect& rect, unsigned char conversion,
                                        const std::vector<const unsigned char*>& rows,
                                        bool invert) {
    GeneratedImage out;
    const int left = rect.left, right = rect.right, w = right - left;
    const int aligned_left = left & ~7, aligned_right = (right + 7) & ~7;
    out.height = rect.bottom - rect.top;
    out.pixel_type = QK_PIXEL_GREY;
    out.width = w;
    out.line_bytes = w;
    if (conversion == QK_CONVERT_BINARY) {
        out.pixel_type = QK_PIXEL_BINARY;
        out.width = aligned_right - aligned_left;
        out.line_bytes = out.width / 8;
    } else if (conversion == QK_CONVERT_COLOUR) {
        out.pixel_type = QK_PIXEL_COLOUR;
        out.line_bytes = 3 * w;
    } else if (conversion == QK_CONVERT_GREY_TO_BINARY) {
        out.pixel_type = QK_PIXEL_BINARY;
        out.line_bytes = (w + 7) / 8;
    }
    for (int y = rect.top; y < rect.bottom; ++y) {
        const unsigned char* row = rows[y];
        std::vector<unsigned char> line(out.line_bytes, 0);
        for (int k = 0; k < out.line_bytes; ++k) {
            switch (conversion) {
                case QK_CONVERT_BINARY:
                    line[k] = row[left / 8 + k];
                    break;
                case QK_CONVERT_COLOUR:
                    line[k] = row[3 * left + k];
                    break;
                case QK_CONVERT_BINARY_TO_GREY:
                    line[k] = Bit(row, left + k) ? 0 : 255;
                    break;
                case QK_CONVERT_COLOUR_TO_GREY: {
                    const unsigned char* c = row + 3 * (left + k);
                    line[k] = static_cast<unsigned char>(
                        (299 * c[0] + 587 * c[1] + 114 * c[2] + 500) / 1000);
                    break;
                }
                case QK_CONVERT_GREY_TO_BINARY:
                    for (int bit = 0; bit < 8 && 8 * k + bit < w; ++bit)
                        if (row[left + 8 * k + bit]) line[k] |= 0x80 >> bit;
                    break;
                default:
                    line[k] = row[left + k];
            }
        }
        if (invert && out.line_bytes) {
            for (unsigned char& byte : line)
                byte = static_cast<unsigned char>(~byte);
            if (out.pixel_type == QK_PIXEL_BINARY)
                line.back() &= static_cast<unsigned char>(0xFF << (aligned_right - right));
        }
        out.bytes.insert(out.bytes.end(), line.begin(), line.end());
    }
    return out;
}

}  // namespace image_reference

#endif
