// A component's two run regions, built from its run chain on first demand.
//
// The regions are those of the component drawn at its own coordinates into an image
// reaching its far corner and encoded over its rectangle: on each row of the
// rectangle, the union of the row's chain runs clipped to the rectangle's columns,
// as maximal runs. They are built here straight from the chain, which gives the same
// regions for every chain (unordered, overlapping or touching runs, runs outside the
// rectangle included) without an image the size of the page.

#include <algorithm>

#include "cc/cc_internal.h"
#include "frame/frame_internal.h"
#include "runs/runs_internal.h"

namespace {

// Components up to this wide sweep their columns with scratch on the stack.
constexpr std::size_t kSmallWidth = 512;

bool run_before(const _qk_run& a, const _qk_run& b) {
    return a.start < b.start;
}

// Puts the runs of one row in order and joins those that overlap or touch, in place;
// returns how many are left. Chains made by extraction are already in this form.
unsigned int normalise_row(_qk_run* runs, unsigned int count) {
    if (count < 2) return count;
    bool ordered = true;
    for (unsigned int k = 1; k < count && ordered; ++k)
        ordered = runs[k].start > runs[k - 1].end;
    if (ordered) return count;
    std::sort(runs, runs + count, run_before);
    unsigned int kept = 0;
    for (unsigned int k = 1; k < count; ++k) {
        if (runs[k].start <= runs[kept].end) {
            runs[kept].end = std::max(runs[kept].end, runs[k].end);
        } else {
            runs[++kept] = runs[k];
        }
    }
    return kept + 1;
}

}  // namespace

bool cc_chain_is_regular(const _qk_cc& cc, std::size_t* run_count) {
    const _qk_rect& rect = cc.rect;
    const _qk_cc_run* previous = nullptr;
    std::size_t count = 0;
    for (const _qk_cc_run* run = cc.first_run; run; previous = run, run = run->next, ++count) {
        if (run->row < rect.top || run->row >= rect.bottom || run->start < rect.left ||
            run->end > rect.right || run->start >= run->end)
            return false;
        if (previous && (run->row < previous->row ||
                         (run->row == previous->row && run->start <= previous->end)))
            return false;
    }
    if (run_count) *run_count = count;
    return true;
}

