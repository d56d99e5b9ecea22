// Binary image resize by area sampling against a coverage threshold.
//
// Cell edges are single-precision floats accumulated along each axis; a pixel's weight
// is the length it shares with its cell along each axis. Every edge is a float, so all
// weights and partial sums of one cell are multiples of the product of the two edges'
// float granularities and stay below 2^50 of them: double arithmetic is exact here,
// and counting whole interior pixels with popcounts, row by row or over several rows
// at once, gives the very same coverage as adding pixel by pixel.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "frame/frame_internal.h"
#include "image/image_internal.h"

namespace {

// Largest value of a 16-bit resolution; larger quotients saturate.
constexpr double kMaxResolution = 65535.0;
// A cell whose pixels start at bit `offset` of a 64-bit window is read with one
// window when offset + span fits the window: offset is at most 7, so spans up to 57.
constexpr int kWindowBits = 64;
constexpr int kMaxWindowSpan = kWindowBits - 7;
// Zero bytes after a row copy, so that a window may start at any byte of the row.
constexpr std::size_t kRowPad = 8;

// One cell along an axis: its edges and the source pixels that share length with it.
struct Cell {
    float start;          // x0
    float end;            // x1, clamped to the source edge
    int first;            // first pixel sharing length with the cell
    int last;             // last such pixel; last < first when none does
    double first_weight;  // length shared by `first` (the whole cell when first = last)
    double last_weight;   // length shared by `last`
};

// Where a column of cells lies in a row: a 64-bit window from byte `byte` and the
// masks of its first pixel, its last pixel (0 when that is the first), the whole
// pixels between them and all three. Cells too wide for a window are counted byte by
// byte; cells without pixels are skipped.
enum WindowKind { kNoPixels, kInWindow, kWide };

struct Window {
    int byte;
    WindowKind kind;
    std::uint64_t first;
    std::uint64_t last;
    std::uint64_t interior;
    std::uint64_t all;
};

// Counts of set pixels in one cell, added over the rows of weight 1 of a band.
struct Tally {
    int first;
    int last;
    int interior;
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

// Bit of pixel `bit` of a window, counted from the window's most significant bit.
inline std::uint64_t window_bit(int bit) {
    return std::uint64_t{1} << (kWindowBits - 1 - bit);
}

Window column_window(const Cell& cell) {
    Window window{};
    window.byte = cell.first >> 3;
    const int offset = cell.first & 7;
    const int span = cell.last - cell.first + 1;
    if (span <= 0) return window;
    if (span > kMaxWindowSpan) {
        window.kind = kWide;
        return window;
    }
    window.kind = kInWindow;
    window.first = window_bit(offset);
    if (span > 1) window.last = window_bit(offset + span - 1);
    for (int bit = offset + 1; bit < offset + span - 1; ++bit)
        window.interior |= window_bit(bit);
    window.all = window.first | window.last | window.interior;
    return window;
}

inline int popcount8(unsigned value) {
    return qk_byte_tables.set_count[value & 0xFFu];
}

// Mask of the pixels from `bit` to the end of its byte, and from the start of the byte
// to `bit` inclusive.
inline unsigned from_bit_mask(int bit) {
    return 0xFFu >> (bit & 7);
}
inline unsigned through_bit_mask(int bit) {
    return (0xFF00u >> ((bit & 7) + 1)) & 0xFFu;
}

// Set pixels of columns a to b (inclusive, a <= b) of a binary line.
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
        count += static_cast<int>(qk_set_bits_portable(word));
    }
    for (; i < last_byte; ++i)
        count += popcount8(line[i]);
    return count;
}

inline bool pixel_set(const unsigned char* line, int x) {
    return (line[x >> 3] & qk_pixel_mask[x & 7]) != 0;
}

inline void set_pixel(unsigned char* line, int x) {
    line[x >> 3] |= qk_pixel_mask[x & 7];
}

// Adds the set pixels of one cell in one row to `tally`: its first pixel, its last
// (when not the first) and those in between.
inline void add_row(const unsigned char* row, const Cell& cell, const Window& window,
                    Tally& tally) {
    if (window.kind == kInWindow) {
        const std::uint64_t bits = qk_load_be64(row + window.byte) & window.all;
        if (!bits) return;
        tally.first += (bits & window.first) ? 1 : 0;
        tally.last += (bits & window.last) ? 1 : 0;
        tally.interior += static_cast<int>(qk_set_bits_portable(bits & window.interior));
    } else if (window.kind == kWide) {
        tally.first += pixel_set(row, cell.first) ? 1 : 0;
        tally.last += pixel_set(row, cell.last) ? 1 : 0;
        tally.interior += count_set(row, cell.first + 1, cell.last - 1);
    }
}

// Whether a row of `bytes` bytes has no set pixel.
bool row_clear(const unsigned char* row, std::size_t bytes) {
    std::uint64_t any = 0;
    std::size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, row + i, sizeof word);
        any |= word;
    }
    for (; i < bytes; ++i)
        any |= row[i];
    return any == 0;
}

// The covered length of a tally, the first and last pixels weighted.
inline double tally_length(const Tally& tally, const Cell& cell) {
    return cell.first_weight * tally.first + cell.last_weight * tally.last + tally.interior;
}

