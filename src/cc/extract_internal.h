#ifndef QK_CC_EXTRACT_INTERNAL_H
#define QK_CC_EXTRACT_INTERNAL_H

// The stages of component extraction, shared by the files of the extractor.

#include <cstddef>

#include "qktoolbox.h"

// Rows between two closing sweeps of the components that stopped growing.
inline constexpr unsigned kClosingSweepRows = 10;

// Largest sub-sampling factor along either axis.
inline constexpr unsigned kMaxSubsampleFactor = 32;

// Whether the box [left, right) x [top, bottom) touches a side of `sides`: what the
// removal of border components tests against the option's stored region.
inline bool cc_box_touches_side(unsigned short left, unsigned short top, unsigned short right,
                                unsigned short bottom, const _qk_rect& sides) {
    return left == sides.left || right == sides.right || top == sides.top || bottom == sides.bottom;
}

// How one pass ended.
enum class PassStatus {
    kDone,         // the list was made (it may hold no component)
    kEmptyRegion,  // the region is empty once clamped to the image: no list
    kNoMemory,     // an allocation failed; nothing is left allocated
};

// Links the horizontal runs of `color` (as QKRunRegionGet finds them) of `region` of
// the image into connected components, in the coordinates of the image. Runs of
// consecutive rows join when they share a column, or also meet at a corner when
// `diagonal` is set. The list holds the components still open after the last row in
// order of creation, then the closed ones, the last closed first; each has its
// rectangle, pixel count and run chain (row, then start order) and null `height`,
// `width` and regions; the list's summary fields are not computed. With
// `drop_touching`, the components whose box touches one of its sides are left out, as
// if removed afterwards, without ever getting records or run nodes. Null when memory
// runs out or when the run encoder would refuse the rectangle.
_qk_cc_line* link_image_rows(_qk_image* image, const _qk_rect& region, unsigned char color,
                             bool diagonal, const _qk_rect* drop_touching = nullptr);

// Boundaries that extract_row_runs stores at a time.
inline constexpr unsigned kBoundaryGroup = 8;
// Room it needs below the values it gives, which it may overwrite.
inline constexpr unsigned kBoundarySlack = kBoundaryGroup - 1;

// The runs of pixels of the colour (set pixels when `set_pixels`) in [left, right) of
// one binary image row, as (start, end) pairs in increasing order: the runs of
// QKRunRegionGet for that row segment. They are written so that they end just before
// `end`, which has room for right - left + 1 + kBoundarySlack values before it; the
// result is the first value of the runs (the run count is (end - result) / 2).
unsigned short* extract_row_runs(const unsigned char* row, unsigned short left,
                                 unsigned short right, bool set_pixels, unsigned short* end);

// Asks the processor to start loading the bytes that hold [left, right) of a row,
// which is read next: rows lie far apart in memory, and the walk from one to the
// next defeats the processor's own guess.
void extract_row_prefetch(const unsigned char* row, unsigned short left, unsigned short right);

// The number of runs that extract_row_runs finds in the rows of `region` (which lies
// inside the image) from its top, one row in `step`.
std::size_t extract_region_run_count(const _qk_image* image, const _qk_rect& region,
                                     bool set_pixels, unsigned step = 1);

// About the number of runs of `region`, from a sample of its rows: what the extractor
// makes nodes for before it knows.
std::size_t extract_region_run_estimate(const _qk_image* image, const _qk_rect& region,
                                        bool set_pixels);

// One pass over the option's region at the option's sub-sampling factors (which it
// normalises in place). On kDone `*list` is the new list, its `option` the record,
// its summary refreshed; otherwise `*list` is null. With `drop_touching` and factors
// of 1, the components whose box touches one of its sides are left out of the list
// (at other factors it is ignored: the caller removes them).
PassStatus extract_components(_qk_getcc_option* option, _qk_cc_line** list,
                              const _qk_rect* drop_touching = nullptr);

#endif
