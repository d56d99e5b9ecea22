// Horizontal runs: each row of the rectangle read a 64-bit word at a time.

#include "frame/frame_internal.h"
#include "runs/runs_internal.h"

namespace {

// The runs of `color` pixels of row segment [left, right), written to `out`; returns
// their number. Pixels outside the segment read as "not color", so every run starts
// and ends at a change between neighbouring pixels: the set bits of
// c ^ (c >> 1 | carry) mark those changes, two per run, and a run still open after
// the last word ends at `right`. This yields exactly the maximal runs of a
// pixel-by-pixel scan.
unsigned short row_runs(const unsigned char* row, unsigned short left, unsigned short right,
                        bool set_pixels, _qk_run* out) {
    const QkRowWords words(row, left, right);
    const unsigned int base = QkRowWords::base(left);
    unsigned int count = 0;
    bool open = false;
    std::uint64_t carry = 0;  // the previous word's last pixel, as bit 63
    for (unsigned int k = 0; k < words.word_count(); ++k) {
        const std::uint64_t raw = words.word(k);
        const std::uint64_t c = set_pixels ? raw : words.mask(k) & ~raw;
        std::uint64_t changes = c ^ ((c >> 1) | carry);
        carry = c << 63;
        while (changes) {
            const unsigned int bit = static_cast<unsigned int>(__builtin_clzll(changes));
            changes &= ~(std::uint64_t{1} << (63 - bit));
            const unsigned short x = static_cast<unsigned short>(base + 64 * k + bit);
            if (open)
                out[count++].end = x;
            else
                out[count].start = x;
            open = !open;
        }
    }
    if (open) out[count++].end = right;
    return static_cast<unsigned short>(count);
}

}  // namespace

bool encode_rows(_qk_image* image, _qk_run_region* region) {
    const _qk_rect& rect = region->rect;
    // Room for the runs of one row, reused for every row.
    QkScratch<_qk_run> scratch(rect.right - rect.left);
    if (!scratch.ok()) return false;
    const bool set_pixels = region->color != 0;
    for (unsigned int i = 0; i < region->line_count; ++i) {
        _qk_run_line* line = &region->lines[i];
        const unsigned short count = row_runs(image->line_table[rect.top + i], rect.left,
                                              rect.right, set_pixels, scratch.get());
        if (!run_line_allocate(line, count)) return false;
        for (unsigned int k = 0; k < count; ++k)
            line->runs[k] = scratch[k];
        run_line_summarise(line);
    }
    return true;
}
