// Row and column profiles of image rectangles, and the runs found in them.

#include "frame/frame_internal.h"
#include "runs/runs_internal.h"

namespace {

// Set pixels of row[left .. right): the first and last bytes masked as a byte-wise
// count would mask them, the bytes between counted eight at a time (a set-bit count
// does not depend on byte order).
template <typename SetBits>
inline __attribute__((always_inline)) unsigned int row_set_pixels(const unsigned char* row,
                                                                  unsigned int left,
                                                                  unsigned int right,
                                                                  SetBits set_bits) {
    if (left >= right) return 0;
    const unsigned int b0 = left / 8;
    const unsigned int b1 = (right - 1) / 8;
    const unsigned int first = row[b0] & (0xFFu >> (left % 8));
    const unsigned int last_mask = right % 8 ? (0xFFu << (8 - right % 8)) & 0xFFu : 0xFFu;
    if (b0 == b1) return set_bits(first & last_mask);
    unsigned int total = set_bits(first) + set_bits(row[b1] & last_mask);
    unsigned int b = b0 + 1;
    for (; b + 8 <= b1; b += 8) {
        std::uint64_t w;
        std::memcpy(&w, row + b, 8);
        total += set_bits(w);
    }
    std::uint64_t rest = 0;
    std::memcpy(&rest, row + b, b1 - b);
    return total + set_bits(rest);
}

template <typename SetBits>
inline __attribute__((always_inline)) void profile_rows(_qk_image* image, const _qk_rect* rect,
                                                        unsigned short* out, SetBits set_bits) {
    for (unsigned int y = rect->top; y < rect->bottom; ++y) {
        const unsigned int count =
            row_set_pixels(image->line_table[y], rect->left, rect->right, set_bits);
        out[y - rect->top] = static_cast<unsigned short>(out[y - rect->top] + count);
    }
}

void profile_rows_portable(_qk_image* image, const _qk_rect* rect, unsigned short* out) {
    profile_rows(image, rect, out, [](std::uint64_t w) { return qk_set_bits_portable(w); });
}

#if defined(__x86_64__) || defined(__i386__)
#define QK_HAVE_POPCNT_PATH 1
// The same loop compiled for the set-bit count instruction, chosen at run time.
__attribute__((target("popcnt"))) void profile_rows_popcnt(_qk_image* image, const _qk_rect* rect,
                                                           unsigned short* out) {
    profile_rows(
        image, rect, out, [](std::uint64_t w) __attribute__((target("popcnt"))) {
            return static_cast<unsigned int>(__builtin_popcountll(w));
        });
}
#endif

}  // namespace

void row_profile(_qk_image* image, const _qk_rect* rect, unsigned short* out) {
    if (!out || !qk_rect_inside_image(image, rect)) return;
#ifdef QK_HAVE_POPCNT_PATH
    static const bool have_popcnt = __builtin_cpu_supports("popcnt");
    if (have_popcnt) {
        profile_rows_popcnt(image, rect, out);
        return;
    }
#endif
    profile_rows_portable(image, rect, out);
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
