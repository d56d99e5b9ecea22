// The stroke width of a list: the most frequent run length of its components' row and
// column regions.
//
// A component whose regions are not built is counted straight from its run chain, and
// its regions are not built: a chain as extraction leaves it holds exactly the runs of
// the row region, and the runs of its column region are found by a sweep down the
// chain's rows, each column's run starting where a row covers the column and the row
// above does not, and ending at the first row below that does not cover it. The
// histogram is the same as over the regions, so the result is too; only the
// components' form is left as it was. A chain in any other form is counted over the
// regions it would give, made for the count and released.

#include <algorithm>
#include <cstdint>

#include "cc/cc_internal.h"
#include "frame/frame_internal.h"
#include "runs/runs_internal.h"

namespace {

// Counts a run length that fits the histogram.
inline void count_length(std::uint32_t* histogram, unsigned int longest, unsigned int length) {
    if (length <= longest) ++histogram[length];
}

// The nodes of one row of a chain: [first, end).
struct ChainRow {
    const _qk_cc_run* first = nullptr;
    const _qk_cc_run* end = nullptr;
    unsigned int row = 0;
};

// The row that starts at `first` (not null).
ChainRow row_at(const _qk_cc_run* first) {
    ChainRow row{first, first->next, first->row};
    while (row.end && row.end->row == row.row)
        row.end = row.end->next;
    return row;
}

// Calls emit(from, to) for each stretch of the runs of `x` that the runs of `y` do not
// cover; both hold ordered runs that neither overlap nor touch.
template <typename Emit>
void for_each_uncovered(const ChainRow& x, const ChainRow& y, Emit emit) {
    const _qk_cc_run* cover = y.first;
    for (const _qk_cc_run* run = x.first; run != x.end; run = run->next) {
        unsigned int pos = run->start;
        const unsigned int end = run->end;
        while (cover != y.end && cover->end <= pos)
            cover = cover->next;
        for (const _qk_cc_run* k = cover; k != y.end && k->start < end; k = k->next) {
            if (k->start > pos) emit(pos, k->start);
            pos = std::max<unsigned int>(pos, k->end);
        }
        if (pos < end) emit(pos, end);
    }
}

// Counts the runs of the row and column regions of a regular chain, with `opened`
// (as wide as the component) holding the row where each column's open run began.
void count_regular_chain(const _qk_cc& cc, unsigned char flags, unsigned short* opened,
                         std::uint32_t* histogram, unsigned int longest) {
    if (flags & QK_CC_STROKE_ROWS)
        for (const _qk_cc_run* run = cc.first_run; run; run = run->next)
            count_length(histogram, longest, run->end - run->start);
    if (!(flags & QK_CC_STROKE_COLUMNS) || !cc.first_run) return;
    const unsigned int left = cc.rect.left;
    auto open = [&](unsigned int row) {
        return [&, row](unsigned int from, unsigned int to) {
            for (unsigned int x = from; x < to; ++x)
                opened[x - left] = static_cast<unsigned short>(row);
        };
    };
    auto close = [&](unsigned int row) {
        return [&, row](unsigned int from, unsigned int to) {
            for (unsigned int x = from; x < to; ++x)
                count_length(histogram, longest, row - opened[x - left]);
        };
    };
    auto each_run = [](const ChainRow& r, auto emit) {
        for (const _qk_cc_run* run = r.first; run != r.end; run = run->next)
            emit(run->start, run->end);
    };
    ChainRow above = row_at(cc.first_run);
    each_run(above, open(above.row));
    while (above.end) {
        const ChainRow here = row_at(above.end);
        if (here.row == above.row + 1) {
            for_each_uncovered(here, above, open(here.row));
            for_each_uncovered(above, here, close(here.row));
        } else {
            // Clear rows between the two: every column run ends below the upper row.
            each_run(above, close(above.row + 1));
            each_run(here, open(here.row));
        }
        above = here;
    }
    each_run(above, close(above.row + 1));
}

// Components at most this wide hold each row in one word of pixels.
constexpr unsigned int kWordColumns = 64;

// Components up to this many words wide are swept a word of pixels at a time: a row
// then costs at most that many words whatever it holds. Wider ones are swept run by
// run.
constexpr unsigned int kMostWords = 8;

constexpr std::uint64_t kAllBits = ~std::uint64_t{0};

// The bits of columns [from, to) of the word that holds columns [0, 64), 0 <= from <
// to <= 64.
inline std::uint64_t word_bits(unsigned int from, unsigned int to) {
    return (kAllBits >> (kWordColumns - to)) & (kAllBits << from);
}

// The sweeps in words count into the histogram as they go and check on the way that
// the chain is regular (cc_chain_is_regular). When it is not, they stop at the first
// node that breaks the rule and give it; the same sweep run again to that node with
// kTakeBack takes every count back, so that the component can be counted over its
// regions instead.
enum SweepMode { kCount, kTakeBack };

template <SweepMode kMode>
inline void tally(std::uint32_t* histogram, unsigned int longest, unsigned int length) {
    if (length <= longest) histogram[length] += kMode == kCount ? 1u : ~0u;
}

// True when `run` may follow `previous` (null for the first) in a regular chain of `cc`.
inline bool regular_step(const _qk_cc& cc, const _qk_cc_run* previous, const _qk_cc_run* run) {
    const _qk_rect& rect = cc.rect;
    if (run->row < rect.top || run->row >= rect.bottom || run->start < rect.left ||
        run->end > rect.right || run->start >= run->end)
        return false;
    return !previous || run->row > previous->row ||
           (run->row == previous->row && run->start > previous->end);
}

// Counts the ends of the column runs marked in `ends` (bit b: column base + b) that end
// before `row`, and notes the row where those marked in `starts` begin.
template <SweepMode kMode>
inline void column_changes(std::uint64_t ends, std::uint64_t starts, unsigned int row,
                           unsigned short* opened, std::uint32_t* histogram, unsigned int longest) {
    for (; ends; ends &= ends - 1)
        tally<kMode>(histogram, longest, row - opened[__builtin_ctzll(ends)]);
    for (; starts; starts &= starts - 1)
        opened[__builtin_ctzll(starts)] = static_cast<unsigned short>(row);
}

// Sweeps the chain of a component at most kWordColumns wide: each row becomes a word
// whose bit i is column rect.left + i, and the columns whose runs end or start on a
// row are the bits that change from the row above, 64 at a time. Returns null, or the
// node where the chain stops being regular (kCount), or stops at `stop` (kTakeBack).
template <SweepMode kMode>
const _qk_cc_run* sweep_narrow(const _qk_cc& cc, bool rows, std::uint32_t* histogram,
                               unsigned int longest, const _qk_cc_run* stop = nullptr) {
    const unsigned int left = cc.rect.left;
    const unsigned int right = cc.rect.right;
    unsigned short opened[kWordColumns];
    std::uint64_t above = 0;
    unsigned int above_row = 0;
    // The rule of cc_chain_is_regular, checked a row at a time: each row after the one
    // before and inside the rectangle, each run inside its columns and past the end of
    // the one before it in the row.
    unsigned int lowest_row = cc.rect.top;
    for (const _qk_cc_run* run = cc.first_run; run;) {
        const unsigned int row = run->row;
        if (kMode == kCount && (row < lowest_row || row >= cc.rect.bottom)) return run;
        lowest_row = row + 1;
        unsigned int lowest_start = left;
        std::uint64_t here = 0;
        do {
            if (kMode == kCount
                    ? run->start < lowest_start || run->end > right || run->start >= run->end
                    : run == stop)
                return run;
            if (rows) tally<kMode>(histogram, longest, run->end - run->start);
            here |= word_bits(run->start - left, run->end - left);
            lowest_start = run->end + 1u;
            run = run->next;
        } while (run && run->row == row);
        // Clear rows between the two: every column run ends below the upper row.
        if (row != above_row + 1) {
            column_changes<kMode>(above, 0, above_row + 1, opened, histogram, longest);
            above = 0;
        }
        column_changes<kMode>(above & ~here, here & ~above, row, opened, histogram, longest);
        above = here;
        above_row = row;
    }
    column_changes<kMode>(above, 0, above_row + 1, opened, histogram, longest);
    return nullptr;
}

// The same for a component of `words` words (at most kMostWords) a row; `opened`
// holds a row for each of its columns.
template <SweepMode kMode>
const _qk_cc_run* sweep_in_words(const _qk_cc& cc, bool rows, unsigned int words,
                                 unsigned short* opened, std::uint32_t* histogram,
                                 unsigned int longest, const _qk_cc_run* stop = nullptr) {
    const unsigned int left = cc.rect.left;
    std::uint64_t above[kMostWords] = {};
    unsigned int above_row = 0;
    auto close_all = [&](unsigned int row) {
        for (unsigned int k = 0; k < words; ++k)
            column_changes<kMode>(above[k], 0, row, opened + kWordColumns * k, histogram, longest);
    };
    const unsigned int right = cc.rect.right;
    unsigned int lowest_row = cc.rect.top;  // as in sweep_narrow
    for (const _qk_cc_run* run = cc.first_run; run;) {
        const unsigned int row = run->row;
        if (kMode == kCount && (row < lowest_row || row >= cc.rect.bottom)) return run;
        lowest_row = row + 1;
        unsigned int lowest_start = left;
        std::uint64_t here[kMostWords] = {};
        do {
            if (kMode == kCount
                    ? run->start < lowest_start || run->end > right || run->start >= run->end
                    : run == stop)
                return run;
            if (rows) tally<kMode>(histogram, longest, run->end - run->start);
            const unsigned int from = run->start - left;
            const unsigned int to = run->end - left;
            const unsigned int first = from / kWordColumns;
            const unsigned int last = (to - 1) / kWordColumns;
            for (unsigned int k = first; k <= last; ++k)
                here[k] |= word_bits(k == first ? from % kWordColumns : 0,
                                     k == last ? to - kWordColumns * last : kWordColumns);
            lowest_start = run->end + 1u;
            run = run->next;
        } while (run && run->row == row);
        // Clear rows between the two: every column run ends below the upper row.
        if (row != above_row + 1) {
            close_all(above_row + 1);
            std::fill(above, above + words, 0);
        }
        for (unsigned int k = 0; k < words; ++k) {
            if (above[k] != here[k])
                column_changes<kMode>(above[k] & ~here[k], here[k] & ~above[k], row,
                                      opened + kWordColumns * k, histogram, longest);
            above[k] = here[k];
        }
        above_row = row;
    }
    close_all(above_row + 1);
    return nullptr;
}

// Counts the run lengths of the component's row and column regions over the regions
// themselves: those it has, or, when it has none, those made from its chain for the
// count and released. A component whose regions cannot be made counts as one without
// pixels.
void count_regions(const _qk_cc& cc, unsigned char flags, std::uint32_t* histogram,
                   unsigned int longest) {
    _qk_run_region* rows = cc.row_region;
    _qk_run_region* columns = cc.column_region;
    const bool made = !rows && cc_make_regions(cc, &rows, &columns);
    if (flags & QK_CC_STROKE_ROWS) run_region_count_lengths(rows, histogram, longest);
    if (flags & QK_CC_STROKE_COLUMNS) run_region_count_lengths(columns, histogram, longest);
    if (made) {
        QKRunRegionFree(rows);
        QKRunRegionFree(columns);
    }
}

// Counts the runs of a component's regions, from its chain when it has no regions and
// its chain is regular, else over the regions. `opened` has a row for each column of
// the widest component without regions.
void count_component(const _qk_cc& cc, unsigned char flags, unsigned short* opened,
                     std::uint32_t* histogram, unsigned int longest) {
    if (cc.row_region) {
        count_regions(cc, flags, histogram, longest);
        return;
    }
    if (!cc.first_run) return;  // no pixels: its regions would hold no run
    const bool rows = flags & QK_CC_STROKE_ROWS;
    if (!(flags & QK_CC_STROKE_COLUMNS)) {
        const _qk_cc_run* previous = nullptr;
        for (const _qk_cc_run* run = cc.first_run; run; previous = run, run = run->next) {
            if (regular_step(cc, previous, run)) {
                tally<kCount>(histogram, longest, run->end - run->start);
                continue;
            }
            for (const _qk_cc_run* back = cc.first_run; back != run; back = back->next)
                tally<kTakeBack>(histogram, longest, back->end - back->start);
            count_regions(cc, flags, histogram, longest);
            return;
        }
        return;
    }
    // A chain with a run outside its rectangle is not regular; its width does not
    // matter then.
    const unsigned int width = cc.rect.right > cc.rect.left ? cc.rect.right - cc.rect.left : 0;
    const unsigned int words = (width + kWordColumns - 1) / kWordColumns;
    const _qk_cc_run* broken = nullptr;
    if (words <= 1) {
        broken = sweep_narrow<kCount>(cc, rows, histogram, longest);
        if (broken) sweep_narrow<kTakeBack>(cc, rows, histogram, longest, broken);
    } else if (words <= kMostWords) {
        broken = sweep_in_words<kCount>(cc, rows, words, opened, histogram, longest);
        if (broken) sweep_in_words<kTakeBack>(cc, rows, words, opened, histogram, longest, broken);
    } else if (cc_chain_is_regular(cc)) {
        count_regular_chain(cc, flags, opened, histogram, longest);
    } else {
        broken = cc.first_run;
    }
    if (broken) count_regions(cc, flags, histogram, longest);
}

}  // namespace

