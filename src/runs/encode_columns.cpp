// Vertical runs: the rows of the rectangle swept once per pass, each column's open run
// extended from row to row.

#include <utility>

#include "frame/frame_internal.h"
#include "runs/runs_internal.h"

namespace {

struct ColumnState {
    unsigned short runs;  // runs counted in the first pass
    unsigned short open;  // start row of the column's open run
};

// Calls visit(column, word bit) for every set bit of `bits`, leftmost first; column is
// relative to the rectangle's left edge.
template <typename Visit>
inline void for_each_bit(std::uint64_t bits, unsigned int first_column, Visit visit) {
    while (bits) {
        const unsigned int bit = static_cast<unsigned int>(__builtin_clzll(bits));
        const std::uint64_t single = std::uint64_t{1} << (63 - bit);
        bits &= ~single;
        visit(first_column + bit, single);
    }
}

// Reads row y of the rectangle as words of "color" bits into `words`.
inline void read_row(_qk_image* image, const _qk_rect& rect, unsigned int y, bool set_pixels,
                     std::uint64_t* words, unsigned int word_count) {
    const QkRowWords row(image->line_table[y], rect.left, rect.right);
    for (unsigned int k = 0; k < word_count; ++k) {
        const std::uint64_t raw = row.word(k);
        words[k] = set_pixels ? raw : row.mask(k) & ~raw;
    }
}

}  // namespace

// A column's run starts at a row whose pixel is of the colour while the row above is
// not (or is outside the rectangle) and ends at the first row after it that is not.
// The XOR of two consecutive rows marks those changes for 64 columns at once, so the
// work follows the number of runs, not the number of pixels. The first pass counts
// each column's runs so that every line gets one exact allocation; the second writes
// the runs in increasing row order, the order of a top-to-bottom walk of the column.
bool encode_columns(_qk_image* image, _qk_run_region* region) {
    const _qk_rect& rect = region->rect;
    const unsigned int word_count = QkRowWords::word_count(rect.left, rect.right);
    const unsigned int shift = rect.left - QkRowWords::base(rect.left);
    QkScratch<std::uint64_t> rows(2 * static_cast<std::size_t>(word_count));
    QkScratch<ColumnState> columns(region->line_count);
    if (!rows.ok() || !columns.ok()) return false;
    const bool set_pixels = region->color != 0;
    std::uint64_t* previous = rows.get();
    std::uint64_t* current = rows.get() + word_count;

    for (unsigned int y = rect.top; y < rect.bottom; ++y) {
        read_row(image, rect, y, set_pixels, current, word_count);
        for (unsigned int k = 0; k < word_count; ++k) {
            for_each_bit(current[k] & ~previous[k], 64 * k - shift,
                         [&](unsigned int column, std::uint64_t) { ++columns[column].runs; });
        }
        std::swap(previous, current);
    }

    for (unsigned int i = 0; i < region->line_count; ++i) {
        if (!run_line_allocate(&region->lines[i], columns[i].runs)) return false;
        region->lines[i].run_count = 0;  // counts the runs written below
    }

    for (unsigned int k = 0; k < 2 * word_count; ++k)
        rows[k] = 0;
    previous = rows.get();
    current = rows.get() + word_count;
    auto close_run = [&](unsigned int column, unsigned int end_row) {
        _qk_run_line& line = region->lines[column];
        _qk_run& run = line.runs[line.run_count++];
        run.start = columns[column].open;
        run.end = static_cast<unsigned short>(end_row);
    };
    for (unsigned int y = rect.top; y < rect.bottom; ++y) {
        read_row(image, rect, y, set_pixels, current, word_count);
        for (unsigned int k = 0; k < word_count; ++k) {
            const std::uint64_t now = current[k];
            for_each_bit(now ^ previous[k], 64 * k - shift,
                         [&](unsigned int column, std::uint64_t single) {
                             if (now & single)
                                 columns[column].open = static_cast<unsigned short>(y);
                             else
                                 close_run(column, y);
                         });
        }
        std::swap(previous, current);
    }
    for (unsigned int k = 0; k < word_count; ++k)
        for_each_bit(previous[k], 64 * k - shift,
                     [&](unsigned int column, std::uint64_t) { close_run(column, rect.bottom); });

    for (unsigned int i = 0; i < region->line_count; ++i)
        run_line_summarise(&region->lines[i]);
    return true;
}
