// The runs of one image row, found a 64-bit word at a time, for the extractor, which
// links each row as soon as it is read instead of building a whole run region first;
// and the number of runs of a region, which it counts before it reads them.

#include <cstring>

#include "cc/extract_internal.h"
#include "image/image_internal.h"
#include "runs/runs_internal.h"

namespace {

// Bytes of the cache lines that a prefetch brings in (the common size).
constexpr unsigned kCacheLineBytes = 64;

// Words tested together for pixels of the colour: most words of a page hold none.
constexpr unsigned kBlankBlockWords = 4;

constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;

// The estimate of a region's runs reads one row in kEstimateRowStep (a prime, so that
// it does not fall in step with patterns of 2, 4 or 8 rows), and every row of a region
// of at most kExactRunCountRows rows. On the corpus pages it is within 2% of the count.
constexpr unsigned kEstimateRowStep = 7;
constexpr unsigned kExactRunCountRows = 64;

// True when the kBlankBlockWords words from `bytes` on hold no pixel of the colour.
inline bool blank_block(const unsigned char* bytes, std::uint64_t flip) {
    std::uint64_t any = 0;
    for (unsigned w = 0; w < kBlankBlockWords; ++w) {
        std::uint64_t word;
        std::memcpy(&word, bytes + 8 * w, sizeof word);  // byte order does not matter
        any |= word ^ flip;
    }
    return any == 0;
}

// The readers below are compiled twice: with a portable set-bit count, and for
// processors with the set-bit count and bit manipulation instructions, chosen at run
// time (a row then costs about a seventh less).
struct PortableBits {
    static unsigned int count(std::uint64_t w) { return qk_set_bits_portable(w); }
};

template <typename Bits>
inline __attribute__((always_inline)) unsigned short* row_runs(const unsigned char* row,
                                                               unsigned short left,
                                                               unsigned short right,
                                                               bool set_pixels,
                                                               unsigned short* end) {
    const QkRowWords words(row, left, right);
    const unsigned int count = words.word_count();
    if (count == 0) return end;
    const unsigned int base = QkRowWords::base(left);
    // The first word is masked to the segment, and the last one, read by the word
    // reader byte by byte, too; the words between are whole and read straight from
    // the row.
    const unsigned char* bytes = row + left / 8;
    const std::uint64_t flip = set_pixels ? 0 : ~std::uint64_t{0};
    const std::uint64_t first_word = (words.word(0) ^ flip) & words.mask(0);
    const std::uint64_t last_word = (words.word(count - 1) ^ flip) & words.mask(count - 1);
    // Pixels outside [left, right) read as not of the colour, so each run begins and
    // ends where a pixel differs from its left neighbour: the set bits of
    // c ^ (c >> 1 | carry) mark those places. The words are walked from the right and
    // their bits from the lowest (the rightmost pixel), each boundary stored one place
    // further down, so that a boundary costs one trailing-zero count and one clear of
    // the lowest bit, and the next does not wait for the count. The boundaries
    // alternate start, end, start, end..., which is the layout of a run array.
    // They are stored kBoundaryGroup at a time whatever the word holds, so that the loop
    // runs the same number of times for most words and its end is foreseen (a word's
    // boundaries vary from 1 to 64, and a mispredicted loop end costs more than a
    // group); the stores past the word's last boundary fall below it and are
    // overwritten by the next word's, or left in the slack below the result.
    unsigned short* first = end;
    // The boundaries of word k, whose left neighbour is `before`.
    auto boundaries = [&](std::uint64_t current, std::uint64_t before, unsigned int k) {
        std::uint64_t changes = current ^ ((current >> 1) | (before << 63));
        if (!changes) return;
        const unsigned int bit0_column = base + 64 * k + 63;
        const unsigned int found = Bits::count(changes);
        unsigned short* out = first;
        do {
            for (unsigned int g = 1; g <= kBoundaryGroup; ++g) {
                // The top bit keeps the count defined once `changes` is spent; what it
                // gives then is one of the stores past the last boundary.
                out[-static_cast<int>(g)] =
                    static_cast<unsigned short>(bit0_column - __builtin_ctzll(changes | kTopBit));
                changes &= changes - 1;
            }
            out -= kBoundaryGroup;
        } while (changes);
        first -= found;
    };
    std::uint64_t current = last_word;
    // A run that reaches a word-aligned right edge has no pixel after it to end it.
    if (current & 1) *--first = right;
    // The words with a whole word to their left, then the second, then the first.
    unsigned int k = count - 1;
    while (k >= 2) {
        const std::uint64_t before = qk_load_be64(bytes + 8 * (k - 1)) ^ flip;
        boundaries(current, before, k);
        current = before;
        --k;
        // Below a word without a pixel of the colour, a blank block of whole words
        // holds no boundary either; only its lowest word can, through its left
        // neighbour, so the walk goes on there.
        if (current == 0)
            while (k >= kBlankBlockWords + 1 &&
                   blank_block(bytes + 8 * (k - kBlankBlockWords), flip))
                k -= kBlankBlockWords;
    }
    if (k == 1) {
        boundaries(current, first_word, 1);
        current = first_word;
    }
    boundaries(current, 0, 0);
    return first;
}

}  // namespace

