// Row and column profiles of image rectangles, and the runs found in them.

#include <utility>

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

namespace {

// The column counts of a block of rows are kept bit-sliced: plane b of a word holds
// bit b of the count of each of its 64 columns. Rows are taken eight at a time: a tree
// of carry-save adders turns eight words into the four planes of their count, which
// is then added into the block's planes, all without a branch. After each block the
// counts are added into the profile.
constexpr unsigned int kPlanes = 8;
constexpr unsigned int kGroupRows = 8;
// 31 groups: the counts of a block stay below 2^kPlanes.
constexpr unsigned int kBlockRows = 248;
// Words of a stripe of columns counted together; the planes live on the stack.
constexpr unsigned int kStripeWords = 64;

struct Counter {
    std::uint64_t plane[kPlanes];
};

inline void full_add(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t& sum,
                     std::uint64_t& carry) {
    const std::uint64_t half = a ^ b;
    sum = half ^ c;
    carry = (a & b) | (half & c);
}

// Adds `carry` at plane `from` and ripples it up.
inline void add_from(Counter& counter, unsigned int from, std::uint64_t carry) {
    for (unsigned int b = from; carry && b < kPlanes; ++b) {
        const std::uint64_t next = counter.plane[b] & carry;
        counter.plane[b] ^= carry;
        carry = next;
    }
}

// Adds the count of eight words, at most 8 per column, to the counter.
inline void add_group(Counter& counter, const std::uint64_t* w) {
    std::uint64_t s1, c1, s2, c2, s3, c3, t1, f1;
    full_add(w[0], w[1], w[2], s1, c1);
    full_add(w[3], w[4], w[5], s2, c2);
    full_add(s1, s2, w[6], s3, c3);
    const std::uint64_t ones = s3 ^ w[7], c4 = s3 & w[7];
    full_add(c1, c2, c3, t1, f1);
    const std::uint64_t twos = t1 ^ c4, f2 = t1 & c4;
    const std::uint64_t fours = f1 ^ f2, eights = f1 & f2;
    std::uint64_t* p = counter.plane;
    std::uint64_t carry = p[0] & ones;
    p[0] ^= ones;
    full_add(p[1], twos, carry, p[1], carry);
    full_add(p[2], fours, carry, p[2], carry);
    full_add(p[3], eights, carry, p[3], carry);
    add_from(counter, 4, carry);
}

template <std::size_t... I>
inline void read_group(_qk_image* image, unsigned int y, unsigned short left, unsigned short right,
                       unsigned int k_count, std::uint64_t (*words)[kGroupRows],
                       std::index_sequence<I...>) {
    const QkRowWords rows[] = {QkRowWords(image->line_table[y + I], left, right)...};
    for (unsigned int k = 0; k < k_count; ++k)
        for (unsigned int i = 0; i < kGroupRows; ++i)
            words[k][i] = rows[i].word(k);
}

// Adds the counts of the stripe [left, right) of rows [top, bottom) to out, which
// holds the column `out_left` at index 0. Pixels outside the stripe read as clear, so
// only the stripe's own columns are written.
void count_stripe(_qk_image* image, unsigned int top, unsigned int bottom, unsigned short left,
                  unsigned short right, unsigned short out_left, unsigned short* out) {
    const unsigned int words = QkRowWords::word_count(left, right);
    const unsigned int base = QkRowWords::base(left);
    Counter counters[kStripeWords];
    std::uint64_t group[kStripeWords][kGroupRows];
    for (unsigned int from = top; from < bottom; from += kBlockRows) {
        const unsigned int to = bottom - from < kBlockRows ? bottom : from + kBlockRows;
        std::memset(counters, 0, sizeof counters);
        unsigned int y = from;
        for (; y + kGroupRows <= to; y += kGroupRows) {
            read_group(image, y, left, right, words, group, std::make_index_sequence<kGroupRows>());
            for (unsigned int k = 0; k < words; ++k) {
                const std::uint64_t* w = group[k];
                if (w[0] | w[1] | w[2] | w[3] | w[4] | w[5] | w[6] | w[7])
                    add_group(counters[k], w);
            }
        }
        for (; y < to; ++y) {
            const QkRowWords row(image->line_table[y], left, right);
            for (unsigned int k = 0; k < words; ++k)
                add_from(counters[k], 0, row.word(k));
        }
        for (unsigned int k = 0; k < words; ++k)
            for (unsigned int b = 0; b < kPlanes; ++b)
                for (std::uint64_t w = counters[k].plane[b]; w; w &= w - 1) {
                    const unsigned int bit = 63 - static_cast<unsigned int>(__builtin_ctzll(w));
                    unsigned short& value = out[base + 64 * k + bit - out_left];
                    value = static_cast<unsigned short>(value + (1u << b));
                }
    }
}

}  // namespace

// Counting columns a word at a time; the profile is added to modulo 2^16, as one
// addition per set pixel would leave it.
void column_profile(_qk_image* image, const _qk_rect* rect, unsigned short* out) {
    if (!out || !qk_rect_inside_image(image, rect)) return;
    unsigned int left = rect->left;
    while (left < rect->right) {
        const unsigned int stripe_end =
            QkRowWords::base(static_cast<unsigned short>(left)) + 64 * kStripeWords;
        const unsigned int right = stripe_end < rect->right ? stripe_end : rect->right;
        count_stripe(image, rect->top, rect->bottom, static_cast<unsigned short>(left),
                     static_cast<unsigned short>(right), rect->left, out);
        left = right;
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