namespace {

// The row region of a regular chain, copied row by row without scratch memory.
_qk_run_region* rows_of_regular_chain(const _qk_cc& cc) {
    _qk_run_region* region = run_region_create(cc.rect, 1, QK_RUNS_HORIZONTAL);
    if (!region) return nullptr;
    const _qk_cc_run* run = cc.first_run;
    for (unsigned int i = 0; i < region->line_count; ++i) {
        const unsigned int row = cc.rect.top + i;
        unsigned int count = 0;
        for (const _qk_cc_run* r = run; r && r->row == row; r = r->next)
            ++count;
        _qk_run_line* line = &region->lines[i];
        if (!run_line_allocate(line, static_cast<unsigned short>(count))) {
            QKRunRegionFree(region);
            return nullptr;
        }
        for (unsigned int k = 0; k < count; ++k, run = run->next)
            line->runs[k] = _qk_run{run->start, run->end};
        run_line_summarise(line);
    }
    return region;
}

// The row region of any chain: its runs inside the rectangle gathered by row, put in
// order and joined.
_qk_run_region* rows_of_any_chain(const _qk_cc& cc) {
    const _qk_rect& rect = cc.rect;
    const unsigned int height = rect.bottom - rect.top;
    // The chain runs inside the rectangle, clipped to it, gathered row by row: first
    // counted (ends[r + 1] is the count of row r), then placed.
    QkScratch<unsigned int> ends(height + 1u);
    if (!ends.ok()) return nullptr;
    auto clip = [&](const _qk_cc_run& run, _qk_run* out) {
        if (run.row < rect.top || run.row >= rect.bottom) return false;
        const unsigned short start = std::max(run.start, rect.left);
        const unsigned short end = std::min(run.end, rect.right);
        if (start >= end) return false;
        *out = _qk_run{start, end};
        return true;
    };
    _qk_run clipped;
    for (const _qk_cc_run* run = cc.first_run; run; run = run->next)
        if (clip(*run, &clipped)) ++ends[run->row - rect.top + 1u];
    for (unsigned int r = 1; r <= height; ++r)
        ends[r] += ends[r - 1];
    QkScratch<_qk_run> runs(ends[height]);
    if (!runs.ok()) return nullptr;
    // ends[r] moves from the start of row r to its end as the row is filled.
    for (const _qk_cc_run* run = cc.first_run; run; run = run->next)
        if (clip(*run, &clipped)) runs[ends[run->row - rect.top]++] = clipped;

    _qk_run_region* region = run_region_create(rect, 1, QK_RUNS_HORIZONTAL);
    if (!region) return nullptr;
    for (unsigned int r = 0; r < height; ++r) {
        const unsigned int begin = r ? ends[r - 1] : 0;
        _qk_run* row = runs.get() + begin;
        const unsigned int count = normalise_row(row, ends[r] - begin);
        _qk_run_line* line = &region->lines[r];
        if (!run_line_allocate(line, static_cast<unsigned short>(count))) {
            QKRunRegionFree(region);
            return nullptr;
        }
        std::copy(row, row + count, line->runs);
        run_line_summarise(line);
    }
    return region;
}

// Calls emit(from, to) for each stretch of `x` that `y` does not cover; both hold
// ordered runs that neither overlap nor touch.
template <typename Emit>
void for_each_uncovered(const _qk_run_line& x, const _qk_run_line& y, Emit emit) {
    unsigned int j = 0;
    for (unsigned int i = 0; i < x.run_count; ++i) {
        const unsigned int end = x.runs[i].end;
        unsigned int pos = x.runs[i].start;
        while (j < y.run_count && y.runs[j].end <= pos)
            ++j;
        for (unsigned int k = j; k < y.run_count && y.runs[k].start < end; ++k) {
            if (y.runs[k].start > pos) emit(pos, y.runs[k].start);
            pos = std::max<unsigned int>(pos, y.runs[k].end);
        }
        if (pos < end) emit(pos, end);
    }
}

// Calls changes(row, above, here) for each pair of consecutive rows of the row
// region, from the clear row above the first to the clear row below the last.
template <typename Changes>
void for_each_row_pair(const _qk_run_region& rows, unsigned short top, Changes changes) {
    const _qk_run_line none{};
    for (unsigned int r = 0; r <= rows.line_count; ++r)
        changes(static_cast<unsigned short>(top + r), r ? rows.lines[r - 1] : none,
                r < rows.line_count ? rows.lines[r] : none);
}

// The column region of the same pixels, from the row region. A column's run starts
// on a row whose pixel is set while the row above is clear, and ends on the first
// clear row after it; the changes between two consecutive rows are the stretches of
// each row that the other does not cover, so the sweep costs the number of column
// runs, not the area. A first sweep counts each column's runs from the stretches
// where runs start (a difference array, so a stretch costs two additions), a second
// one, after each column has its exact run array, writes them.
_qk_run_region* build_column_region(const _qk_cc& cc, const _qk_run_region& rows) {
    const _qk_rect& rect = cc.rect;
    const unsigned int left = rect.left;
    const unsigned int width = rect.right - left;
    // Runs per column (first as differences), then the runs written so far.
    QkSmallScratch<unsigned int, kSmallWidth + 1> runs_of(width + 1u);
    QkSmallScratch<unsigned short, kSmallWidth> opened(width);  // start of an open run
    if (!runs_of.ok() || !opened.ok()) return nullptr;
    for_each_row_pair(rows, rect.top,
                      [&](unsigned short, const _qk_run_line& above, const _qk_run_line& here) {
                          for_each_uncovered(here, above, [&](unsigned int from, unsigned int to) {
                              ++runs_of[from - left];
                              --runs_of[to - left];
                          });
                      });
    _qk_run_region* region = run_region_create(rect, 1, QK_RUNS_VERTICAL);
    if (!region) return nullptr;
    unsigned int count = 0;
    for (unsigned int x = 0; x < width; ++x) {
        count += runs_of[x];
        runs_of[x] = 0;
        if (!run_line_allocate(&region->lines[x], static_cast<unsigned short>(count))) {
            QKRunRegionFree(region);
            return nullptr;
        }
    }
    for_each_row_pair(rows, rect.top,
                      [&](unsigned short row, const _qk_run_line& above, const _qk_run_line& here) {
                          for_each_uncovered(here, above, [&](unsigned int from, unsigned int to) {
                              for (unsigned int x = from - left; x < to - left; ++x)
                                  opened[x] = row;
                          });
                          for_each_uncovered(above, here, [&](unsigned int from, unsigned int to) {
                              for (unsigned int x = from - left; x < to - left; ++x)
                                  region->lines[x].runs[runs_of[x]++] = _qk_run{opened[x], row};
                          });
                      });
    for (unsigned int x = 0; x < width; ++x)
        run_line_summarise(&region->lines[x]);
    return region;
}

}  // namespace

bool cc_make_regions(const _qk_cc& cc, _qk_run_region** rows, _qk_run_region** columns) {
    const _qk_rect& rect = cc.rect;
    // Such a rectangle cannot be encoded.
    if (rect.left > rect.right || rect.top > rect.bottom) return false;
    _qk_run_region* made_rows =
        cc_chain_is_regular(cc) ? rows_of_regular_chain(cc) : rows_of_any_chain(cc);
    if (!made_rows) return false;
    _qk_run_region* made_columns = build_column_region(cc, *made_rows);
    if (!made_columns) {
        QKRunRegionFree(made_rows);
        return false;
    }
    *rows = made_rows;
    *columns = made_columns;
    return true;
}

bool cc_build_regions(_qk_cc* cc) {
    if (cc->row_region) return true;
    _qk_run_region* rows = nullptr;
    _qk_run_region* columns = nullptr;
    // Without them the component keeps its chain.
    if (!cc_make_regions(*cc, &rows, &columns)) return false;
    // A column region without its row region would otherwise be lost.
    QKRunRegionFree(cc->column_region);
    cc->row_region = rows;
    cc->column_region = columns;
    cc_run_chain_free(cc->first_run);
    cc->first_run = nullptr;
    cc->last_run = nullptr;
    return true;
}

_qk_run_region* QKCCRunRegionGet(_qk_cc* cc, unsigned char which) {
    if (!cc || !cc_build_regions(cc)) return nullptr;
    switch (which) {
        case QK_CC_ROW_REGION:
            return cc->row_region;
        case QK_CC_COLUMN_REGION:
            return cc->column_region;
        default:
            return nullptr;
    }
}
