// Deep and shallow copies of components and component lists.

#include "cc/cc_internal.h"
#include "frame/frame_internal.h"
#include "runs/runs_internal.h"

namespace {

// A copy of the run chain from `first`, node by node; false when memory runs out
// (the nodes copied so far are then released).
bool copy_run_chain(const _qk_cc_run* first, _qk_cc* target) {
    for (const _qk_cc_run* run = first; run; run = run->next) {
        _qk_cc_run* node = qk_alloc<_qk_cc_run>();
        if (!node) {
            cc_run_chain_free(target->first_run);
            target->first_run = target->last_run = nullptr;
            return false;
        }
        node->start = run->start;
        node->end = run->end;
        node->row = run->row;
        if (target->last_run)
            target->last_run->next = node;
        else
            target->first_run = node;
        target->last_run = node;
    }
    return true;
}

// A copy of a region that may be null; false only when a region there could not be
// copied.
bool copy_region(_qk_run_region* source, _qk_run_region** target) {
    *target = source ? run_region_copy(source) : nullptr;
    return !source || *target;
}

}  // namespace

_qk_cc* QKCCCopy(_qk_cc* cc, unsigned char deep) {
    if (!cc) return nullptr;
    _qk_cc* copy = qk_alloc<_qk_cc>();
    if (!copy) return nullptr;
    copy->rect = cc->rect;
    copy->height = cc->height;
    copy->width = cc->width;
    copy->pixel_count = cc->pixel_count;
    if (!deep) return copy;
    if (!copy_region(cc->row_region, &copy->row_region) ||
        !copy_region(cc->column_region, &copy->column_region) ||
        !copy_run_chain(cc->first_run, copy)) {
        QKCCFree(copy);
        return nullptr;
    }
    return copy;
}

_qk_cc_line* QKCCLineCopy(_qk_cc_line* list, unsigned char deep) {
    if (!list) return nullptr;
    _qk_cc_line* copy = QKCCLineNew(&list->rect);
    if (!copy) return nullptr;
    copy->cc_count = list->cc_count;
    copy->max_height = list->max_height;
    copy->mean_height = list->mean_height;
    copy->max_width = list->max_width;
    copy->mean_width = list->mean_width;
    copy->option = list->option;
    for (_qk_cc* cc = list->head; cc; cc = cc->next) {
        _qk_cc* twin = QKCCCopy(cc, deep);
        if (!twin) {
            QKCCLineFree(copy);
            return nullptr;
        }
        cc_line_push_tail(copy, twin);
    }
    return copy;
}
