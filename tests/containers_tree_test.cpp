// The tree against a plain model of its shape: ordered and plain child insertion,
// roots, traversal in post-order (all nodes and leaves only), release order on
// destruction, degenerate trees of a million nodes, and memory exhaustion.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "frame/frame_internal.h"
#include "handles.h"
#include "helpers/alloc_failure.h"
#include "helpers/fake_elements.h"

namespace {

// Valid only for elements that point to an int. The trees of FakeElement values pass no compare
// function for those elements, so they do not get here.
int Key(void* e) {
    return *static_cast<int*>(e);
}
// The subtraction cannot overflow with the small keys used here, 0 to 4 in the random test and 1
// to 3 in the worked one.
int Ascending(void* a, void* b) {
    return Key(a) - Key(b);
}

// A node of the model: the library's node it stands for and its children in order.
struct ModelNode {
    _qk_tree_node* node;
    int parent;  // index in the model, -1 for the root
    std::vector<int> children;
};

// Nodes are kept in order of insertion with the root at index 0. Links are indices and not
// pointers, because the vector may move its elements as it grows; nothing is removed, so an index
// stays valid.
struct TreeModel {
    std::vector<ModelNode> nodes;

    // Where a child with `key` goes under `parent`: before the first child greater.
    void add_child(int parent, _qk_tree_node* node, int (*compare)(void*, void*)) {
        // This reference points into nodes, so it may be used only until the push_back at the end,
        // which can reallocate the vector.
        std::vector<int>& row = nodes[parent].children;
        // Without a compare function the place stays at the end, which makes the insertion a plain
        // append.
        auto place = row.end();
        if (compare)
            for (auto it = row.begin(); it != row.end(); ++it)
                if (compare(nodes[*it].node->element, node->element) > 0) {
                    // Only a strictly greater child stops the search, so equal keys keep their
                    // order of insertion: a new 2 joining 1, 2, 4 goes after the old 2 and before
                    // the 4.
                    place = it;
                    break;
                }
        // nodes.size() is the index the new node is about to get, so the row must be updated
        // before the node is appended.
        row.insert(place, static_cast<int>(nodes.size()));
        nodes.push_back({node, parent, {}});
    }
    // Children come before their parent, in row order. The leaf filter only decides what is put
    // out, while the walk still visits each node below i. Recursion is fine here because the
    // random test stops at 31 nodes.
    void post_order(int i, bool leaves_only, std::vector<_qk_tree_node*>& out) const {
        for (int c : nodes[i].children)
            post_order(c, leaves_only, out);
        if (!leaves_only || nodes[i].children.empty()) out.push_back(nodes[i].node);
    }
};

// Runs the library's traversal and copies the result into a vector, so that the array can be
// destroyed here and tests can compare with ==.
std::vector<_qk_tree_node*> Traversal(_qk_tree* tree, int flags) {
    _qk_array* array = QKTreeTraverse(tree, flags);
    EXPECT_NE(array, nullptr);
    std::vector<_qk_tree_node*> nodes;
    if (!array) return nodes;
    // The array is sized for the tree's node count even when only leaves are asked for, so its
    // capacity may exceed the number of elements in it.
    EXPECT_EQ(QKArrayGetSize(array), QKTreeGetNodeNumber(tree));
    // The nodes still belong to the tree. With a free function set, destroying the array below
    // could release them a second time.
    EXPECT_EQ(array->element_free_function, nullptr);
    for (int i = 0; i < QKArrayGetElementNumber(array); ++i)
        nodes.push_back(static_cast<_qk_tree_node*>(QKArrayGetElement(array, i)));
    QKArrayDestroy(array);
    return nodes;
}

// Checks the tree from both sides: each node's links one by one, then the traversals, which depend
// on all of those links together.
void ExpectMatches(_qk_tree* tree, const TreeModel& model) {
    ASSERT_EQ(QKTreeGetNodeNumber(tree), static_cast<int>(model.nodes.size()));
    if (model.nodes.empty()) {
        EXPECT_EQ(QKTreeGetRoot(tree), nullptr);
        return;
    }
    ASSERT_EQ(QKTreeGetRoot(tree), model.nodes[0].node);
    for (const ModelNode& m : model.nodes) {
        _qk_tree_node* n = m.node;
        EXPECT_EQ(n->tree, tree);
        EXPECT_EQ(QKTreeNodeGetTreeInfo(n), tree->info);
        EXPECT_EQ(QKTreeNodeGetParent(n), m.parent < 0 ? nullptr : model.nodes[m.parent].node);
        EXPECT_EQ(n->child_count, static_cast<int>(m.children.size()));
        _qk_tree_node* prev = nullptr;
        _qk_tree_node* c = QKTreeNodeGetFirstChild(n);
        for (int k : m.children) {
            // Stops at the first mismatch, so the walk does not go on through a null or unexpected
            // sibling.
            ASSERT_EQ(c, model.nodes[k].node);
            EXPECT_EQ(QKTreeNodeGetPrevSibling(c), prev);
            prev = c;
            c = QKTreeNodeGetNextSibling(c);
        }
        // After the last child in the model the sibling chain must end, and the last child must be
        // the node just visited. For a childless node both are null.
        EXPECT_EQ(c, nullptr);
        EXPECT_EQ(QKTreeNodeGetLastChild(n), prev);
    }
    std::vector<_qk_tree_node*> all, leaves;
    model.post_order(0, false, all);
    model.post_order(0, true, leaves);
    EXPECT_EQ(Traversal(tree, 0), all);
    // The extra bits 0x3 in the flags must not change the outcome: the same leaves are expected. A
    // root without children counts as a leaf, so both lists then hold just the root.
    EXPECT_EQ(Traversal(tree, QK_TREE_LEAVES_ONLY | 0x3), leaves);
}

// A global, because a release function receives only the element and has no place for a context
// pointer. A test must clear it before the destruction it wants to observe.
std::vector<void*> released;
// Only notes the call and frees nothing, since the elements in these tests are not owned by the
// tree.
unsigned char Record(void* e) {
    released.push_back(e);
    return 1;
}
// Puts a marker before the element, so the list shows which of the two functions was called and
// not just that one was.
unsigned char RecordOwn(void* e) {
    released.push_back(FakeElement(1000));
    released.push_back(e);
    return 1;
}

TEST(Tree, RandomInsertionsFollowTheModel) {
    std::mt19937 rng(31);
    // The tree elements are addresses inside this vector, so it must not be resized while a tree
    // is alive.
    std::vector<int> keys(50);
    for (int& k : keys)
        k = static_cast<int>(rng() % 5);  // many equal keys
    for (int round = 0; round < 60; ++round) {
        TreePtr tree(QKTreeInit());
        ASSERT_TRUE(tree);
        int info = 0;
        QKTreeSetTreeInfo(tree.get(), &info);
        TreeModel model;
        ExpectMatches(tree.get(), model);
        void* root_element = &keys[rng() % keys.size()];
        // The two forms alternate between rounds: one takes an element and makes the node itself,
        // the other links a node made beforehand. The argument's type picks the overload.
        _qk_tree_node* root = round % 2 ? QKTreeInsertNode(tree.get(), root_element)
                                        : QKTreeInsertNode(tree.get(), QKTreeNodeNew(root_element));
        ASSERT_TRUE(root);
        model.nodes.push_back({root, -1, {}});
        for (int step = 0; step < 30; ++step) {
            const int parent = static_cast<int>(rng() % model.nodes.size());
            void* e = &keys[rng() % keys.size()];
            // Chosen anew for each step, so an ordered insertion may meet an unsorted row. The
            // rule still holds there: a 2 joining 3, 1 goes before the 3 and gives 2, 3, 1.
            int (*compare)(void*, void*) = rng() % 2 ? Ascending : nullptr;
            _qk_tree_node* node =
                rng() % 2
                    ? QKTreeNodeInsertChild(model.nodes[parent].node, e, compare)
                    : QKTreeNodeInsertChild(model.nodes[parent].node, QKTreeNodeNew(e), compare);
            ASSERT_TRUE(node);
            EXPECT_EQ(QKTreeNodeGetElement(node), e);
            model.add_child(parent, node, compare);
            // Comparing after each step, not just at the end, ties a wrong link to the insertion
            // that made it.
            ExpectMatches(tree.get(), model);
        }
        // Destruction releases the elements in the traversal's order.
        std::vector<_qk_tree_node*> order;
        // Destruction frees the nodes, so the expected elements have to be copied out of them
        // before the tree is reset.
        model.post_order(0, false, order);
        std::vector<void*> elements;
        for (_qk_tree_node* n : order)
            elements.push_back(n->element);
        released.clear();
        QKTreeSetElementFreeFunction(tree.get(), Record);
        tree.reset();
        EXPECT_EQ(released, elements);
    }
}

TEST(Tree, WorkedCases) {
    void* root_e = FakeElement(0);
    void* p_e = FakeElement(1);
    void* q_e = FakeElement(2);
    void* r_e = FakeElement(3);
    TreePtr tree(QKTreeInit());
    _qk_tree_node* root = QKTreeInsertNode(tree.get(), root_e);
    _qk_tree_node* p = QKTreeNodeInsertChild(root, p_e, nullptr);
    _qk_tree_node* q = QKTreeNodeInsertChild(root, q_e, nullptr);
    _qk_tree_node* r = QKTreeNodeInsertChild(p, r_e, nullptr);
    // The root has children p and q, and p has child r. Post-order finishes p's subtree first,
    // giving r, p, q, root; the leaves are r and q.
    EXPECT_EQ(Traversal(tree.get(), 0), (std::vector<_qk_tree_node*>{r, p, q, root}));
    EXPECT_EQ(Traversal(tree.get(), QK_TREE_LEAVES_ONLY), (std::vector<_qk_tree_node*>{r, q}));

    // Children 3, 1, 2 under an ascending compare are linked as 1, 2, 3.
    int keys[] = {3, 1, 2};
    // The 3 goes in alone, the 1 stops before the 3, and the 2 passes the 1 and stops before the
    // 3. These are real ints, so the compare function may read them.
    for (int& k : keys)
        QKTreeNodeInsertChild(q, &k, Ascending);
    std::vector<int> linked;
    for (_qk_tree_node* c = q->first_child; c; c = c->next_sibling)
        linked.push_back(Key(c->element));
    EXPECT_EQ(linked, (std::vector<int>{1, 2, 3}));
    // Four nodes from above and the three just added under q.
    EXPECT_EQ(QKTreeGetNodeNumber(tree.get()), 7);

    // Post-order release, a node's own function in place of the tree's, info last.
    int info = 0;
    QKTreeSetTreeInfo(tree.get(), &info);
    EXPECT_EQ(QKTreeNodeGetTreeInfo(r), &info);
    QKTreeSetElementFreeFunction(tree.get(), Record);
    QKTreeSetInfoFreeFunction(tree.get(), Record);
    // Set on p alone, so the marker is expected once, just before p's element; the other nodes
    // still use the tree's function.
    p->node_free_function = RecordOwn;
    released.clear();
    tree.reset();
    // The children of q appear in linked order, not insertion order: keys[1] is 1, keys[2] is 2
    // and keys[0] is 3. They precede q, and the tree's info follows the root.
    EXPECT_EQ(released, (std::vector<void*>{r_e, FakeElement(1000), p_e, &keys[1], &keys[2],
                                            &keys[0], q_e, root_e, &info}));

    // An empty tree traverses to an array of capacity 0.
    TreePtr empty(QKTreeInit());
    _qk_array* array = QKTreeTraverse(empty.get(), 0);
    ASSERT_TRUE(array);
    EXPECT_EQ(QKArrayGetSize(array), 0);
    EXPECT_EQ(QKArrayGetElementNumber(array), 0);
    QKArrayDestroy(array);
    // A null tree is treated like an empty one: the result is a real array, which the caller must
    // destroy, and not null.
    array = QKTreeTraverse(nullptr, 0);
    ASSERT_TRUE(array);
    EXPECT_EQ(QKArrayGetSize(array), 0);
    QKArrayDestroy(array);
}

// A second root is handed back unlinked, yet counted, in both forms.
TEST(Tree, InsertNodeOnATreeWithRoot) {
    TreePtr tree(QKTreeInit());
    _qk_tree_node* root = QKTreeInsertNode(tree.get(), FakeElement(1));
    ASSERT_EQ(QKTreeGetRoot(tree.get()), root);
    EXPECT_EQ(root->tree, tree.get());
    // A non-null result does not mean that the node became the root; a caller has to check that
    // itself.
    _qk_tree_node* second = QKTreeInsertNode(tree.get(), FakeElement(2));
    ASSERT_TRUE(second);
    _qk_tree_node* made = QKTreeNodeNew(FakeElement(3));
    EXPECT_EQ(QKTreeInsertNode(tree.get(), made), made);
    EXPECT_EQ(QKTreeGetRoot(tree.get()), root);
    EXPECT_EQ(QKTreeGetNodeNumber(tree.get()), 3);
    // Neither node is attached to the tree, which is why no tree info can be reached through them.
    for (_qk_tree_node* n : {second, made}) {
        EXPECT_EQ(n->tree, nullptr);
        EXPECT_EQ(n->parent, nullptr);
        EXPECT_EQ(QKTreeNodeGetTreeInfo(n), nullptr);
    }
    // The caller may link it under the root, where it counts once more; the traversal
    // holds the linked nodes only.
    QKTreeNodeInsertChild(root, second, nullptr);
    // Four is one more than the nodes that exist: second was counted when it was handed back and
    // again when it was linked. The count is thus an upper bound for the traversal here, not its
    // length.
    EXPECT_EQ(QKTreeGetNodeNumber(tree.get()), 4);
    EXPECT_EQ(Traversal(tree.get(), 0), (std::vector<_qk_tree_node*>{second, root}));
    // This node was not linked, so destroying the tree does not reach it and the caller must free
    // it. The other one is under the root by now and goes with the tree.
    QKMemFree(made);
}

TEST(Tree, NullArguments) {
    QKTreeDestroy(nullptr);
    QKTreeSetInfoFreeFunction(nullptr, Record);
    QKTreeSetElementFreeFunction(nullptr, Record);
    QKTreeSetTreeInfo(nullptr, FakeElement(1));
    EXPECT_EQ(QKTreeGetNodeNumber(nullptr), 0);
    EXPECT_EQ(QKTreeGetRoot(nullptr), nullptr);
    EXPECT_EQ(QKTreeNodeGetNextSibling(nullptr), nullptr);
    EXPECT_EQ(QKTreeNodeGetPrevSibling(nullptr), nullptr);
    EXPECT_EQ(QKTreeNodeGetFirstChild(nullptr), nullptr);
    EXPECT_EQ(QKTreeNodeGetLastChild(nullptr), nullptr);
    EXPECT_EQ(QKTreeNodeGetParent(nullptr), nullptr);
    EXPECT_EQ(QKTreeNodeGetElement(nullptr), nullptr);
    EXPECT_EQ(QKTreeNodeGetTreeInfo(nullptr), nullptr);
    // The element forms would have to make a node, so the live block count shows that none is left
    // behind when the tree or the parent is null.
    const long live = qk_test_live_blocks();
    EXPECT_EQ(QKTreeInsertNode(nullptr, FakeElement(1)), nullptr);
    // The cast picks the overload taking a node; a bare nullptr would fit both overloads equally
    // and not compile.
    EXPECT_EQ(QKTreeInsertNode(nullptr, static_cast<_qk_tree_node*>(nullptr)), nullptr);
    EXPECT_EQ(QKTreeNodeInsertChild(nullptr, FakeElement(1), nullptr), nullptr);
    EXPECT_EQ(QKTreeNodeInsertChild(nullptr, static_cast<_qk_tree_node*>(nullptr), nullptr),
              nullptr);
    EXPECT_EQ(qk_test_live_blocks(), live);

    TreePtr tree(QKTreeInit());
    EXPECT_EQ(QKTreeInsertNode(tree.get(), static_cast<_qk_tree_node*>(nullptr)), nullptr);
    EXPECT_EQ(QKTreeGetNodeNumber(tree.get()), 0);
    // A null element, unlike a null node, is valid and gives a real node that carries null.
    _qk_tree_node* root = QKTreeInsertNode(tree.get(), static_cast<void*>(nullptr));
    ASSERT_TRUE(root);
    EXPECT_EQ(QKTreeNodeInsertChild(root, static_cast<_qk_tree_node*>(nullptr), nullptr), nullptr);
    EXPECT_EQ(root->child_count, 0);
    // A null element is passed to the release function too.
    released.clear();
    QKTreeSetElementFreeFunction(tree.get(), Record);
    tree.reset();
    // Exactly one entry: the root's null element is released once, and the refused null child left
    // nothing behind.
    EXPECT_EQ(released, std::vector<void*>{nullptr});
}

// A chain and a fan of a million nodes each traverse and destroy without recursion
// (a recursive walk overflows the stack here, most surely under the sanitizers).
TEST(Tree, MillionNodeChainAndFan) {
    constexpr int kNodes = 1000000;
    // The chain hangs each node under the previous one and is a million levels deep. The fan hangs
    // them all under the root and is two levels deep but as wide as it can be.
    for (bool chain : {true, false}) {
        TreePtr tree(QKTreeInit());
        _qk_tree_node* root = QKTreeInsertNode(tree.get(), FakeElement(0));
        _qk_tree_node* last = root;
        for (int i = 1; i < kNodes; ++i) {
            _qk_tree_node* node =
                QKTreeNodeInsertChild(chain ? last : root, FakeElement(i), nullptr);
            ASSERT_TRUE(node);
            last = node;
        }
        ASSERT_EQ(QKTreeGetNodeNumber(tree.get()), kNodes);
        _qk_array* array = QKTreeTraverse(tree.get(), 0);
        ASSERT_TRUE(array);
        ASSERT_EQ(QKArrayGetElementNumber(array), kNodes);
        // Post-order starts at the first leaf reached: the bottom of the chain, or the first child
        // in the fan. The root comes last in both.
        EXPECT_EQ(QKArrayGetElement(array, 0), chain ? last : root->first_child);
        EXPECT_EQ(QKArrayGetElement(array, kNodes - 1), root);
        QKArrayDestroy(array);
        array = QKTreeTraverse(tree.get(), QK_TREE_LEAVES_ONLY);
        // Only the bottom node of the chain has no children, while in the fan all but the root are
        // leaves, 999999 of them.
        EXPECT_EQ(QKArrayGetElementNumber(array), chain ? 1 : kNodes - 1);
        QKArrayDestroy(array);
        released.clear();
        QKTreeSetElementFreeFunction(tree.get(), Record);
        tree.reset();
        // The size is asserted first because back() on an empty vector is undefined. The equal
        // count, with the root last, shows that no element was skipped.
        ASSERT_EQ(released.size(), static_cast<size_t>(kNodes));
        EXPECT_EQ(released.back(), FakeElement(0));
    }
}

TEST(Tree, MemoryExhaustion) {
    ExpectNullAtEveryAllocationFailure([] { return QKTreeInit(); }, QKTreeDestroy);
    // A node from QKTreeNodeNew belongs to no tree yet, so it is freed directly and not through
    // QKTreeDestroy.
    ExpectNullAtEveryAllocationFailure([] { return QKTreeNodeNew(FakeElement(1)); },
                                       [](_qk_tree_node* n) { QKMemFree(n); });

    // The element forms return null and leave the tree as it was.
    TreePtr tree(QKTreeInit());
    // Arms a failure for the next call. It has to be switched off with 0 again, or the real
    // insertion further down would be affected too.
    qk_test_fail_allocation(1);
    EXPECT_EQ(QKTreeInsertNode(tree.get(), FakeElement(1)), nullptr);
    qk_test_fail_allocation(0);
    EXPECT_EQ(QKTreeGetRoot(tree.get()), nullptr);
    EXPECT_EQ(QKTreeGetNodeNumber(tree.get()), 0);
    _qk_tree_node* root = QKTreeInsertNode(tree.get(), FakeElement(1));
    qk_test_fail_allocation(1);
    EXPECT_EQ(QKTreeNodeInsertChild(root, FakeElement(2), nullptr), nullptr);
    qk_test_fail_allocation(0);
    // The count and the link are both checked, since a node counted but not linked, or the
    // reverse, would break later walks.
    EXPECT_EQ(root->child_count, 0);
    EXPECT_EQ(root->first_child, nullptr);
    EXPECT_EQ(QKTreeGetNodeNumber(tree.get()), 1);

    // A traversal without memory for its array, or for the array's slots, is null.
    QKTreeNodeInsertChild(root, FakeElement(2), nullptr);
    // The tree is built beforehand, so the failures fall within the traversal alone, and the same
    // tree is used again for each attempt.
    ExpectNullAtEveryAllocationFailure([&] { return QKTreeTraverse(tree.get(), 0); },
                                       QKArrayDestroy);
}

}  // namespace