void extract_row_prefetch(const unsigned char* row, unsigned short left, unsigned short right) {
    if (right <= left) return;
    const unsigned char* first = row + left / 8;
    const unsigned char* last = row + (right - 1) / 8;
    // Every cache line of the segment; the last line once more in case the segment
    // starts in the middle of a line and ends in the next.
    for (const unsigned char* p = first; p < last; p += kCacheLineBytes)
        __builtin_prefetch(p);
    __builtin_prefetch(last);
}

namespace {

template <typename Bits>
inline __attribute__((always_inline)) std::size_t region_run_count(const _qk_image* image,
                                                                   const _qk_rect& region,
                                                                   bool set_pixels, unsigned step) {
    const std::uint64_t flip = set_pixels ? 0 : ~std::uint64_t{0};
    std::size_t count = 0;
    for (unsigned y = region.top; y < region.bottom; y += step) {
        if (y + step < region.bottom)
            extract_row_prefetch(image->line_table[y + step], region.left, region.right);
        const QkRowWords words(image->line_table[y], region.left, region.right);
        if (words.word_count() == 0) break;  // an empty segment, the same in every row
        const unsigned char* bytes = image->line_table[y] + region.left / 8;
        const unsigned int last = words.word_count() - 1;
        std::uint64_t before = 0;  // the word to the left, masked
        auto add_starts = [&](std::uint64_t current) {
            // A run starts at a pixel of the colour whose left neighbour is not.
            const std::uint64_t starts = current & ~((current >> 1) | (before << 63));
            if (starts) count += Bits::count(starts);
            before = current;
        };
        add_starts((words.word(0) ^ flip) & words.mask(0));
        for (unsigned int k = 1; k < last; ++k) {
            // Whole blank words start no run and leave no pixel to the left.
            if (before == 0) {
                while (k + kBlankBlockWords <= last && blank_block(bytes + 8 * k, flip))
                    k += kBlankBlockWords;
                if (k == last) break;
            }
            add_starts(qk_load_be64(bytes + 8 * k) ^ flip);
        }
        if (last > 0) add_starts((words.word(last) ^ flip) & words.mask(last));
    }
    return count;
}

unsigned short* row_runs_portable(const unsigned char* row, unsigned short left,
                                  unsigned short right, bool set_pixels, unsigned short* end) {
    return row_runs<PortableBits>(row, left, right, set_pixels, end);
}

std::size_t region_run_count_portable(const _qk_image* image, const _qk_rect& region,
                                      bool set_pixels, unsigned step) {
    return region_run_count<PortableBits>(image, region, set_pixels, step);
}

#if defined(__x86_64__) || defined(__i386__)
#define QK_HAVE_NATIVE_BITS_PATH 1
#define QK_NATIVE_BITS __attribute__((target("popcnt,bmi")))
struct NativeBits {
    QK_NATIVE_BITS static unsigned int count(std::uint64_t w) {
        return static_cast<unsigned int>(__builtin_popcountll(w));
    }
};

QK_NATIVE_BITS unsigned short* row_runs_native(const unsigned char* row, unsigned short left,
                                               unsigned short right, bool set_pixels,
                                               unsigned short* end) {
    return row_runs<NativeBits>(row, left, right, set_pixels, end);
}

QK_NATIVE_BITS std::size_t region_run_count_native(const _qk_image* image, const _qk_rect& region,
                                                   bool set_pixels, unsigned step) {
    return region_run_count<NativeBits>(image, region, set_pixels, step);
}

bool have_native_bits() {
    static const bool have = __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi");
    return have;
}
#endif

}  // namespace

unsigned short* extract_row_runs(const unsigned char* row, unsigned short left,
                                 unsigned short right, bool set_pixels, unsigned short* end) {
#ifdef QK_HAVE_NATIVE_BITS_PATH
    if (have_native_bits()) return row_runs_native(row, left, right, set_pixels, end);
#endif
    return row_runs_portable(row, left, right, set_pixels, end);
}

std::size_t extract_region_run_count(const _qk_image* image, const _qk_rect& region,
                                     bool set_pixels, unsigned step) {
#ifdef QK_HAVE_NATIVE_BITS_PATH
    if (have_native_bits()) return region_run_count_native(image, region, set_pixels, step);
#endif
    return region_run_count_portable(image, region, set_pixels, step);
}

std::size_t extract_region_run_estimate(const _qk_image* image, const _qk_rect& region,
                                        bool set_pixels) {
    const unsigned rows = region.bottom - region.top;
    if (rows <= kExactRunCountRows) return extract_region_run_count(image, region, set_pixels);
    const unsigned sampled = (rows + kEstimateRowStep - 1) / kEstimateRowStep;
    const std::size_t found = extract_region_run_count(image, region, set_pixels, kEstimateRowStep);
    return found * rows / sampled;
}