bool cc_line_count_run_lengths(const _qk_cc_line* list, unsigned char flags,
                               std::uint32_t* histogram, unsigned int longest) {
    // The column sweeps of the chains need a row per column of the widest of them, in
    // whole words of columns for the sweeps in words.
    unsigned int widest = 0;
    if (flags & QK_CC_STROKE_COLUMNS)
        for (const _qk_cc* cc = list->head; cc; cc = cc->next)
            if (!cc->row_region && cc->rect.right > cc->rect.left)
                widest = std::max<unsigned int>(widest, cc->rect.right - cc->rect.left);
    QkScratch<unsigned short> opened((widest + kWordColumns - 1) / kWordColumns * kWordColumns);
    if (!opened.ok()) return false;
    if (flags & (QK_CC_STROKE_ROWS | QK_CC_STROKE_COLUMNS))
        for (const _qk_cc* cc = list->head; cc; cc = cc->next)
            count_component(*cc, flags, opened.get(), histogram, longest);
    return true;
}

// The counters are 32 bits wide: a page holds far more than 65535 runs of the common
// stroke width, and 16-bit counters would wrap and pick a wrong length.
unsigned short QKCCLineStrokeWidth(_qk_cc_line* list, unsigned char flags) {
    if (!list) return 0;
    const unsigned int longest = std::max(list->max_height, list->max_width);
    QkScratch<std::uint32_t> histogram(longest + 1u);
    if (!histogram.ok() || !cc_line_count_run_lengths(list, flags, histogram.get(), longest))
        return 0;
    return run_length_mode(histogram.get(), longest);
}
