// The ordered tree: its record, nodes, reads and the insertion of roots and children.

#include "frame/frame_internal.h"
#include "qktoolbox.h"

namespace {

// The first child whose element belongs after `element`, null when none does.
_qk_tree_node* sorted_place(_qk_tree_node* parent, void* element, int (*compare)(void*, void*)) {
    if (!compare) return nullptr;
    _qk_tree_node* c = parent->first_child;
    // Equal elements are passed over, so a new one goes after those already there: adding 3 to
    // children 1, 3, 5 stops at 5 and gives 1, 3, 3, 5. The children must already be in the order
    // of the same function.
    while (c && compare(c->element, element) <= 0)
        c = c->next_sibling;
    return c;
}

// Neither pointer is checked here, and the node's old links are overwritten without being undone,
// so it must not hang below another parent.
void link_child(_qk_tree_node* parent, _qk_tree_node* node, int (*compare)(void*, void*)) {
    _qk_tree_node* place = sorted_place(parent, node->element, compare);
    node->next_sibling = place;
    if (place) {
        // Read the old neighbour before the next line overwrites it.
        node->prev_sibling = place->prev_sibling;
        place->prev_sibling = node;
    } else {
        // For a parent without children this is null, which makes the node the first child below.
        node->prev_sibling = parent->last_child;
        parent->last_child = node;
    }
    (node->prev_sibling ? node->prev_sibling->next_sibling : parent->first_child) = node;
    node->parent = parent;
    node->tree = parent->tree;
    ++parent->child_count;
    // Below a parent that belongs to no tree, the node gets a null tree and is counted nowhere.
    if (parent->tree) ++parent->tree->node_number;
}

}  // namespace

_qk_tree* QKTreeInit() {
    // The block comes zero-filled, so the tree starts without root, info or free functions.
    return qk_alloc<_qk_tree>();
}

void QKTreeSetInfoFreeFunction(_qk_tree* tree, unsigned char (*free_function)(void*)) {
    if (tree) tree->info_free_function = free_function;
}

// QKTreeDestroy calls this only for nodes that have no free function of their own.
void QKTreeSetElementFreeFunction(_qk_tree* tree, unsigned char (*free_function)(void*)) {
    if (tree) tree->element_free_function = free_function;
}

// The previous info is not released here; only the one set last reaches the info free function.
void QKTreeSetTreeInfo(_qk_tree* tree, void* info) {
    if (tree) tree->info = info;
}

int QKTreeGetNodeNumber(_qk_tree* tree) {
    return tree ? tree->node_number : 0;
}

_qk_tree_node* QKTreeGetRoot(_qk_tree* tree) {
    return tree ? tree->root : nullptr;
}

_qk_tree_node* QKTreeNodeNew(void* element) {
    _qk_tree_node* node = qk_alloc<_qk_tree_node>();
    if (node) node->element = element;
    return node;
}

_qk_tree_node* QKTreeNodeGetNextSibling(_qk_tree_node* node) {
    return node ? node->next_sibling : nullptr;
}

_qk_tree_node* QKTreeNodeGetPrevSibling(_qk_tree_node* node) {
    return node ? node->prev_sibling : nullptr;
}

_qk_tree_node* QKTreeNodeGetFirstChild(_qk_tree_node* node) {
    return node ? node->first_child : nullptr;
}

_qk_tree_node* QKTreeNodeGetLastChild(_qk_tree_node* node) {
    return node ? node->last_child : nullptr;
}

_qk_tree_node* QKTreeNodeGetParent(_qk_tree_node* node) {
    return node ? node->parent : nullptr;
}

void* QKTreeNodeGetElement(_qk_tree_node* node) {
    return node ? node->element : nullptr;
}

void* QKTreeNodeGetTreeInfo(_qk_tree_node* node) {
    return node && node->tree ? node->tree->info : nullptr;
}

_qk_tree_node* QKTreeInsertNode(_qk_tree* tree, void* element) {
    if (!tree) return nullptr;
    _qk_tree_node* node = QKTreeNodeNew(element);
    if (!node) return nullptr;
    return QKTreeInsertNode(tree, node);
}

_qk_tree_node* QKTreeInsertNode(_qk_tree* tree, _qk_tree_node* node) {
    if (!tree || !node) return nullptr;
    // A tree has one root: a further node is handed back unlinked, its tree unset, yet
    // counted, as callers of the count have always seen it.
    ++tree->node_number;
    // QKTreeDestroy starts from the root and never reaches a node returned here, so it stays with
    // the caller. QKTreeTraverse uses the count only as a capacity, so it may exceed the nodes
    // found.
    if (tree->root) return node;
    tree->root = node;
    node->tree = tree;
    return node;
}

_qk_tree_node* QKTreeNodeInsertChild(_qk_tree_node* parent, void* element,
                                     int (*compare)(void*, void*)) {
    if (!parent) return nullptr;
    _qk_tree_node* node = QKTreeNodeNew(element);
    if (!node) return nullptr;
    link_child(parent, node, compare);
    return node;
}

_qk_tree_node* QKTreeNodeInsertChild(_qk_tree_node* parent, _qk_tree_node* node,
                                     int (*compare)(void*, void*)) {
    if (!parent || !node) return nullptr;
    link_child(parent, node, compare);
    return node;
}
