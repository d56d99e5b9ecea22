// Vertical runs: the rows of the rectangle swept once, each column's open run extended
// from row to row.

#include "frame/frame_internal.h"
#include "runs/runs_internal.h"

namespace {

constexpr std::uint64_t kAll = ~std::uint64_t{0};

// What the sweep keeps of one column, four bytes so that the whole row of columns
// stays in the first-level cache.
struct ColumnState {
    unsigned short runs;  // runs ended so far
    unsigned short open;  // start row of the column's open run
};

// A run found by the sweep, kept in the order found until the lines are allocated.
struct FoundRun {
    unsigned short column;  // relative to the rectangle's left edge
    unsigned short start;
    unsigned short end;
};

// The runs found so far, in blocks chained in the order they were filled; the blocks
// are released with the store.
class FoundRuns {
  public:
    FoundRuns() = default;
    FoundRuns(const FoundRuns&) = delete;
    FoundRuns& operator=(const FoundRuns&) = delete;
    ~FoundRuns() {
        while (first_) {
            Block* next = first_->next;
            qk_free(first_);
            first_ = next;
        }
    }

    // False when a new block cannot be had.
    bool add(unsigned short column, unsigned short start, unsigned short end) {
        if (free_ == 0 && !grow()) return false;
        last_->runs[kBlockRuns - free_--] = FoundRun{column, start, end};
        return true;
    }

    template <typename Visit>
    void for_each(Visit visit) const {
        for (const Block* block = first_; block; block = block->next) {
            const unsigned int used = block == last_ ? kBlockRuns - free_ : kBlockRuns;
            for (unsigned int i = 0; i < used; ++i)
                visit(block->runs[i]);
        }
    }

  private:
    static constexpr unsigned int kBlockRuns = 8192;
    struct Block {
        FoundRun runs[kBlockRuns];
        Block* next;
    };

    bool grow() {
        Block* block = qk_alloc<Block>();
        if (!block) return false;
        if (last_)
            last_->next = block;
        else
            first_ = block;
        last_ = block;
        free_ = kBlockRuns;
        return true;
    }

    Block* first_ = nullptr;
    Block* last_ = nullptr;
    unsigned int free_ = 0;
};

// The rectangle's rows read as 64-bit words whose byte j is bits 8j..8j+7 (memory
// order on a little-endian machine, so no byte swap there): the pixel at offset p of
// a word sits at bit p ^ 7. Column runs treat every column apart, so the order in
// which a word's pixels are visited does not matter.
class RawRows {
  public:
    RawRows(_qk_image* image, const _qk_rect& rect, bool set_pixels)
        : image_(image),
          first_byte_(rect.left / 8),
          count_(QkRowWords::word_count(rect.left, rect.right)),
          invert_(set_pixels ? 0 : kAll) {
        if (count_ == 0) return;
        const unsigned int bytes = (rect.right + 7) / 8 - first_byte_;
        last_bytes_ = bytes - 8 * (count_ - 1);  // 1 to 8
        // Byte 0 keeps the pixels from rect.left on; the last byte those before
        // rect.right; the bytes past it in the last word are dropped.
        first_mask_ = (kAll << 8) | (0xFFu >> (rect.left % 8));
        const unsigned int last = last_bytes_ - 1;
        const unsigned int right_bits = rect.right % 8;
        const std::uint64_t last_byte_mask =
            right_bits ? (0xFFu << (8 - right_bits)) & 0xFFu : 0xFFu;
        last_mask_ = (last == 0 ? 0 : kAll >> (64 - 8 * last)) | (last_byte_mask << (8 * last));
        if (count_ == 1) last_mask_ &= first_mask_;
    }

    unsigned int word_count() const { return count_; }
    const unsigned char* row(unsigned int y) const { return image_->line_table[y] + first_byte_; }

    // Column, relative to the word's first pixel, of bit `bit` of a word.
    static unsigned int column(unsigned int bit) { return bit ^ 7; }

