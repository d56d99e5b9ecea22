#ifndef QK_CC_INTERNAL_H
#define QK_CC_INTERNAL_H

// Operations on component lists shared by the files of the component subsystem and
// by the subsystems built on it.

#include <cstddef>
#include <cstdint>

#include "qktoolbox.h"

// Largest value that a refresh counts `cc_count` up to.
inline constexpr unsigned short kCCCountCap = 30000;

// Recomputes the six summary fields of `list` (rectangle, count, maxima and the means
// of the typical components) from its chain. A null list is ignored. It takes up to
// three scratch blocks from the allocator; when one cannot be had it reaches the same
// result by a slower method, so it never fails (an allocation-failure sweep of a
// caller sees those allocations fail without any effect on the result).
void cc_line_refresh(_qk_cc_line* list);

// Unlinks `cc` from the chain of `list` without touching its own links or the
// summary fields. When the list's head equals its tail the list simply becomes
// empty. `cc` must be in `list`; both must be non-null.
void cc_line_unlink(_qk_cc_line* list, _qk_cc* cc);

// Links a free component in at the head, or at the tail, of the chain of `list`.
// The summary fields are not touched.
void cc_line_push_head(_qk_cc_line* list, _qk_cc* cc);
void cc_line_push_tail(_qk_cc_line* list, _qk_cc* cc);

// Releases a run chain node by node, starting at `first` (null allowed).
void cc_run_chain_free(_qk_cc_run* first);

// The first component from `first` on that does not come strictly before `cc` under
// `sort_mode` (null when all do): where an ordered insertion puts `cc`. For a code
// that is no order, `first` itself.
_qk_cc* cc_order_place(_qk_cc* first, const _qk_cc* cc, unsigned char sort_mode);

// Re-orders the chain of `list` exactly as re-inserting its components one by one,
// in chain order, under `sort_mode` would (equal components end in the reverse of
// their old order; a code that is no order reverses the chain), in O(n log n) time.
// It sorts through scratch arrays and falls back to a merge sort of the chain itself
// when they cannot be had, so it never fails. Nothing else of the list changes.
void cc_line_reorder(_qk_cc_line* list, unsigned char sort_mode);

// What the distances to a list give when nothing is measured.
inline constexpr unsigned short kCCNoDistance = 32767;

// Component regions and their lines, as the measures read them.

// True for a chain as extraction leaves it: rows in order inside the rectangle, each
// row's runs inside its columns, in order, neither overlapping nor touching. Its runs
// are then the row region's runs as they stand. When it is, `run_count` (if not null)
// receives the number of its runs.
bool cc_chain_is_regular(const _qk_cc& cc, std::size_t* run_count = nullptr);

// The row and column regions of the component's pixels, made from its run chain (the
// regions QKCCRunRegionGet would build), without storing them or changing the
// component; the caller owns them. False, with nothing made, when memory runs out or
// the rectangle cannot be encoded (left > right or top > bottom).
bool cc_make_regions(const _qk_cc& cc, _qk_run_region** rows, _qk_run_region** columns);

// Adds to histogram[length] (length <= longest; longer runs are not counted) the runs
// of every component's row region (flag QK_CC_STROKE_ROWS) and column region
// (QK_CC_STROKE_COLUMNS) of `list`: those it has built, else the same runs counted
// from its chain, whose regions are not built. The components are left as they are.
// False, with nothing counted, when its scratch memory cannot be had; a component
// whose chain must be made into regions for the count and cannot be counts as one
// without pixels.
bool cc_line_count_run_lengths(const _qk_cc_line* list, unsigned char flags,
                               std::uint32_t* histogram, unsigned int longest);

// Builds the component's row and column regions from its run chain when it has no
// row region yet, then releases the chain. False when memory runs out or the
// rectangle cannot be encoded (left > right or top > bottom): the component is then
// left exactly as it was.
bool cc_build_regions(_qk_cc* cc);

// The two axes of the shape measures. Along an axis (lo, hi) the measures compare
// where components' pixels begin and end on each line across it (cross_lo,
// cross_hi): rows, read from row regions, for the horizontal axis; columns, read from
// column regions, for the vertical one.
struct CCAlongRows {
    static unsigned short lo(const _qk_rect& r) { return r.left; }
    static unsigned short hi(const _qk_rect& r) { return r.right; }
    static unsigned short cross_lo(const _qk_rect& r) { return r.top; }
    static unsigned short cross_hi(const _qk_rect& r) { return r.bottom; }
    static constexpr unsigned char kRegion = QK_CC_ROW_REGION;
};

struct CCAlongColumns {
    static unsigned short lo(const _qk_rect& r) { return r.top; }
    static unsigned short hi(const _qk_rect& r) { return r.bottom; }
    static unsigned short cross_lo(const _qk_rect& r) { return r.left; }
    static unsigned short cross_hi(const _qk_rect& r) { return r.right; }
    static constexpr unsigned char kRegion = QK_CC_COLUMN_REGION;
};

// Line `index` of a region, or a line without runs (first, last and extent 0) when the
// region is null or has no such line: a component whose regions could not be built
// reads as one without pixels, and a region shorter than its component's rectangle is
// never read past its end.
inline const _qk_run_line& cc_region_line(const _qk_run_region* region, unsigned int index) {
    static const _qk_run_line kNoRuns{};
    if (!region || !region->lines || index >= region->line_count) return kNoRuns;
    return region->lines[index];
}

#endif
