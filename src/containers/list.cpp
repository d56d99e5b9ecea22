// The doubly linked list: its record, reads, removal and the side chain with which
// the bag reorders nodes without reallocating them.

#include "containers/containers_internal.h"
#include "frame/frame_internal.h"

namespace {

// Takes `node` out of the main chain; its own links are left as they were.
void unlink(_qk_list* list, _qk_list_node* node) {
    (node->prev ? node->prev->next : list->first) = node->next;
    (node->next ? node->next->prev : list->last) = node->prev;
}

void release_node(_qk_list* list, _qk_list_node* node) {
    if (list->element_free_function) list->element_free_function(node->element);
    qk_free(node);
}

}  // namespace

_qk_list* QKListInit() {
    return qk_alloc<_qk_list>();
}

void QKListDestroy(_qk_list* list) {
    if (!list) return;
    _qk_list_node* node = list->first;
    while (node) {
        _qk_list_node* next = node->next;
        release_node(list, node);
        node = next;
    }
    qk_free(list);
}

unsigned char QKListRemoveNode(_qk_list* list, _qk_list_node* node) {
    if (!list || !node) return 0;
    // Only a node found in the chain is touched: a foreign one would corrupt both lists.
    _qk_list_node* n = list->first;
    while (n && n != node)
        n = n->next;
    if (!n) return 0;
    unlink(list, node);
    --list->element_number;
    release_node(list, node);
    return 1;
}

void QKListSetElementFreeFunction(_qk_list* list, unsigned char (*free_function)(void*)) {
    if (list) list->element_free_function = free_function;
}

int QKListGetElementNumber(_qk_list* list) {
    return list ? list->element_number : 0;
}

_qk_list_node* QKListGetFirstNode(_qk_list* list) {
    return list ? list->first : nullptr;
}

_qk_list_node* QKListNodeGetNextNode(_qk_list_node* node) {
    return node ? node->next : nullptr;
}

void* QKListNodeGetElement(_qk_list_node* node) {
    return node ? node->element : nullptr;
}

_qk_list_node* QKListGetNodeN(_qk_list* list, int index) {
    if (!list || index < 0 || index >= list->element_number) return nullptr;
    _qk_list_node* node = list->first;
    for (int i = 0; i < index && node; ++i)
        node = node->next;
    return node;
}

void list_set_aside(_qk_list* list, _qk_list_node* node) {
    unlink(list, node);
    node->prev = nullptr;
    node->next = list->aside;
    if (list->aside) list->aside->prev = node;
    list->aside = node;
}

void list_restore_aside(_qk_list* list) {
    _qk_list_node* chain = list->aside;
    if (!chain) return;
    chain->prev = list->last;
    (list->last ? list->last->next : list->first) = chain;
    _qk_list_node* end = chain;
    while (end->next)
        end = end->next;
    list->last = end;
    // Left pointing into the main chain, the side chain's head would make the next
    // list_set_aside link a node of the main chain in front of a moved node.
    list->aside = nullptr;
}
