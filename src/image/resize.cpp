// Binary image resize by area sampling against a coverage threshold.
//
// Cell edges are single-precision floats accumulated along each axis; a pixel's weight
// is the length it shares with its cell along each axis. Every edge is a float, so all
// weights and partial sums of one cell are multiples of the product of the two edges'
// float granularities and stay below 2^50 of them: double arithmetic is exact here,
// and counting whole interior pixels with popcounts gives the very same coverage as
// adding pixel by pixel.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "frame/frame_internal.h"
#include "image/image_internal.h"

namespace {

// Largest value of a 16-bit resolution; larger quotients saturate.
constexpr double kMaxResolution = 65535.0;

// One cell along an axis: its edges and the source pixels that share length with it.
struct Cell {
    float start;          // x0
    float end;            // x1, clamped to the source edge
    int first;            // first pixel sharing length with the cell
    int last;             // last such pixel; last < first when none does
    double first_weight;  // length shared by `first` (the whole cell when first = last)
    double last_weight;   // length shared by `last`
};

// The integer part of value + 0.5, kept within the 16-bit range (NaN gives 0).
unsigned short round_to_unsigned_short(double value) {
    double rounded = value + 0.5;
    if (!(rounded >= 0.0)) return 0;
    if (rounded >= kMaxResolution) return static_cast<unsigned short>(kMaxResolution);
    return static_cast<unsigned short>(rounded);
}

// Offset that centres `content` pixels in `size`, 0 when the content does not fit.
int centring_offset(double content, unsigned short size) {
    if (!(content < size)) return 0;
    return static_cast<int>((size - content) / 2.0);
}

// Cells of `factor` over a source axis of `length` pixels, at most `max_cells` of them
// (cells past the result's edge are not needed). Returns the number of cells.
int axis_cells(float factor, unsigned short length, int max_cells, Cell* cells) {
    const double limit = length + 0.5;
    const float edge = static_cast<float>(length);
    float x0 = 0.0f;
    int count = 0;
    while (count < max_cells) {
        float x1 = x0 + factor;
        if (!(x1 < limit)) break;
        if (x1 > edge) x1 = edge;
        Cell& cell = cells[count++];
        cell.start = x0;
        cell.end = x1;
        cell.first = static_cast<int>(x0);
        int last = static_cast<int>(x1);
        if (static_cast<float>(last) == x1) --last;  // pixel x1 shares no length
        cell.last = last;
        if (cell.first == last) {
            cell.first_weight = static_cast<double>(x1) - x0;
            cell.last_weight = cell.first_weight;
        } else if (cell.first < last) {
            cell.first_weight = (cell.first + 1.0) - x0;
            cell.last_weight = static_cast<double>(x1) - last;
        }
        x0 = x1;
    }
    return count;
}

inline int popcount8(unsigned value) {
    return __builtin_popcount(value & 0xFFu);
}

// Mask of the pixels from `bit` to the end of its byte, and from the start of the byte
// to `bit` inclusive.
inline unsigned from_bit_mask(int bit) {
    return 0xFFu >> (bit & 7);
}
inline unsigned through_bit_mask(int bit) {
    return (0xFF00u >> ((bit & 7) + 1)) & 0xFFu;
}

// Set pixels of columns a to b (inclusive) of a binary line.
int count_set(const unsigned char* line, int a, int b) {
    const int first_byte = a >> 3;
    const int last_byte = b >> 3;
    if (first_byte == last_byte)
        return popcount8(line[first_byte] & from_bit_mask(a) & through_bit_mask(b));
    int count = popcount8(line[first_byte] & from_bit_mask(a)) +
                popcount8(line[last_byte] & through_bit_mask(b));
    int i = first_byte + 1;
    for (; i + 8 <= last_byte; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, line + i, sizeof word);
        count += __builtin_popcountll(word);
    }
    for (; i < last_byte; ++i)
        count += popcount8(line[i]);
    return count;
}

// Whether any pixel of columns a to b (inclusive) of a binary line is set.
bool any_set(const unsigned char* line, int a, int b) {
    const int first_byte = a >> 3;
    const int last_byte = b >> 3;
    if (first_byte == last_byte)
        return (line[first_byte] & from_bit_mask(a) & through_bit_mask(b)) != 0;
    if ((line[first_byte] & from_bit_mask(a)) || (line[last_byte] & through_bit_mask(b)))
        return true;
    int i = first_byte + 1;
    for (; i + 8 <= last_byte; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, line + i, sizeof word);
        if (word) return true;
    }
    for (; i < last_byte; ++i)
        if (line[i]) return true;
    return false;
}

inline bool pixel_set(const unsigned char* line, int x) {
    return (line[x >> 3] & qk_pixel_mask[x & 7]) != 0;
}

inline void set_pixel(unsigned char* line, int x) {
    line[x >> 3] |= qk_pixel_mask[x & 7];
}

