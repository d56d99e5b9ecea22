// Post-order walks of a tree, for its traversal and its destruction. Both follow the
// child, sibling and parent links instead of recursing, so the depth of a tree never
// reaches the call stack and the walk needs no memory.

#include "frame/frame_internal.h"
#include "qktoolbox.h"

namespace {

constexpr int kLeavesOnly = QK_TREE_LEAVES_ONLY;

_qk_tree_node* deepest_first(_qk_tree_node* node) {
    while (node->first_child)
        node = node->first_child;
    return node;
}

// The node after `node` in the post-order of the subtree of `top`, null after `top`.
// It reads only `node`'s links and those of nodes still to come, so `node` may be
// released once its successor is known.
_qk_tree_node* post_order_next(const _qk_tree_node* node, const _qk_tree_node* top) {
    if (node == top) return nullptr;
    if (node->next_sibling) return deepest_first(node->next_sibling);
    return node->parent;
}

}  // namespace

_qk_array* QKTreeTraverse(_qk_tree* tree, int flags) {
    const int capacity = tree ? tree->node_number : 0;
    _qk_array* array = QKArrayInit(capacity);
    if (!array) return nullptr;
    // An array without its slots would pass for a tree without nodes.
    if (capacity > 0 && QKArrayGetSize(array) == 0) {
        QKArrayDestroy(array);
        return nullptr;
    }
    if (!tree || !tree->root) return array;
    const bool leaves_only = (flags & kLeavesOnly) != 0;
    for (_qk_tree_node* node = deepest_first(tree->root); node;
         node = post_order_next(node, tree->root)) {
        if (!leaves_only || !node->first_child) QKArrayAppendElement(array, node);
    }
    return array;
}

void QKTreeDestroy(_qk_tree* tree) {
    if (!tree) return;
    if (tree->root) {
        _qk_tree_node* node = deepest_first(tree->root);
        while (node) {
            _qk_tree_node* next = post_order_next(node, tree->root);
            if (node->node_free_function)
                node->node_free_function(node->element);
            else if (tree->element_free_function)
                tree->element_free_function(node->element);
            qk_free(node);
            node = next;
        }
        tree->root = nullptr;
    }
    if (tree->info && tree->info_free_function) {
        tree->info_free_function(tree->info);
        tree->info = nullptr;
    }
    qk_free(tree);
}
