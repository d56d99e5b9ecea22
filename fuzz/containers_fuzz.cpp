// Fuzz target for the list, the set, the stack, the queue and the tree: random sequences
// of their operations (inserts with and without a compare function, removals of own and
// foreign nodes, sorts, indexed reads, pushes and pops past full and empty, traversals)
// against models over standard containers. Every chain is checked link by link after
// each step, and destruction must pass the elements to the release function in the
// documented order.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "frame/frame_internal.h"
#include "fuzz_input.h"
#include "qktoolbox.h"

namespace {

// Elements are pointers to small values, so that many compare equal.
int g_values[16];
std::vector<void*> g_released;

void* element(FuzzInput& in) {
    return &g_values[in.byte() % 16];
}
// Gives 1 only for strictly greater, so less and equal look alike to the containers. Equal values
// at different addresses let the models, which hold pointers, see whether ties keep their order.
int compare(void* a, void* b) {
    return *static_cast<int*>(a) > *static_cast<int*>(b) ? 1 : 0;
}
unsigned char release(void* e) {
    g_released.push_back(e);
    return 1;
}

// The sorted insertion rule: before the first element that compare puts after it.
void model_insert(std::vector<void*>& model, void* e, bool sorted) {
    auto at = model.end();
    // Ties go after the equal elements: 2 into 1, 2, 2, 4 lands before the 4. The rule does not
    // need a sorted list, and 2 into 3, 1 lands before the 3.
    if (sorted)
        at = std::find_if(model.begin(), model.end(), [e](void* n) { return compare(n, e) > 0; });
    model.insert(at, e);
}

// Follows the chain forward and compares the backward links on the way. The index test comes
// before the element is compared, so a chain that is too long or circular fails the check without
// reading past the model; an empty list must have null ends.
void check_list(const _qk_list* list, const std::vector<void*>& model) {
    const _qk_list_node* prev = nullptr;
    size_t i = 0;
    for (const _qk_list_node* n = list->first; n; prev = n, n = n->next, ++i)
        check(i < model.size() && n->element == model[i] && n->prev == prev);
    check(i == model.size() && list->last == prev && list->element_number == static_cast<int>(i));
    check(list->aside == nullptr);
}

void fuzz_list(FuzzInput& in) {
    _qk_list* list = QKListInit();
    _qk_list* other = QKListInit();
    check(list && other);
    QKListInsertElement(other, &g_values[0], nullptr);
    std::vector<void*> model;
    const bool releases = in.byte() & 1;
    if (releases) QKListSetElementFreeFunction(list, release);
    for (int step = 0; step < 48 && !in.empty(); ++step) {
        g_released.clear();
        switch (in.byte() % 6) {
            case 0: {
                void* e = element(in);
                const bool sorted = in.byte() & 1;
                check(QKListInsertElement(list, e, sorted ? compare : nullptr) != nullptr);
                model_insert(model, e, sorted);
                break;
            }
            case 1: {
                auto* node = qk_alloc<_qk_list_node>();
                check(node != nullptr);
                node->element = element(in);
                // Self-links stand in for stale pointers: an insertion that left either one in
                // place would break the chain check.
                node->prev = node->next = reinterpret_cast<_qk_list_node*>(node);  // overwritten
                const bool sorted = in.byte() & 1;
                QKListInsertNode(list, node, sorted ? compare : nullptr);
                model_insert(model, node->element, sorted);
                break;
            }
            case 2: {
                if (in.byte() % 4 == 0) {  // a foreign node is refused
                    check(QKListRemoveNode(list, QKListGetFirstNode(other)) == 0);
                    break;
                }
                const int at = in.index(static_cast<int>(model.size()));
                _qk_list_node* node = QKListGetNodeN(list, at);
                check((node != nullptr) == (at >= 0 && at < static_cast<int>(model.size())));
                if (!node) break;
                check(QKListNodeGetElement(node) == model[at]);
                check(QKListRemoveNode(list, node) == 1);
                if (releases) check(g_released == std::vector<void*>{model[at]});
                model.erase(model.begin() + at);
                break;
            }
            case 3:
                QKListSort(list, compare);
                // The predicate swaps its arguments so that it means a before b when b is greater,
                // giving ascending order; the stable sort keeps ties in place, and the list must
                // do the same.
                std::stable_sort(model.begin(), model.end(),
                                 [](void* a, void* b) { return compare(b, a) > 0; });
                break;
            case 4: {
                const int at = in.index(static_cast<int>(model.size()));
                _qk_list_node* node = QKListGetNodeN(list, at);
                check(node == nullptr || QKListNodeGetElement(node) == model[at]);
                break;
            }
            default:
                // A null element is refused and the list stays as it was, which the check below
                // confirms against the untouched model.
                check(QKListInsertElement(list, nullptr, compare) == nullptr);
        }
        check_list(list, model);
        check(QKListGetElementNumber(list) == static_cast<int>(model.size()));
    }
    g_released.clear();
    QKListDestroy(list);
    QKListDestroy(other);
    // Elements are released from first to last; `other` has no release function and adds nothing
    // to the record.
    check(g_released == (releases ? model : std::vector<void*>{}));
}

void fuzz_fixed(FuzzInput& in) {
    const int capacity = in.in(0, 8);
    _qk_set* set = QKSetInit(capacity);
    _qk_stack* stack = QKStackInit(capacity);
    _qk_queue* queue = QKQueueInit(capacity);
    check(set && stack && queue);
    const bool duplicates = in.byte() % 4 == 0;
    set->allow_duplicates = duplicates;
    // A null slot is free, and count is the number of slots in use, not the highest index used.
    std::vector<void*> slots(capacity, nullptr);
    int count = 0;
    std::vector<void*> pile;
    std::deque<void*> line;
    for (int step = 0; step < 64 && !in.empty(); ++step) {
        void* e = in.byte() % 8 == 0 ? nullptr : element(in);
        switch (in.byte() % 8) {
            case 0: {
                // A full set gives 0 whatever the element. Otherwise the answer is 1 even when
                // nothing is stored, as for null or a duplicate that is not allowed. A stored
                // element takes the first free slot, which exists because count is below the
                // capacity.
                unsigned char expected = 1;
                if (count >= capacity) {
                    expected = 0;
                } else if (e && (duplicates ||
                                 std::find(slots.begin(), slots.end(), e) == slots.end())) {
                    *std::find(slots.begin(), slots.end(), nullptr) = e;
                    ++count;
                }
                check(QKSetAddElement(set, e) == expected);
                break;
            }
            case 1: {
                // Only an empty set gives 0; asking for an element that is not there still gives
                // 1.
                const unsigned char expected = count == 0 ? 0 : 1;
                if (count && e)
                    for (void*& slot : slots)
                        if (slot == e) {
                            // Removal leaves a hole and shifts nothing. With duplicates allowed
                            // every copy goes, otherwise the search ends at the first.
                            slot = nullptr;
                            --count;
                            if (!duplicates) break;
                        }
                check(QKSetRemoveElement(set, e) == expected);
                break;
            }
            case 2: {
                // The index is tested against count and not the capacity, so holes show: A, B, C
                // without A has count 2, index 0 gives null, index 1 gives B, and C at index 2 is
                // out of reach.
                const int at = in.index(count);
                check(QKSetGetElement(set, at) == (at >= 0 && at < count ? slots[at] : nullptr));
                break;
            }
            case 3:
                // Null can be pushed and takes a place like any element; a push onto a full stack
                // changes nothing.
                QKStackElementPush(e, stack);
                if (static_cast<int>(pile.size()) < capacity) pile.push_back(e);
                break;
            case 4: {
                void* expected = pile.empty() ? nullptr : pile.back();
                check(QKStackElementGetTop(stack) == expected);
                check(QKStackElementPop(stack) == expected);
                if (!pile.empty()) pile.pop_back();
                break;
            }
            case 5:
                QKQueueElementPush(e, queue);
                if (static_cast<int>(line.size()) < capacity) line.push_back(e);
                break;
            case 6: {
                void* expected = line.empty() ? nullptr : line.front();
                check(QKQueueElementPop(queue) == expected);
                if (!line.empty()) line.pop_front();
                break;
            }
            default: {
                // Index 0 is the next to be popped in the queue but the oldest push, at the
                // bottom, in the stack.
                const int at = in.index(static_cast<int>(line.size()));
                check(QKQueueElementGet(at, queue) ==
                      (at >= 0 && at < static_cast<int>(line.size()) ? line[at] : nullptr));
                const int deep = in.index(static_cast<int>(pile.size()));
                check(QKStackElementGet(deep, stack) ==
                      (deep >= 0 && deep < static_cast<int>(pile.size()) ? pile[deep] : nullptr));
            }
        }
        // A pop that returns null can mean an empty container or a stored null; the counts tell
        // them apart.
        check(QKSetElementNumber(set) == count &&
              QKStackElementNumber(stack) == static_cast<int>(pile.size()) &&
              QKQueueElementNumber(queue) == static_cast<int>(line.size()));
    }
    QKSetDestroy(set);
    QKStackDestroy(stack);
    QKQueueDestroy(queue);
}

// A model tree node: its library node, element and children in order.
struct Model {
    _qk_tree_node* node;
    void* element;
    // Held by pointer so that a Model keeps its address when this vector grows or shifts;
    // fuzz_tree keeps raw pointers to them.
    std::vector<std::unique_ptr<Model>> children;
};

// Appends children before their parent. `leaves` narrows only `nodes`; `elements` gets every one.
// For a root with children A and B, nodes are A, B, root, or just A, B with `leaves` set.
void post_order(const Model& m, bool leaves, std::vector<void*>& nodes,
                std::vector<void*>& elements) {
    for (const auto& child : m.children)
        post_order(*child, leaves, nodes, elements);
    if (!leaves || m.children.empty()) nodes.push_back(m.node);
    elements.push_back(m.element);
}

// Walks the siblings beside the model's children; the first must have no previous sibling and the
// last no next one, so an extra or missing node shows up at any depth.
void check_links(const Model& m, _qk_tree* tree, _qk_tree_node* parent) {
    check(m.node->parent == parent && m.node->tree == tree && m.node->element == m.element);
    check(m.node->child_count == static_cast<int>(m.children.size()));
    _qk_tree_node* prev = nullptr;
    _qk_tree_node* at = m.node->first_child;
    for (const auto& child : m.children) {
        check(at == child->node && at->prev_sibling == prev);
        prev = at;
        at = at->next_sibling;
        check_links(*child, tree, m.node);
    }
    check(at == nullptr && m.node->last_child == prev);
}

void fuzz_tree(FuzzInput& in) {
    _qk_tree* tree = QKTreeInit();
    check(tree != nullptr);
    QKTreeSetElementFreeFunction(tree, release);
    std::unique_ptr<Model> root;
    std::vector<Model*> all;
    int count = 0;
    for (int step = 0; step < 40 && !in.empty(); ++step) {
        void* e = element(in);
        if (!root || in.byte() % 8 == 0) {
            _qk_tree_node* node = QKTreeInsertNode(tree, e);
            check(node != nullptr);
            ++count;     // counted, also when it is not linked
            if (root) {  // a second root comes back unlinked
                check(QKTreeGetRoot(tree) == root->node && node->parent == nullptr &&
                      node->tree == nullptr);
                // The tree does not link this node, so destroying the tree would not reach it and
                // it is freed here.
                QKMemFree(node);
            } else {
                root = std::make_unique<Model>(Model{node, e, {}});
                all.push_back(root.get());
            }
        } else {
            Model* parent = all[in.byte() % all.size()];
            const bool sorted = in.byte() & 1;
            _qk_tree_node* node = nullptr;
            if (in.byte() & 1) {
                node = QKTreeNodeInsertChild(parent->node, e, sorted ? compare : nullptr);
            } else {
                node = QKTreeNodeNew(e);
                check(QKTreeNodeInsertChild(parent->node, node, sorted ? compare : nullptr) ==
                      node);
            }
            check(node != nullptr);
            auto& kids = parent->children;
            auto at = kids.end();
            if (sorted)
                at = std::find_if(kids.begin(), kids.end(), [e](const std::unique_ptr<Model>& c) {
                    return compare(c->element, e) > 0;
                });
            Model* added = kids.insert(at, std::make_unique<Model>(Model{node, e, {}}))->get();
            all.push_back(added);
            ++count;
        }
        // Refused roots stay in this number: a root and one refused root give 2, though the
        // traversal finds one node.
        check(QKTreeGetNodeNumber(tree) == count);
        check_links(*root, tree, nullptr);
        const bool leaves = in.byte() & 1;
        _qk_array* array = QKTreeTraverse(tree, leaves ? QK_TREE_LEAVES_ONLY : 0);
        std::vector<void*> nodes, elements;
        post_order(*root, leaves, nodes, elements);
        check(array && QKArrayGetElementNumber(array) == static_cast<int>(nodes.size()));
        for (size_t i = 0; i < nodes.size(); ++i)
            check(QKArrayGetElement(array, static_cast<int>(i)) == nodes[i]);
        // The array lists the tree's own nodes, which must survive its destruction because the
        // next step uses them.
        QKArrayDestroy(array);
    }
    std::vector<void*> nodes, elements;
    if (root) post_order(*root, false, nodes, elements);
    g_released.clear();
    QKTreeDestroy(tree);
    // Destruction releases the elements of linked nodes, children first, and nothing for a tree
    // without a root.
    check(g_released == elements);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Five values spread over 16 addresses make ties: slots 0, 5, 10 and 15 all hold 0.
    for (int i = 0; i < 16; ++i)
        g_values[i] = i % 5;
    FuzzInput in(data, size);
    switch (in.byte() % 3) {
        case 0:
            fuzz_list(in);
            break;
        case 1:
            fuzz_fixed(in);
            break;
        default:
            fuzz_tree(in);
    }
    return 0;
}