// The cells of the image: columns and rows of cells, where the rows' result pixels
// start, and a padded scratch row.
struct Grid {
    const Cell* columns;
    const Window* windows;
    int column_count;
    const Cell* rows;
    int row_count;
    int column_offset;
    int row_offset;
    unsigned char* row;
};

// Threshold 0: a result pixel is set when any source pixel of its cell is, so the rows
// of a band are ORed together and each cell looks at the combined row once.
void sample_any(_qk_image* image, _qk_image* result, const Grid& grid) {
    const std::size_t line_bytes = image->line_bytes;
    for (int j = 0; j < grid.row_count; ++j) {
        const Cell& band = grid.rows[j];
        if (band.first > band.last) continue;
        std::memcpy(grid.row, image->line_table[band.first], line_bytes);
        for (int r = band.first + 1; r <= band.last; ++r) {
            const unsigned char* line = image->line_table[r];
            std::size_t i = 0;
            for (; i + 8 <= line_bytes; i += 8) {
                std::uint64_t a, b;
                std::memcpy(&a, grid.row + i, sizeof a);
                std::memcpy(&b, line + i, sizeof b);
                a |= b;
                std::memcpy(grid.row + i, &a, sizeof a);
            }
            for (; i < line_bytes; ++i)
                grid.row[i] |= line[i];
        }
        if (row_clear(grid.row, line_bytes)) continue;
        unsigned char* out = result->line_table[grid.row_offset + j];
        for (int k = 0; k < grid.column_count; ++k) {
            const Cell& cell = grid.columns[k];
            if (cell.first > cell.last) continue;
            const Window& window = grid.windows[k];
            const bool any = window.kind == kWide
                                 ? count_set(grid.row, cell.first, cell.last) != 0
                                 : (qk_load_be64(grid.row + window.byte) & window.all) != 0;
            if (any) set_pixel(out, grid.column_offset + k);
        }
    }
}

// Any other threshold: the weighted coverage of every cell, compared once per cell.
// A band's rows fall into three classes, its first row, its last row and the rows in
// between (weight 1); each class is tallied in integers, and weighted once per cell.
constexpr int kRowClasses = 3;

void sample_coverage(_qk_image* image, _qk_image* result, const Grid& grid, double threshold,
                     Tally* tallies) {
    const std::size_t line_bytes = image->line_bytes;
    const std::size_t count = static_cast<std::size_t>(grid.column_count);
    for (int j = 0; j < grid.row_count; ++j) {
        const Cell& band = grid.rows[j];
        if (band.first > band.last) continue;
        std::memset(tallies, 0, sizeof(Tally) * kRowClasses * count);
        for (int r = band.first; r <= band.last; ++r) {
            const int row_class = r == band.first ? 0 : r == band.last ? 1 : 2;
            std::memcpy(grid.row, image->line_table[r], line_bytes);
            if (row_clear(grid.row, line_bytes)) continue;
            Tally* tally = tallies + row_class;
            for (int k = 0; k < grid.column_count; ++k, tally += kRowClasses)
                add_row(grid.row, grid.columns[k], grid.windows[k], *tally);
        }
        const double band_height = static_cast<double>(band.end) - band.start;
        unsigned char* out = result->line_table[grid.row_offset + j];
        const Tally* tally = tallies;
        for (int k = 0; k < grid.column_count; ++k, tally += kRowClasses) {
            const Cell& cell = grid.columns[k];
            if (cell.first > cell.last) continue;
            // A single row has the whole band height as its weight (first_weight).
            const double total = band.first_weight * tally_length(tally[0], cell) +
                                 band.last_weight * tally_length(tally[1], cell) +
                                 tally_length(tally[2], cell);
            const double area = (static_cast<double>(cell.end) - cell.start) * band_height;
            if (total / area > threshold) set_pixel(out, grid.column_offset + k);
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
    const std::size_t max_columns = static_cast<std::size_t>(new_width - column_offset);
    const std::size_t max_rows = static_cast<std::size_t>(new_height - row_offset);
    const bool any = threshold == 0.0f;

    QkScratch<Cell> columns(max_columns);
    QkScratch<Window> windows(max_columns);
    QkScratch<Cell> rows(max_rows);
    QkScratch<unsigned char> row(image->line_bytes + kRowPad);
    QkScratch<Tally> tallies(any ? 0 : kRowClasses * max_columns);
    if (!columns.ok() || !windows.ok() || !rows.ok() || !row.ok() || !tallies.ok()) {
        QKImageFree(result);
        return nullptr;
    }
    Grid grid{};
    grid.columns = columns.get();
    grid.windows = windows.get();
    grid.column_count = axis_cells(sx, image->width, static_cast<int>(max_columns), columns.get());
    grid.rows = rows.get();
    grid.row_count = axis_cells(sy, image->height, static_cast<int>(max_rows), rows.get());
    grid.column_offset = column_offset;
    grid.row_offset = row_offset;
    grid.row = row.get();
    for (int k = 0; k < grid.column_count; ++k)
        windows[static_cast<std::size_t>(k)] = column_window(columns[static_cast<std::size_t>(k)]);

    if (any)
        sample_any(image, result, grid);
    else
        sample_coverage(image, result, grid, threshold, tallies.get());
    return result;
}