// Weighted set pixels of one source row within one cell column.
double row_coverage(const unsigned char* line, const Cell& cell) {
    double covered = 0.0;
    if (pixel_set(line, cell.first)) covered += cell.first_weight;
    if (cell.last != cell.first) {
        if (pixel_set(line, cell.last)) covered += cell.last_weight;
        if (cell.last > cell.first + 1) covered += count_set(line, cell.first + 1, cell.last - 1);
    }
    return covered;
}

// Threshold 0: a result pixel is set as soon as any source pixel of its cell is.
void sample_any(_qk_image* image, _qk_image* result, const Cell* columns, int column_count,
                const Cell* rows, int row_count, int column_offset, int row_offset) {
    for (int j = 0; j < row_count; ++j) {
        const Cell& band = rows[j];
        unsigned char* out = result->line_table[row_offset + j];
        int open = column_count;
        for (int r = band.first; r <= band.last && open > 0; ++r) {
            const unsigned char* line = image->line_table[r];
            for (int k = 0; k < column_count; ++k) {
                const Cell& cell = columns[k];
                if (cell.first > cell.last || pixel_set(out, column_offset + k)) continue;
                if (any_set(line, cell.first, cell.last)) {
                    set_pixel(out, column_offset + k);
                    --open;
                }
            }
        }
    }
}

// Any other threshold: the weighted coverage of every cell, compared once per cell.
void sample_coverage(_qk_image* image, _qk_image* result, const Cell* columns, int column_count,
                     const Cell* rows, int row_count, int column_offset, int row_offset,
                     double threshold, double* covered) {
    for (int j = 0; j < row_count; ++j) {
        const Cell& band = rows[j];
        std::memset(covered, 0, sizeof(double) * static_cast<std::size_t>(column_count));
        for (int r = band.first; r <= band.last; ++r) {
            const double row_weight = r == band.first  ? band.first_weight
                                      : r == band.last ? band.last_weight
                                                       : 1.0;
            const unsigned char* line = image->line_table[r];
            for (int k = 0; k < column_count; ++k) {
                const Cell& cell = columns[k];
                if (cell.first > cell.last) continue;
                const double row_sum = row_coverage(line, cell);
                if (row_sum != 0.0) covered[k] += row_weight * row_sum;
            }
        }
        const double band_height = static_cast<double>(band.end) - band.start;
        unsigned char* out = result->line_table[row_offset + j];
        for (int k = 0; k < column_count; ++k) {
            const double area =
                (static_cast<double>(columns[k].end) - columns[k].start) * band_height;
            // A cell without area has no defined coverage and is never set.
            if (area > 0.0 && covered[k] / area > threshold) set_pixel(out, column_offset + k);
        }
    }
}

}  // namespace

_qk_image* QKImageResize(_qk_image* image, unsigned short new_width, unsigned short new_height,
                         float threshold, unsigned char uniform, unsigned char allow_enlarge) {
    // Sampling reads and writes single bits: grey and colour pixels have no defined resize.
    if (!image || image->pixel_type != QK_PIXEL_BINARY) return nullptr;

    // Scale factors are source pixels per result pixel.
    float sx = static_cast<float>(image->width) / static_cast<float>(new_width);
    float sy = static_cast<float>(image->height) / static_cast<float>(new_height);
    const float smaller = sx < sy ? sx : sy;
    if (!allow_enlarge && smaller < 1.0f) {
        sx /= smaller;
        sy /= smaller;
        if (uniform) sx = sy = 1.0f;
    } else if (uniform) {
        sx = sy = smaller;
    }

    _qk_image* result = image_create(
        new_width, new_height, image->pixel_type, image_line_bytes(new_width, image->pixel_type),
        round_to_unsigned_short(static_cast<float>(image->x_resolution) / sx),
        round_to_unsigned_short(static_cast<float>(image->y_resolution) / sy));
    if (!result) return nullptr;
    if (image->width == 0 || image->height == 0 || new_width == 0 || new_height == 0) return result;

    // The scaled content is round(size / factor) pixels; smaller content is centred.
    const int column_offset =
        centring_offset(std::floor(static_cast<double>(image->width / sx) + 0.5), new_width);
    const int row_offset =
        centring_offset(std::floor(static_cast<double>(image->height / sy) + 0.5), new_height);

    QkScratch<Cell> columns(static_cast<std::size_t>(new_width - column_offset));
    QkScratch<Cell> rows(static_cast<std::size_t>(new_height - row_offset));
    if (!columns.ok() || !rows.ok()) {
        QKImageFree(result);
        return nullptr;
    }
    const int column_count = axis_cells(sx, image->width, new_width - column_offset, columns.get());
    const int row_count = axis_cells(sy, image->height, new_height - row_offset, rows.get());

    if (threshold == 0.0f) {
        sample_any(image, result, columns.get(), column_count, rows.get(), row_count, column_offset,
                   row_offset);
        return result;
    }
    QkScratch<double> covered(static_cast<std::size_t>(column_count));
    if (!covered.ok()) {
        QKImageFree(result);
        return nullptr;
    }
    sample_coverage(image, result, columns.get(), column_count, rows.get(), row_count,
                    column_offset, row_offset, threshold, covered.get());
    return result;
}
