// Row and column profiles of image rectangles, and the runs found in them.

#include "frame/frame_internal.h"
#include "runs/runs_internal.h"

namespace {

inline unsigned int set_bits(std::uint64_t w) {
    return static_cast<unsigned int>(__builtin_popcountll(w));
}

}  // namespace

// Counts whole 64-bit words with one masked set-bit count each; the masks of the first
// and last word are the byte masks of the row's end bytes, widened to the word.
void row_profile(_qk_image* image, const _qk_rect* rect, unsigned short* out) {
    if (!out || !qk_rect_inside_image(image, rect)) return;
    for (unsigned int y = rect->top; y < rect->bottom; ++y) {
        const QkRowWords row(image->line_table[y], rect->left, rect->right);
        unsigned int count = 0;
        for (unsigned int k = 0; k < row.word_count(); ++k)
            count += set_bits(row.word(k));
        out[y - rect->top] = static_cast<unsigned short>(out[y - rect->top] + count);
    }
}

// Visits only the set pixels: every set bit of a word adds 1 to its column.
void column_profile(_qk_image* image, const _qk_rect* rect, unsigned short* out) {
    if (!out || !qk_rect_inside_image(image, rect)) return;
    const unsigned int base = QkRowWords::base(rect->left);
    for (unsigned int y = rect->top; y < rect->bottom; ++y) {
        const QkRowWords row(image->line_table[y], rect->left, rect->right);
        for (unsigned int k = 0; k < row.word_count(); ++k) {
            std::uint64_t w = row.word(k);
            while (w) {
                const unsigned int bit = static_cast<unsigned int>(__builtin_clzll(w));
                ++out[base + 64 * k + bit - rect->left];
                w &= ~(std::uint64_t{1} << (63 - bit));
            }
        }
    }
}

namespace {

template <typename Profile>
unsigned short profile_runs(_qk_image* image, const _qk_rect* rect, unsigned short length,
                            unsigned short offset, Profile profile, unsigned char above,
                            unsigned short threshold, unsigned short min_gap,
                            unsigned short* runs) {
    if (!runs || !qk_rect_inside_image(image, rect)) return 0;
    QkScratch<unsigned short> values(length);
    if (!values.ok()) return 0;
    profile(image, rect, values.get());
    const unsigned short count = QKRunsGet(values.get(), length, runs, above, threshold, min_gap);
    for (unsigned int k = 0; k < 2u * count; ++k)
        runs[k] = static_cast<unsigned short>(runs[k] + offset);
    return count;
}

}  // namespace

unsigned short row_profile_runs(_qk_image* image, const _qk_rect* rect, unsigned char above,
                                unsigned short threshold, unsigned short min_gap,
                                unsigned short* runs) {
    if (!qk_rect_inside_image(image, rect)) return 0;
    return profile_runs(image, rect, static_cast<unsigned short>(rect->bottom - rect->top),
                        rect->top, row_profile, above, threshold, min_gap, runs);
}

unsigned short column_profile_runs(_qk_image* image, const _qk_rect* rect, unsigned char above,
                                   unsigned short threshold, unsigned short min_gap,
                                   unsigned short* runs) {
    if (!qk_rect_inside_image(image, rect)) return 0;
    return profile_runs(image, rect, static_cast<unsigned short>(rect->right - rect->left),
                        rect->left, column_profile, above, threshold, min_gap, runs);
}
