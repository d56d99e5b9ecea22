// Horizontal runs: each row of the rectangle read a 64-bit word at a time.

#include "frame/frame_internal.h"
#include "runs/runs_internal.h"

namespace {

static_assert(sizeof(_qk_run) == 2 * sizeof(unsigned short),
              "a run array is the array of its (start, end) pairs");

// The run boundaries of row segment [left, right) for pixels of the colour, in
// increasing order, written so that they end just before `end`; returns the first.
// Pixels outside the segment read as "not colour", so each run begins and ends at a
// change between neighbouring pixels: the set bits of c ^ (c >> 1 | carry) mark them,
// and a run reaching a word-aligned `right` ends there. The boundaries alternate
// start, end, start, end..., which is the layout of a run array. Words are walked
// from the right and their bits from the lowest, so each boundary costs one
// trailing-zero count and one bit clear, and is stored one place further down.
unsigned short* row_boundaries(const unsigned char* row, unsigned short left, unsigned short right,
                               bool set_pixels, unsigned short* end) {
    const QkRowWords words(row, left, right);
    const unsigned int count = words.word_count();
    unsigned short* out = end;
    if (count == 0) return out;
    const unsigned int base = QkRowWords::base(left);
    auto colour = [&](unsigned int k) {
        const std::uint64_t raw = words.word(k);
        return set_pixels ? raw : words.mask(k) & ~raw;
    };
    std::uint64_t current = colour(count - 1);
    if (right - base == 64 * count && (current & 1)) *--out = right;
    for (unsigned int k = count; k-- > 0;) {
        const std::uint64_t before = k ? colour(k - 1) : 0;
        std::uint64_t changes = current ^ ((current >> 1) | (before << 63));
        const unsigned int bit0_x = base + 64 * k + 63;  // the column of bit 0
        while (changes) {
            *--out = static_cast<unsigned short>(bit0_x - __builtin_ctzll(changes));
            changes &= changes - 1;
        }
        current = before;
    }
    return out;
}

}  // namespace

bool encode_rows(_qk_image* image, _qk_run_region* region) {
    const _qk_rect& rect = region->rect;
    // Room for the boundaries of one row, at most one per pixel and one at the end.
    QkScratch<unsigned short> scratch(rect.right - rect.left + 1u);
    if (!scratch.ok()) return false;
    unsigned short* end = scratch.get() + scratch.size();
    const bool set_pixels = region->color != 0;
    for (unsigned int i = 0; i < region->line_count; ++i) {
        _qk_run_line* line = &region->lines[i];
        const unsigned short* first =
            row_boundaries(image->line_table[rect.top + i], rect.left, rect.right, set_pixels, end);
        const unsigned short count = static_cast<unsigned short>((end - first) / 2);
        if (!run_line_allocate(line, count)) return false;
        if (count) std::memcpy(line->runs, first, count * sizeof(_qk_run));
        run_line_summarise(line);
    }
    return true;
}
