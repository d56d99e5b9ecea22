#ifndef QK_RUNS_INTERNAL_H
#define QK_RUNS_INTERNAL_H

// Profiles and run regions shared with the components, projections, cuts and bags.

#include <cstdint>
#include <cstring>

#include "image/image_internal.h"
#include "qktoolbox.h"

// Adds to out[y - top] the number of set pixels of row y within columns
// [left, right), for every row of `rect`. The caller zeroes `out` first (it holds
// bottom - top values). Does nothing for a null argument or a rectangle that does not
// lie inside the image (left <= right <= width, top <= bottom <= height, and
// (right + 7) / 8 <= line_bytes).
void row_profile(_qk_image* image, const _qk_rect* rect, unsigned short* out);

// Adds to out[x - left] the number of set pixels of column x within rows
// [top, bottom), for every column of `rect` (right - left values, zeroed by the
// caller). Same argument rules as row_profile.
void column_profile(_qk_image* image, const _qk_rect* rect, unsigned short* out);

// The runs of the row profile of `rect` (as QKRunsGet finds them), in absolute row
// coordinates, written to `runs` as (start, end) pairs; `runs` has room for
// (bottom - top + 1) / 2 runs. Returns the run count: 0 also for an invalid argument
// or when the profile cannot be allocated.
unsigned short row_profile_runs(_qk_image* image, const _qk_rect* rect, unsigned char above,
                                unsigned short threshold, unsigned short min_gap,
                                unsigned short* runs);

// The same with the column profile of `rect`, in absolute column coordinates; `runs`
// has room for (right - left + 1) / 2 runs.
unsigned short column_profile_runs(_qk_image* image, const _qk_rect* rect, unsigned char above,
                                   unsigned short threshold, unsigned short min_gap,
                                   unsigned short* runs);

// A deep copy of `region` that shares nothing with it; null for a null region or when
// an allocation fails (nothing is kept then). Release with QKRunRegionFree.
_qk_run_region* run_region_copy(const _qk_run_region* region);

// Adds 1 to histogram[end - start] for every run of every line of `region` whose
// length is at most `longest` (longer runs do not fit and are left out). A null
// region adds nothing.
void run_region_count_lengths(const _qk_run_region* region, std::uint32_t* histogram,
                              unsigned int longest);

// The length with the largest count in histogram[0 .. longest], the shortest among
// equal counts (0 when every count is 0).
unsigned short run_length_mode(const std::uint32_t* histogram, unsigned int longest);

// Builders of the records, shared by the two encoders, the copy and the component
// regions (region_records.cpp, apart from the region operations that call the encoders).

// A new region record for `rect` with its zeroed line array (line_count lines for the
// direction); null, nothing kept, when an allocation fails.
_qk_run_region* run_region_create(const _qk_rect& rect, unsigned char color,
                                  unsigned short direction);

// Gives `line` its own array of `count` runs; false when it cannot be allocated.
bool run_line_allocate(_qk_run_line* line, unsigned short count);

// Sets a line's summary values (run_length, first, last, extent) from its runs.
void run_line_summarise(_qk_run_line* line);

// Fill the lines of a region made by run_region_create with the runs of `color` of
// each row (direction 0) or column (direction 90) of region->rect, which lies inside
// the image. False when an allocation fails; the caller then frees the region.
bool encode_rows(_qk_image* image, _qk_run_region* region);
bool encode_columns(_qk_image* image, _qk_run_region* region);

// The pixels [left, right) of one binary image row read as 64-bit words, the most
// significant bit being the leftmost pixel. Word k holds the pixels from
// (left & ~7) + 64 k on; the pixels outside [left, right) read as clear. Only the
// bytes that hold the segment are read, so a row without padding is safe.
class QkRowWords {
  public:
    QkRowWords(const unsigned char* row, unsigned short left, unsigned short right) {
        if (right <= left) return;
        bytes_ = row + left / 8;
        const unsigned int bits = right - (left & ~7u);
        count_ = (bits + 63) / 64;
        first_mask_ = kAll >> (left % 8);
        const unsigned int last_bits = bits - 64 * (count_ - 1);  // 1 to 64
        last_mask_ = last_bits == 64 ? kAll : ~(kAll >> last_bits);
        if (count_ == 1) last_mask_ &= first_mask_;
        // The last word is read byte by byte once, so no later read passes the row.
        const unsigned int offset = 8 * (count_ - 1);
        const unsigned int byte_count = (bits + 7) / 8;
        for (unsigned int b = offset; b < byte_count; ++b)
            last_ |= static_cast<std::uint64_t>(bytes_[b]) << (56 - 8 * (b - offset));
        last_ &= last_mask_;
    }

    // Absolute column of the most significant bit of word 0.
    static unsigned int base(unsigned short left) { return left & ~7u; }
    unsigned int word_count() const { return count_; }
    // The word count of a segment, without a row at hand.
    static unsigned int word_count(unsigned short left, unsigned short right) {
        return right > left ? (right - (left & ~7u) + 63) / 64 : 0;
    }

    // Set bits mark the pixels of word k that lie inside [left, right).
    std::uint64_t mask(unsigned int k) const {
        if (k + 1 == count_) return last_mask_;
        return k == 0 ? first_mask_ : kAll;
    }

    std::uint64_t word(unsigned int k) const {
        if (k + 1 == count_) return last_;
        const std::uint64_t w = qk_load_be64(bytes_ + 8 * k);
        return k == 0 ? w & first_mask_ : w;
    }

  private:
    static constexpr std::uint64_t kAll = ~std::uint64_t{0};

    const unsigned char* bytes_ = nullptr;
    unsigned int count_ = 0;
    std::uint64_t first_mask_ = 0;
    std::uint64_t last_mask_ = 0;
    std::uint64_t last_ = 0;
};

// True when `rect` is non-null, lies inside the image and its pixels, read one bit
// each, lie within the bytes of a line (a colour line wider than 21845 pixels holds
// fewer bytes than its width, its byte count having wrapped).
inline bool qk_rect_inside_image(const _qk_image* image, const _qk_rect* rect) {
    return image && rect && rect->left <= rect->right && rect->top <= rect->bottom &&
           rect->right <= image->width && rect->bottom <= image->height &&
           (rect->right + 7u) / 8u <= image->line_bytes;
}

// Reading a region as the outline of a shape (the QKFrame functions, outline_*.cpp):
// lines addressed by absolute position.

// The position of the region's first line: rect.left for columns, rect.top for rows.
inline unsigned short run_region_base(const _qk_run_region* region) {
    return region->direction == QK_RUNS_VERTICAL ? region->rect.left : region->rect.top;
}

// The line at absolute position `pos`, or null when the region has no such line.
inline const _qk_run_line* run_region_line(const _qk_run_region* region, unsigned int pos) {
    const unsigned int base = run_region_base(region);
    if (!region->lines || pos < base || pos - base >= region->line_count) return nullptr;
    return &region->lines[pos - base];
}

// True when [from, to) is a non-empty range of the region's rectangle along its lines
// whose lines all exist.
inline bool run_region_range_valid(const _qk_run_region* region, unsigned short from,
                                   unsigned short to) {
    if (!region || !region->lines || from >= to) return false;
    const bool columns = region->direction == QK_RUNS_VERTICAL;
    const unsigned short low = columns ? region->rect.left : region->rect.top;
    const unsigned short high = columns ? region->rect.right : region->rect.bottom;
    return from >= low && to <= high && to - low <= region->line_count;
}

#endif
