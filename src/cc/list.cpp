// Component lists: creation, release, ordered insertion, removal, append and the
// split by a rectangle.

#include <cstdint>

#include "cc/cc_internal.h"
#include "frame/frame_internal.h"
#include "geometry/geometry_internal.h"

namespace {

// Both lists' means weighted by their counts, rounded half up. Lists that record no
// count at all (edited without refresh) weigh equally.
unsigned short weighted_mean(unsigned short mean_a, unsigned short count_a, unsigned short mean_b,
                             unsigned short count_b) {
    std::uint32_t total = std::uint32_t{count_a} + count_b;
    if (total == 0) {
        count_a = count_b = 1;
        total = 2;
    }
    const std::uint32_t sum = std::uint32_t{mean_a} * count_a + std::uint32_t{mean_b} * count_b;
    return static_cast<unsigned short>((sum + total / 2) / total);
}

}  // namespace

void cc_run_chain_free(_qk_cc_run* first) {
    while (first) {
        _qk_cc_run* next = first->next;
        qk_free(first);
        first = next;
    }
}

void cc_line_unlink(_qk_cc_line* list, _qk_cc* cc) {
    if (list->head == list->tail) {
        list->head = nullptr;
        list->tail = nullptr;
        return;
    }
    if (cc->prev) cc->prev->next = cc->next;
    if (cc->next) cc->next->prev = cc->prev;
    if (list->head == cc) list->head = cc->next;
    if (list->tail == cc) list->tail = cc->prev;
}

void cc_line_push_head(_qk_cc_line* list, _qk_cc* cc) {
    cc->prev = nullptr;
    cc->next = list->head;
    if (list->head)
        list->head->prev = cc;
    else
        list->tail = cc;
    list->head = cc;
}

void cc_line_push_tail(_qk_cc_line* list, _qk_cc* cc) {
    cc->next = nullptr;
    cc->prev = list->tail;
    if (list->tail)
        list->tail->next = cc;
    else
        list->head = cc;
    list->tail = cc;
}

_qk_cc_line* QKCCLineNew(_qk_rect* rect) {
    _qk_cc_line* list = qk_alloc<_qk_cc_line>();
    if (!list) return nullptr;
    list->rect = rect ? *rect : qk_empty_rect();
    return list;
}

void QKCCLineFree(_qk_cc_line* list) {
    if (!list) return;
    _qk_cc* cc = list->head;
    while (cc) {
        _qk_cc* next = cc->next;
        QKCCFree(cc);
        cc = next;
    }
    qk_free(list);
}

void QKCCFree(_qk_cc* cc) {
    if (!cc) return;
    QKRunRegionFree(cc->row_region);
    QKRunRegionFree(cc->column_region);
    cc_run_chain_free(cc->first_run);
    qk_free(cc);
}

void QKCCLineInsertCC(_qk_cc_line* list, _qk_cc* cc, unsigned char sort_mode,
                      unsigned char refresh) {
    if (!list || !cc) return;
    // A list without a head is empty whatever its tail still says (a caller may
    // empty a list by clearing its head alone, as a re-insertion sort does).
    if (!list->head) {
        cc->prev = nullptr;
        cc->next = nullptr;
        list->head = list->tail = cc;
        if (refresh) cc_line_refresh(list);
        return;
    }
    // The component `cc` goes in front of; null: after the tail.
    _qk_cc* place = cc_order_place(list->head, cc, sort_mode);
    if (!place) {
        cc_line_push_tail(list, cc);
    } else if (place == list->head) {
        cc_line_push_head(list, cc);
    } else {
        cc->prev = place->prev;
        cc->next = place;
        place->prev->next = cc;
        place->prev = cc;
    }
    if (refresh) cc_line_refresh(list);
}

void QKCCLineRemoveCC(_qk_cc_line* list, _qk_cc* cc, unsigned char free_cc, unsigned char refresh) {
    if (list && cc) cc_line_unlink(list, cc);
    if (cc) {
        if (free_cc) {
            QKCCFree(cc);
        } else {
            cc->prev = nullptr;
            cc->next = nullptr;
        }
    }
    if (refresh) cc_line_refresh(list);
}

void QKCCLineSort(_qk_cc_line* list, unsigned char sort_mode) {
    if (!list || sort_mode == 0 || list->cc_count < 2) return;
    // Re-inserting every component in chain order is what defines the result; the
    // reorder gives that same chain in O(n log n).
    cc_line_reorder(list, sort_mode);
    cc_line_refresh(list);
}

void QKCCLineMerge(_qk_cc_line* list, _qk_cc_line* other, unsigned char sort_mode) {
    // A list appended to itself would link its chain into a ring and then lose it.
    if (!list || !other || !other->head || other == list) return;
    if (list->head) {
        QKRectMerge(&list->rect, &other->rect);
        list->tail->next = other->head;
        other->head->prev = list->tail;
        list->tail = other->tail;
        if (other->max_height > list->max_height) list->max_height = other->max_height;
        if (other->max_width > list->max_width) list->max_width = other->max_width;
        list->mean_height =
            weighted_mean(list->mean_height, list->cc_count, other->mean_height, other->cc_count);
        list->mean_width =
            weighted_mean(list->mean_width, list->cc_count, other->mean_width, other->cc_count);
        list->cc_count = static_cast<unsigned short>(list->cc_count + other->cc_count);
    } else {
        list->rect = other->rect;
        list->head = other->head;
        list->tail = other->tail;
        list->cc_count = other->cc_count;
        list->max_height = other->max_height;
        list->mean_height = other->mean_height;
        list->max_width = other->max_width;
        list->mean_width = other->mean_width;
    }
    other->cc_count = 0;
    other->head = nullptr;
    other->tail = nullptr;
    if (sort_mode != 0) QKCCLineSort(list, sort_mode);
}

_qk_cc_line* QKCCLineBreak(_qk_cc_line* list, _qk_rect* rect) {
    if (!list || !rect) return nullptr;
    _qk_cc_line* inside = QKCCLineNew(nullptr);
    if (!inside) return nullptr;
    _qk_cc* cc = list->head;
    while (cc) {
        _qk_cc* next = cc->next;
        if (QKRectIn(&cc->rect, rect, 3)) {
            cc_line_unlink(list, cc);
            cc_line_push_head(inside, cc);
        }
        cc = next;
    }
    cc_line_refresh(list);
    cc_line_refresh(inside);
    if (inside->cc_count == 0) {
        QKCCLineFree(inside);
        return nullptr;
    }
    return inside;
}
