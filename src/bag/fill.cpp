// Filling a bag: the runs of a page rectangle stacked into rectangles, row by row for
// the horizontal list and column by column for the vertical one.

#include "bag/bag_internal.h"
#include "containers/containers_internal.h"
#include "qktoolbox.h"

namespace {

// The lists' element release function: QKRectFree in the list's own shape.
unsigned char release_rect(void* rect) {
    return QKRectFree(static_cast<_qk_rect*>(rect));
}

// e ends just left of the one-column run [left, left + 1) x [top, bottom) with its rows.
bool extends_right(const _qk_rect* e, int left, int top, int bottom) {
    return e->top == top && e->bottom == bottom && e->right == left;
}

// Stacks the run [left, right) x [top, bottom) onto the first rectangle of the main
// chain that it continues, setting aside on the way the rectangles that the rows (or
// columns) still to come cannot continue; without such a rectangle, appends a new one.
// False when memory runs out (the list is then as before, but for what was set aside).
bool bag_add_run(_qk_list* list, int left, int top, int right, int bottom) {
    const bool one_row = bottom == top + 1;
    const bool one_column = right == left + 1;
    if (one_row || one_column) {
        _qk_list_node* next = nullptr;
        for (_qk_list_node* node = list->first; node; node = next) {
            next = node->next;
            _qk_rect* e = static_cast<_qk_rect*>(node->element);
            // The one-column rule comes first, for a single pixel too.
            if (one_column) {
                if (extends_right(e, left, top, bottom)) {
                    e->right = static_cast<unsigned short>(left + 1);
                    return true;
                }
                if (left - e->right > 1) {
                    list_set_aside(list, node);
                    continue;
                }
                if (!one_row) continue;
            }
            if (e->left == left && e->right == right && e->bottom == top) {
                e->bottom = static_cast<unsigned short>(top + 1);
                return true;
            }
            if (top - e->bottom > 1) list_set_aside(list, node);
        }
    }
    _qk_rect* rect = QKRectNew(left, top, right, bottom);
    if (!rect) return false;
    if (QKListInsertElement(list, rect, nullptr)) return true;
    QKRectFree(rect);
    return false;
}

// A new list of the stacked runs of the bag's rectangle in one direction (0 rows, 90
// columns), or null when the rectangle cannot be encoded or memory runs out.
_qk_list* stacked_runs(const _qk_bag* bag, unsigned short direction, int min_length) {
    _qk_list* list = QKListInit();
    if (!list) return nullptr;
    QKListSetElementFreeFunction(list, release_rect);
    _qk_rect area = bag->rect;
    _qk_run_region* region = QKRunRegionGet(bag->image, &area, bag->color, direction);
    bool ok = region != nullptr;
    for (unsigned i = 0; ok && i < region->line_count; ++i) {
        const _qk_run_line& line = region->lines[i];
        const int position = line.position;
        for (unsigned k = 0; ok && k < line.run_count; ++k) {
            const int start = line.runs[k].start;
            const int end = line.runs[k].end;
            if (end - start < min_length) continue;
            ok = direction == QK_RUNS_HORIZONTAL
                     ? bag_add_run(list, start, position, end, position + 1)
                     : bag_add_run(list, position, start, position + 1, end);
        }
    }
    list_restore_aside(list);
    QKRunRegionFree(region);
    if (ok) return list;
    QKListDestroy(list);
    return nullptr;
}

}  // namespace

void QKBagGet(_qk_bag* bag, _qk_image* image, _qk_rect* rect) {
    if (!bag) return;
    bag->rect = rect ? *rect : _qk_rect{0, 0, QKImageWidthGet(image), QKImageHeightGet(image)};
    bag->image = image;
    // An earlier list is released first: a fill never holds two of one direction.
    if (bag->direction & QK_BAG_HORIZONTAL) {
        QKListDestroy(bag->h_list);
        bag->h_list = stacked_runs(bag, QK_RUNS_HORIZONTAL, bag->min_h_length);
    }
    if (bag->direction & QK_BAG_VERTICAL) {
        QKListDestroy(bag->v_list);
        bag->v_list = stacked_runs(bag, QK_RUNS_VERTICAL, bag->min_v_length);
    }
    // Each rectangle is scored once rather than at every comparison of the sort.
    list_sort_by_descending_score(bag->h_list, bag_horizontal_score);
    list_sort_by_descending_score(bag->v_list, bag_vertical_score);
}
