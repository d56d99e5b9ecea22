// Insertion into the list: at the sorted place by a caller's compare function, or at
// the end.

#include "frame/frame_internal.h"
#include "qktoolbox.h"

namespace {

// The first node whose element belongs after `element`, null when none does.
_qk_list_node* sorted_place(_qk_list* list, void* element, int (*compare)(void*, void*)) {
    if (!compare) return nullptr;
    _qk_list_node* n = list->first;
    while (n && compare(n->element, element) <= 0)
        n = n->next;
    return n;
}

void link_before(_qk_list* list, _qk_list_node* node, _qk_list_node* place) {
    node->next = place;
    if (place) {
        node->prev = place->prev;
        place->prev = node;
    } else {
        node->prev = list->last;
        list->last = node;
    }
    (node->prev ? node->prev->next : list->first) = node;
    ++list->element_number;
}

}  // namespace

void QKListInsertNode(_qk_list* list, _qk_list_node* node, int (*compare)(void*, void*)) {
    if (!list || !node) return;
    link_before(list, node, sorted_place(list, node->element, compare));
}

_qk_list_node* QKListInsertElement(_qk_list* list, void* element, int (*compare)(void*, void*)) {
    if (!list || !element) return nullptr;
    _qk_list_node* node = qk_alloc<_qk_list_node>();
    if (!node) return nullptr;
    node->element = element;
    QKListInsertNode(list, node, compare);
    return node;
}
