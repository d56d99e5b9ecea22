// Holes: the components of one pixel value inside a rectangle that do not touch its
// edges, and the enclosed clear regions of a component.

#include "cc/cc_internal.h"
#include "frame/frame_internal.h"

namespace {

// 4-connected components of set or of clear pixels, those touching the region's edges
// removed. Clear pixels joined only through their four neighbours are what 8-connected
// set pixels enclose: a diagonal step of set pixels closes a hole.
constexpr int kHoleSetPixels = QK_GETCC_BLACK | QK_GETCC_FOUR_CONNECTED | QK_GETCC_REMOVE_BORDER;
constexpr int kHoleClearPixels = QK_GETCC_WHITE | QK_GETCC_FOUR_CONNECTED | QK_GETCC_REMOVE_BORDER;

// A hole needs a set pixel on each side of it both ways.
constexpr unsigned short kSmallestRingSide = 3;

// Largest pixel count first, equal counts in the reverse of extraction order.
constexpr unsigned char kOrderPixelsDescending = 112;

// Moves a hole list from the coordinates of an image of the component's size to those
// of the page.
void shift_holes(_qk_cc_line* holes, unsigned short dx, unsigned short dy) {
    auto shift = [&](_qk_rect& r) {
        r.left = static_cast<unsigned short>(r.left + dx);
        r.right = static_cast<unsigned short>(r.right + dx);
        r.top = static_cast<unsigned short>(r.top + dy);
        r.bottom = static_cast<unsigned short>(r.bottom + dy);
    };
    shift(holes->rect);
    for (_qk_cc* hole = holes->head; hole; hole = hole->next) {
        shift(hole->rect);
        for (_qk_cc_run* run = hole->first_run; run; run = run->next) {
            run->start = static_cast<unsigned short>(run->start + dx);
            run->end = static_cast<unsigned short>(run->end + dx);
            run->row = static_cast<unsigned short>(run->row + dy);
        }
    }
}

// Calls set_run(y, start, end) for the runs of each row y of the component's box, in
// order, from what it is drawn with: its row region, or a chain in row order inside
// its rectangle. False, possibly after some calls, for any other form, whose drawing
// is left to the image.
template <typename SetRun>
bool visit_set_runs(const _qk_cc& cc, SetRun set_run) {
    const _qk_rect& rect = cc.rect;
    if (cc.width != rect.right - rect.left || cc.height != rect.bottom - rect.top) return false;
    unsigned int y = 0, position = rect.left;
    // Each row's runs must lie in order inside the box, apart or touching.
    auto visit = [&](unsigned int row, unsigned int start, unsigned int end) {
        if (row != y) {
            y = row;
            position = rect.left;
        }
        if (start < position || start >= end || end > rect.right) return false;
        position = end;
        set_run(y, start, end);
        return true;
    };
    if (const _qk_run_region* rows = cc.row_region) {
        if (rows->line_count != cc.height || !rows->lines) return false;
        for (unsigned int i = 0; i < cc.height; ++i)
            for (unsigned int k = 0; k < rows->lines[i].run_count; ++k)
                if (!visit(i, rows->lines[i].runs[k].start, rows->lines[i].runs[k].end))
                    return false;
        return true;
    }
    for (const _qk_cc_run* run = cc.first_run; run; run = run->next) {
        if (run->row < rect.top + y || run->row >= rect.bottom) return false;
        if (!visit(run->row - rect.top, run->start, run->end)) return false;
    }
    return true;
}

// Whether the component encloses clear pixels, told from its runs alone: the clear
// stretches of each row of its box, joined to those of the next row that share a
// column (4-connectivity), make up its clear regions, and those holding a stretch on
// the box's edge are background. Only components with a hole then go through the
// image and the extraction, which give the holes themselves; the many without one
// (specks, strokes, most letters) cost no image. True also when the runs cannot be
// read this way or memory runs out.
bool may_enclose(const _qk_cc& cc) {
    constexpr std::size_t kSmall = 512;
    unsigned int set_runs = 0;
    if (!visit_set_runs(cc, [&](unsigned int, unsigned int, unsigned int) { ++set_runs; }))
        return true;
    const unsigned int height = cc.height, left = cc.rect.left, right = cc.rect.right;
    // A row of k runs has at most k + 1 clear stretches.
    const std::size_t most = std::size_t{set_runs} + height;
    QkSmallScratch<unsigned int, kSmall> row_end(height);
    QkSmallScratch<_qk_run, kSmall> clear(most);
    QkSmallScratch<unsigned int, kSmall> parent(most);
    QkSmallScratch<unsigned char, kSmall> edge(most);
    if (!row_end.ok() || !clear.ok() || !parent.ok() || !edge.ok()) return true;

    unsigned int count = 0, row = 0, position = left;
    auto add_clear = [&](unsigned int start, unsigned int end) {
        if (start >= end) return;
        clear[count] =
            _qk_run{static_cast<unsigned short>(start), static_cast<unsigned short>(end)};
        edge[count] = row == 0 || row + 1 == height || start == left || end == right;
        parent[count] = count;
        ++count;
    };
    auto close_rows_to = [&](unsigned int y) {  // ends the rows before y
        for (; row < y; ++row, position = left) {
            add_clear(position, right);
            row_end[row] = count;
        }
    };
    visit_set_runs(cc, [&](unsigned int y, unsigned int start, unsigned int end) {
        close_rows_to(y);
        add_clear(position, start);
        position = end;
    });
    close_rows_to(height);

    auto root = [&](unsigned int k) {
        while (parent[k] != k)
            k = parent[k] = parent[parent[k]];
        return k;
    };
    for (unsigned int y = 1; y < height; ++y) {
        unsigned int a = y > 1 ? row_end[y - 2] : 0, b = row_end[y - 1];
        while (a < row_end[y - 1] && b < row_end[y]) {
            if (clear[a].start < clear[b].end && clear[b].start < clear[a].end) {
                const unsigned int ra = root(a), rb = root(b);
                parent[rb] = ra;
                edge[ra] = edge[ra] || edge[rb];
            }
            if (clear[a].end < clear[b].end)
                ++a;
            else
                ++b;
        }
    }
    for (unsigned int k = 0; k < count; ++k)
        if (!edge[root(k)]) return true;
    return false;
}

}  // namespace