    // Word k of a row as pixels of the colour, pixels outside the rectangle clear.
    std::uint64_t word(const unsigned char* row, unsigned int k) const {
        const unsigned char* bytes = row + 8 * k;
        std::uint64_t w = 0;
        if (k + 1 < count_) {
            std::memcpy(&w, bytes, 8);
            w = to_little_endian(w) ^ invert_;
            return k == 0 ? w & first_mask_ : w;
        }
        for (unsigned int b = 0; b < last_bytes_; ++b)
            w |= static_cast<std::uint64_t>(bytes[b]) << (8 * b);
        return (w ^ invert_) & last_mask_;
    }

  private:
    static std::uint64_t to_little_endian(std::uint64_t w) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        return __builtin_bswap64(w);
#else
        return w;
#endif
    }

    _qk_image* image_;
    unsigned int first_byte_;
    unsigned int count_;
    std::uint64_t invert_;
    unsigned int last_bytes_ = 0;
    std::uint64_t first_mask_ = 0;
    std::uint64_t last_mask_ = 0;
};

// Calls visit(bit) for every set bit of `bits`, lowest first.
template <typename Visit>
inline void for_each_bit(std::uint64_t bits, Visit visit) {
    while (bits) {
        visit(static_cast<unsigned int>(__builtin_ctzll(bits)));
        bits &= bits - 1;
    }
}

}  // namespace

// A column's run starts at a row whose pixel is of the colour while the row above is
// not (or is outside the rectangle) and ends at the first row after it that is not.
// Comparing two consecutive rows a word at a time marks those changes for 64 columns
// at once, so the work follows the number of runs, not the number of pixels. One sweep
// down the rows finds every run and counts each column's; then every line gets one
// exact allocation and the runs are handed out in the order found, which for each
// column is increasing row order, the order of a top-to-bottom walk of the column.
bool encode_columns(_qk_image* image, _qk_run_region* region) {
    const _qk_rect& rect = region->rect;
    const RawRows rows(image, rect, region->color != 0);
    const unsigned int word_count = rows.word_count();
    QkScratch<std::uint64_t> previous(word_count);
    QkScratch<ColumnState> columns(region->line_count);
    if (!previous.ok() || !columns.ok()) return false;
    FoundRuns found;
    // Column of bit 7 of word 0 (the word's first pixel), relative to rect.left; the
    // unsigned wrap-around cancels out once a bit of the rectangle is added.
    const unsigned int origin = 8 * (rect.left / 8) - rect.left;
    bool stored = true;
    auto close_run = [&](unsigned int column, unsigned int end_row) {
        ColumnState& state = columns[column];
        ++state.runs;
        stored &= found.add(static_cast<unsigned short>(column), state.open,
                            static_cast<unsigned short>(end_row));
    };

    for (unsigned int y = rect.top; y < rect.bottom; ++y) {
        const unsigned char* row = rows.row(y);
        for (unsigned int k = 0; k < word_count; ++k) {
            const std::uint64_t now = rows.word(row, k);
            const std::uint64_t before = previous[k];
            if (now == before) continue;
            previous[k] = now;
            const unsigned int first_column = origin + 64 * k;
            // Ends and starts are walked apart: no branch on which of the two a bit is.
            for_each_bit(before & ~now, [&](unsigned int bit) {
                close_run(first_column + RawRows::column(bit), y);
            });
            for_each_bit(now & ~before, [&](unsigned int bit) {
                columns[first_column + RawRows::column(bit)].open = static_cast<unsigned short>(y);
            });
        }
        if (!stored) return false;
    }
    for (unsigned int k = 0; k < word_count; ++k) {
        const unsigned int first_column = origin + 64 * k;
        for_each_bit(previous[k], [&](unsigned int bit) {
            close_run(first_column + RawRows::column(bit), rect.bottom);
        });
    }
    if (!stored) return false;

    // Where each column's next run goes as the runs are handed out.
    QkScratch<_qk_run*> next(region->line_count);
    if (!next.ok()) return false;
    for (unsigned int i = 0; i < region->line_count; ++i) {
        if (!run_line_allocate(&region->lines[i], columns[i].runs)) return false;
        next[i] = region->lines[i].runs;
    }
    found.for_each([&](const FoundRun& run) { *next[run.column]++ = _qk_run{run.start, run.end}; });
    for (unsigned int i = 0; i < region->line_count; ++i)
        run_line_summarise(&region->lines[i]);
    return true;
}
