// Compact rectangles and the cut runs of image rectangles.

#include "runs/runs_internal.h"

namespace {

// The bounding box of the set pixels of a rectangle inside the image; `found` false
// when it has none.
struct SetPixelBox {
    bool found = false;
    _qk_rect box{};
};

// One pass over the rows, each read a word at a time from both ends.
SetPixelBox set_pixel_box(_qk_image* image, const _qk_rect& rect) {
    SetPixelBox result;
    const unsigned int base = QkRowWords::base(rect.left);
    unsigned int left = rect.right, right = rect.left;
    for (unsigned int y = rect.top; y < rect.bottom; ++y) {
        const QkRowWords row(image->line_table[y], rect.left, rect.right);
        unsigned int first = 0;
        while (first < row.word_count() && !row.word(first))
            ++first;
        if (first == row.word_count()) continue;
        unsigned int last = row.word_count() - 1;
        while (!row.word(last))
            --last;
        const unsigned int x0 = base + 64 * first + __builtin_clzll(row.word(first));
        const unsigned int x1 = base + 64 * last + 64 - __builtin_ctzll(row.word(last));
        if (x0 < left) left = x0;
        if (x1 > right) right = x1;
        if (!result.found) result.box.top = static_cast<unsigned short>(y);
        result.box.bottom = static_cast<unsigned short>(y + 1);
        result.found = true;
    }
    result.box.left = static_cast<unsigned short>(left);
    result.box.right = static_cast<unsigned short>(right);
    return result;
}

}  // namespace

// The columns that hold a set pixel, and the rows that do within them, end where the
// bounding box of the set pixels does: read straight from the image, without
// profiles, runs or memory of their own.
void QKImageGetCompactRect(_qk_image* image, _qk_rect* rect, int flags) {
    if (!(flags & (QK_PROJ_ROWS | QK_PROJ_COLUMNS))) return;
    if (!qk_rect_inside_image(image, rect)) return;
    const SetPixelBox set = set_pixel_box(image, *rect);
    if (!set.found) return;
    if (flags & QK_PROJ_COLUMNS) {
        rect->left = set.box.left;
        rect->right = set.box.right;
    }
    if (flags & QK_PROJ_ROWS) {
        rect->top = set.box.top;
        rect->bottom = set.box.bottom;
    }
}

unsigned short QKImageFindCutPoint(_qk_image* image, _qk_rect* rect, int flags,
                                   unsigned short* runs, unsigned char above,
                                   unsigned short threshold, unsigned short min_gap) {
    if (flags & QK_PROJ_ROWS) return row_profile_runs(image, rect, above, threshold, min_gap, runs);
    if (flags & QK_PROJ_COLUMNS)
        return column_profile_runs(image, rect, above, threshold, min_gap, runs);
    return 0;
}