_qk_cc_line* QKImageFindHole(_qk_image* image, _qk_rect* rect, unsigned char black) {
    if (!image || !rect) return nullptr;
    _qk_getcc_option option{};
    option.image = image;
    option.region = *rect;
    option.x_factor = 1;
    option.y_factor = 1;
    option.property = black ? kHoleSetPixels : kHoleClearPixels;
    _qk_cc_line* holes = QKCCLineGet(&option);
    if (!holes) return nullptr;
    holes->option = nullptr;  // the option record ends with this call
    // As QKCCLineSort orders it. Its closing refresh is left out: the extraction has
    // just refreshed the list, and a refresh does not depend on the order.
    if (holes->cc_count >= 2) cc_line_reorder(holes, kOrderPixelsDescending);
    return holes;
}

_qk_cc_line* QKCCFindHole(_qk_cc* cc) {
    if (!cc || cc->width < kSmallestRingSide || cc->height < kSmallestRingSide) return nullptr;
    if (!may_enclose(*cc)) return nullptr;
    _qk_image* image = QKImageGenerateEmpty(cc->width, cc->height, QK_PIXEL_BINARY, 0, 0);
    if (!image) return nullptr;
    QKImageCCSet(image, cc, cc->rect.left, cc->rect.top);
    _qk_rect whole{0, 0, cc->width, cc->height};
    _qk_cc_line* holes = QKImageFindHole(image, &whole, 0);
    QKImageFree(image);
    if (holes) shift_holes(holes, cc->rect.left, cc->rect.top);
    return holes;
}
