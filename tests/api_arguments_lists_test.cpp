// Wrong arguments to the list, the set, stack and queue, the tree and the bag: null
// containers, nodes and elements, negative capacities, indices at and past the end,
// foreign nodes, full and empty containers, rectangles outside the image or inverted.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "frame/frame_internal.h"
#include "handles.h"
#include "helpers/api_table.h"
#include "qktoolbox.h"

namespace {

// Builds tables of ApiCase rows, each holding a function name, a line of description and a lambda
// that makes the call and checks the outcome. Four builder functions return the rows for one
// family of containers each, and the QK_API_TABLE lines at the end take their results. Fixed rows
// come first in a builder; rows generated by loops or by EachPointerNull are appended after them.
// A row that needs a container creates and destroys it inside its own lambda, so rows share only
// the constant test data below and do not depend on running in a given order.
int g_items[4];
// The addresses serve as opaque elements: rows compare the pointers and never read the ints behind
// them. They point into one array, so kA < kB < kC holds, which Ascending relies on. The storage
// is static, so a container holding them must not be given a function that frees its elements.
void* const kA = &g_items[0];
void* const kB = &g_items[1];
void* const kC = &g_items[2];

// Compares addresses, not the ints stored there. It gives 1 only when a lies above b and 0 for
// both lower and equal, so Ascending(kB, kA) is 1 while Ascending(kA, kB) and Ascending(kA, kA)
// are 0. There is no negative result.
int Ascending(void* a, void* b) {
    return a > b ? 1 : 0;
}

// A list holding kA, kB, kC in that order.
_qk_list* Three() {
    _qk_list* list = QKListInit();
    // The null compare keeps the elements in the order they are inserted, which the comparisons
    // with kThree depend on. The caller owns the returned list and has to destroy it.
    for (void* e : {kA, kB, kC})
        QKListInsertElement(list, e, nullptr);
    return list;
}

// Copies the elements out by following the links from the first node until the next node is null.
// A null or empty list gives an empty vector. The stored element count is not consulted, so a row
// that cares about the count must check it separately.
std::vector<void*> Elements(_qk_list* list) {
    std::vector<void*> out;
    for (_qk_list_node* n = QKListGetFirstNode(list); n; n = QKListNodeGetNextNode(n))
        out.push_back(QKListNodeGetElement(n));
    return out;
}

// What Elements returns for an untouched Three(). Change the two together, or the rows that expect
// an unchanged list will fail.
const std::vector<void*> kThree = {kA, kB, kC};
// Chosen for containers holding exactly three elements, where 0 to 2 are valid: -1 is just before
// the range, 3 is the first index past it, and the two extremes expose index arithmetic that
// overflows. With a fourth element, 3 would become valid and the rows using it would fail.
const int kBadIndices[] = {-1, 3, INT_MAX, INT_MIN};

std::vector<ApiCase> ListRows() {
    // A row whose body has no EXPECT, such as the one destroying a null list, passes as long as
    // the call returns normally.
    std::vector<ApiCase> rows = {
        {"QKListDestroy", "null list does nothing", [] { QKListDestroy(nullptr); }},
        {"QKListRemoveNode", "node of another list gives 0 and changes nothing",
         [] {
             _qk_list* list = Three();
             // The second list holds the same elements as the first, so its first node also
             // carries kA. A removal that matched by element instead of by node would take kA out
             // of the first list and fail the checks below.
             _qk_list* other = Three();
             EXPECT_EQ(QKListRemoveNode(list, QKListGetFirstNode(other)), 0);
             EXPECT_EQ(Elements(list), kThree);
             // Elements sees only the links, so the count is checked as well: lowering it without
             // unlinking a node would otherwise go unnoticed.
             EXPECT_EQ(QKListGetElementNumber(list), 3);
             QKListDestroy(list);
             QKListDestroy(other);
         }},
        {"QKListRemoveNode", "empty list gives 0",
         [] {
             _qk_list* list = QKListInit();
             // An empty list has no node of its own to offer, and passing null would exercise the
             // null node case instead, so a real node is borrowed from another list.
             _qk_list* other = Three();
             EXPECT_EQ(QKListRemoveNode(list, QKListGetFirstNode(other)), 0);
             QKListDestroy(list);
             QKListDestroy(other);
         }},
        {"QKListSetElementFreeFunction", "null list does nothing",
         [] { QKListSetElementFreeFunction(nullptr, nullptr); }},
        {"QKListGetElementNumber", "null list gives 0",
         [] { EXPECT_EQ(QKListGetElementNumber(nullptr), 0); }},
        {"QKListGetFirstNode", "null list gives null",
         [] { EXPECT_EQ(QKListGetFirstNode(nullptr), nullptr); }},
        {"QKListNodeGetNextNode", "null node gives null",
         [] { EXPECT_EQ(QKListNodeGetNextNode(nullptr), nullptr); }},
        {"QKListNodeGetElement", "null node gives null",
         [] { EXPECT_EQ(QKListNodeGetElement(nullptr), nullptr); }},
        {"QKListSort", "null list does nothing", [] { QKListSort(nullptr, Ascending); }},
        {"QKListSort", "null compare changes nothing",
         [] {
             _qk_list* list = Three();
             QKListSort(list, nullptr);
             EXPECT_EQ(Elements(list), kThree);
             QKListDestroy(list);
         }},
        {"QKListInsertNode", "null list leaves the node to the caller",
         [] {
             auto* node = qk_alloc<_qk_list_node>();
             node->element = kA;
             // The refused node still belongs to this row, which frees it on the next line. If the
             // call released it or kept it, that line would be a double free or leave a dangling
             // pointer.
             QKListInsertNode(nullptr, node, nullptr);
             qk_free(node);
         }},
        {"QKListInsertNode", "null node changes nothing",
         [] {
             _qk_list* list = Three();
             QKListInsertNode(list, nullptr, Ascending);
             EXPECT_EQ(Elements(list), kThree);
             QKListDestroy(list);
         }},
    };
    // The number given to Or is the argument's position in the name list: 0 for the list, 1 for
    // the element. The mask decides which real pointers get through. The body expects a refusal
    // each time, so it suits only masks that make at least one argument null.
    const auto insert =
        EachPointerNull("QKListInsertElement", {"list", "element"}, [](unsigned mask) {
            // The real list stays in a local variable, so it can be inspected and destroyed even
            // when the call itself was given null in its place.
            _qk_list* list = Three();
            EXPECT_EQ(QKListInsertElement(Or(mask, 0, list), Or(mask, 1, kA), Ascending), nullptr);
            EXPECT_EQ(Elements(list), kThree);
            QKListDestroy(list);
        });
    const auto remove = EachPointerNull("QKListRemoveNode", {"list", "node"}, [](unsigned mask) {
        _qk_list* list = Three();
        // The node comes from the very list being tested, so with both pointers real the removal
        // would be legitimate. The null argument is therefore the only reason for the expected 0.
        EXPECT_EQ(QKListRemoveNode(Or(mask, 0, list), Or(mask, 1, QKListGetFirstNode(list))), 0);
        EXPECT_EQ(Elements(list), kThree);
        QKListDestroy(list);
    });
    rows.insert(rows.end(), insert.begin(), insert.end());
    rows.insert(rows.end(), remove.begin(), remove.end());
    // Index 0 would be valid for a filled list, which leaves the null list as the only thing wrong
    // with the call.
    rows.push_back({"QKListGetNodeN", "null list gives null",
                    [] { EXPECT_EQ(QKListGetNodeN(nullptr, 0), nullptr); }});
    // Each lambda captures index by value because it runs after this loop has ended; a reference
    // would dangle by then.
    for (int index : kBadIndices)
        rows.push_back(
            {"QKListGetNodeN", "index " + std::to_string(index) + " gives null", [index] {
                 _qk_list* list = Three();
                 EXPECT_EQ(QKListGetNodeN(list, index), nullptr);
                 QKListDestroy(list);
             }});
    return rows;
}

std::vector<ApiCase> SetStackQueueRows() {
    std::vector<ApiCase> rows = {
        {"QKSetInit", "negative capacity gives null", [] { EXPECT_EQ(QKSetInit(-1), nullptr); }},
        {"QKSetInit", "most negative capacity gives null",
         [] { EXPECT_EQ(QKSetInit(INT_MIN), nullptr); }},
        {"QKSetInit", "capacity 0 stays empty",
         [] {
             _qk_set* set = QKSetInit(0);
             // Zero is an accepted capacity, unlike a negative one. The assertion has to stop the
             // row on null, because a null set also gives 0 from both calls below and the row
             // would pass without testing a real set.
             ASSERT_NE(set, nullptr);
             EXPECT_EQ(QKSetAddElement(set, kA), 0);
             EXPECT_EQ(QKSetElementNumber(set), 0);
             QKSetDestroy(set);
         }},
        {"QKSetDestroy", "null set does nothing", [] { QKSetDestroy(nullptr); }},
        {"QKSetElementNumber", "null set gives 0",
         [] { EXPECT_EQ(QKSetElementNumber(nullptr), 0); }},
        {"QKSetAddElement", "null set gives 0", [] { EXPECT_EQ(QKSetAddElement(nullptr, kA), 0); }},
        {"QKSetAddElement", "full set gives 0 and stores nothing",
         [] {
             _qk_set* set = QKSetInit(2);
             QKSetAddElement(set, kA);
             QKSetAddElement(set, kB);
             EXPECT_EQ(QKSetAddElement(set, kC), 0);
             // The capacity is tested before duplicates are considered, so a result of 0 does not
             // tell the caller that the element is missing from the set.
             EXPECT_EQ(QKSetAddElement(set, kA), 0) << "full, even for an element already there";
             EXPECT_EQ(QKSetElementNumber(set), 2);
             QKSetDestroy(set);
         }},
        {"QKSetAddElement", "null element gives 1 and stores nothing",
         [] {
             _qk_set* set = QKSetInit(2);
             // A result of 1 does not prove that something was stored: the count stays 0 here.
             // Code that needs to know must look at the count.
             EXPECT_EQ(QKSetAddElement(set, nullptr), 1);
             EXPECT_EQ(QKSetElementNumber(set), 0);
             QKSetDestroy(set);
         }},
        {"QKSetRemoveElement", "null set gives 0",
         [] { EXPECT_EQ(QKSetRemoveElement(nullptr, kA), 0); }},
        {"QKSetRemoveElement", "empty set gives 0",
         [] {
             _qk_set* set = QKSetInit(2);
             EXPECT_EQ(QKSetRemoveElement(set, kA), 0);
             QKSetDestroy(set);
         }},
        {"QKSetRemoveElement", "absent element gives 1 and changes nothing",
         [] {
             _qk_set* set = QKSetInit(2);
             QKSetAddElement(set, kA);
             // Removal gives 1 for an absent element too, and 0 only shows up for a null or empty
             // set. The result therefore cannot be used to learn whether the element was present,
             // which is why the count and slot 0 are checked afterwards.
             EXPECT_EQ(QKSetRemoveElement(set, kB), 1);
             EXPECT_EQ(QKSetRemoveElement(set, nullptr), 1);
             EXPECT_EQ(QKSetElementNumber(set), 1);
             EXPECT_EQ(QKSetGetElement(set, 0), kA);
             QKSetDestroy(set);
         }},
        {"QKSetGetElement", "null set gives null",
         [] { EXPECT_EQ(QKSetGetElement(nullptr, 0), nullptr); }},
        {"QKStackInit", "negative capacity gives null",
         [] { EXPECT_EQ(QKStackInit(-3), nullptr); }},
        {"QKStackDestroy", "null stack does nothing", [] { QKStackDestroy(nullptr); }},
        {"QKStackElementPush", "null stack does nothing", [] { QKStackElementPush(kA, nullptr); }},
        {"QKStackElementPush", "full stack ignores the push",
         [] {
             _qk_stack* stack = QKStackInit(1);
             QKStackElementPush(kA, stack);
             // The refused push is visible through the count and the top. With capacity 1, kA goes
             // in and kB is dropped, giving count 1 and top kA; overwriting the top would also
             // leave count 1 but show kB.
             QKStackElementPush(kB, stack);
             EXPECT_EQ(QKStackElementNumber(stack), 1);
             EXPECT_EQ(QKStackElementGetTop(stack), kA);
             QKStackDestroy(stack);
         }},
        {"QKStackElementPop", "null stack gives null",
         [] { EXPECT_EQ(QKStackElementPop(nullptr), nullptr); }},
        {"QKStackElementPop", "empty stack gives null",
         [] {
             _qk_stack* stack = QKStackInit(0);
             // Pop and top give null for a null stack as well, so without this assertion a failed
             // QKStackInit(0) would look like a correct empty stack.
             ASSERT_NE(stack, nullptr);
             QKStackElementPush(kA, stack);
             EXPECT_EQ(QKStackElementPop(stack), nullptr);
             EXPECT_EQ(QKStackElementGetTop(stack), nullptr);
             QKStackDestroy(stack);
         }},
        {"QKStackElementNumber", "null stack gives 0",
         [] { EXPECT_EQ(QKStackElementNumber(nullptr), 0); }},
        {"QKStackElementGet", "null stack gives null",
         [] { EXPECT_EQ(QKStackElementGet(0, nullptr), nullptr); }},
        {"QKStackElementGetTop", "null stack gives null",
         [] { EXPECT_EQ(QKStackElementGetTop(nullptr), nullptr); }},
        {"QKQueueInit", "negative capacity gives null",
         [] { EXPECT_EQ(QKQueueInit(-1), nullptr); }},
        {"QKQueueDestroy", "null queue does nothing", [] { QKQueueDestroy(nullptr); }},
        {"QKQueueElementPush", "null queue does nothing", [] { QKQueueElementPush(kA, nullptr); }},
        {"QKQueueElementPush", "full queue ignores the push",
         [] {
             // Capacity 2 with three pushes: kA and kB are kept and kC is dropped, so the pops
             // yield kA, kB and then null. A ring that overwrote its oldest entry would yield kB
             // first.
             _qk_queue* queue = QKQueueInit(2);
             for (void* e : {kA, kB, kC})
                 QKQueueElementPush(e, queue);
             EXPECT_EQ(QKQueueElementNumber(queue), 2);
             EXPECT_EQ(QKQueueElementPop(queue), kA);
             EXPECT_EQ(QKQueueElementPop(queue), kB);
             EXPECT_EQ(QKQueueElementPop(queue), nullptr);
             QKQueueDestroy(queue);
         }},
        {"QKQueueElementPop", "null queue gives null",
         [] { EXPECT_EQ(QKQueueElementPop(nullptr), nullptr); }},
        {"QKQueueElementPop", "empty queue of capacity 0 gives null",
         [] {
             _qk_queue* queue = QKQueueInit(0);
             // Needed for the same reason as with the stack: popping a null queue gives null too,
             // which would hide a failed creation.
             ASSERT_NE(queue, nullptr);
             QKQueueElementPush(kA, queue);
             EXPECT_EQ(QKQueueElementPop(queue), nullptr);
             QKQueueDestroy(queue);
         }},
        {"QKQueueElementNumber", "null queue gives 0",
         [] { EXPECT_EQ(QKQueueElementNumber(nullptr), 0); }},
        {"QKQueueElementGet", "null queue gives null",
         [] { EXPECT_EQ(QKQueueElementGet(0, nullptr), nullptr); }},
    };
    // Three stored elements (a wrapped ring for the queue); indices outside them.
    for (int index : kBadIndices) {
        const std::string what = "index " + std::to_string(index) + " gives null";
        rows.push_back({"QKSetGetElement", what, [index] {
                            // Capacity 5 with three elements puts index 3 inside the capacity but
                            // past the stored elements. The lookup must therefore be limited by
                            // the element count, not by the capacity.
                            _qk_set* set = QKSetInit(5);
                            for (void* e : {kA, kB, kC})
                                QKSetAddElement(set, e);
                            EXPECT_EQ(QKSetGetElement(set, index), nullptr);
                            QKSetDestroy(set);
                        }});
        rows.push_back({"QKStackElementGet", what, [index] {
                            _qk_stack* stack = QKStackInit(5);
                            for (void* e : {kA, kB, kC})
                                QKStackElementPush(e, stack);
                            // The stack and queue calls take the container last, while the set
                            // calls take it first.
                            EXPECT_EQ(QKStackElementGet(index, stack), nullptr);
                            QKStackDestroy(stack);
                        }});
        rows.push_back({"QKQueueElementGet", what, [index] {
                            // Four pushes fill the ring with kA, kB, kC, kA. Two pops leave kC,
                            // kA, and the push of kB reuses a freed slot, so the queue holds kC,
                            // kA, kB. That is again three elements, which keeps index 3 just past
                            // the end although the ring has four slots.
                            _qk_queue* queue = QKQueueInit(4);
                            for (void* e : {kA, kB, kC, kA})
                                QKQueueElementPush(e, queue);
                            QKQueueElementPop(queue);
                            QKQueueElementPop(queue);
                            QKQueueElementPush(kB, queue);  // the ring wraps
                            EXPECT_EQ(QKQueueElementGet(index, queue), nullptr);
                            QKQueueDestroy(queue);
                        }});
    }
    return rows;
}

std::vector<ApiCase> TreeRows() {
    using Getter = _qk_tree_node* (*)(_qk_tree_node*);
    std::vector<ApiCase> rows = {
        {"QKTreeDestroy", "null tree does nothing", [] { QKTreeDestroy(nullptr); }},
        {"QKTreeSetInfoFreeFunction", "null tree does nothing",
         [] { QKTreeSetInfoFreeFunction(nullptr, nullptr); }},
        {"QKTreeSetElementFreeFunction", "null tree does nothing",
         [] { QKTreeSetElementFreeFunction(nullptr, nullptr); }},
        {"QKTreeSetTreeInfo", "null tree does nothing", [] { QKTreeSetTreeInfo(nullptr, kA); }},
        {"QKTreeGetNodeNumber", "null tree gives 0",
         [] { EXPECT_EQ(QKTreeGetNodeNumber(nullptr), 0); }},
        {"QKTreeGetRoot", "null tree gives null",
         [] { EXPECT_EQ(QKTreeGetRoot(nullptr), nullptr); }},
        {"QKTreeNodeGetElement", "null node gives null",
         [] { EXPECT_EQ(QKTreeNodeGetElement(nullptr), nullptr); }},
        {"QKTreeNodeGetTreeInfo", "null node gives null",
         [] { EXPECT_EQ(QKTreeNodeGetTreeInfo(nullptr), nullptr); }},
        {"QKTreeNodeGetTreeInfo", "unlinked node gives null",
         [] {
             // A node made by QKTreeNodeNew belongs to no tree yet, so there is no info to find
             // and the row has to free it itself.
             _qk_tree_node* node = QKTreeNodeNew(kA);
             EXPECT_EQ(QKTreeNodeGetTreeInfo(node), nullptr);
             QKMemFree(node);
         }},
        {"QKTreeInsertNode", "null tree gives null",
         [] { EXPECT_EQ(QKTreeInsertNode(nullptr, kA), nullptr); }},
        {"QKTreeInsertNode", "second root comes back unlinked yet counted",
         [] {
             _qk_tree* tree = QKTreeInit();
             _qk_tree_node* root = QKTreeInsertNode(tree, kA);
             _qk_tree_node* second = QKTreeInsertNode(tree, kB);
             ASSERT_NE(second, nullptr);
             EXPECT_EQ(QKTreeGetRoot(tree), root);
             EXPECT_EQ(QKTreeGetNodeNumber(tree), 2);
             EXPECT_EQ(QKTreeNodeGetParent(second), nullptr);
             // Neither the tree's root nor a parent link leads to this node, so the row frees it
             // separately from the tree.
             QKMemFree(second);
             QKTreeDestroy(tree);
         }},
        {"QKTreeNodeInsertChild", "null parent gives null",
         [] { EXPECT_EQ(QKTreeNodeInsertChild(nullptr, kA, Ascending), nullptr); }},
        {"QKTreeTraverse", "null tree gives an empty array",
         [] {
             // Even without a tree the traversal hands back a real array that the caller must
             // release; ArrayPtr does so when the lambda ends.
             ArrayPtr array(QKTreeTraverse(nullptr, 0));
             ASSERT_NE(array, nullptr);
             EXPECT_EQ(QKArrayGetSize(array.get()), 0);
         }},
        {"QKTreeTraverse", "empty tree gives an empty array",
         [] {
             _qk_tree* tree = QKTreeInit();
             // The mask sets bits 16 to 30 in addition to the leaves flag. Such a mix of options
             // must still give an empty array for a tree without nodes.
             ArrayPtr array(QKTreeTraverse(tree, QK_TREE_LEAVES_ONLY | 0x7FFF0000));
             ASSERT_NE(array, nullptr);
             EXPECT_EQ(QKArrayGetElementNumber(array.get()), 0);
             QKTreeDestroy(tree);
         }},
    };
    // These functions share one signature, so a single loop can produce their null rows. A new
    // getter of the same shape needs only an entry here.
    const std::pair<const char*, Getter> getters[] = {
        {"QKTreeNodeGetNextSibling", QKTreeNodeGetNextSibling},
        {"QKTreeNodeGetPrevSibling", QKTreeNodeGetPrevSibling},
        {"QKTreeNodeGetFirstChild", QKTreeNodeGetFirstChild},
        {"QKTreeNodeGetLastChild", QKTreeNodeGetLastChild},
        {"QKTreeNodeGetParent", QKTreeNodeGetParent},
    };
    // The init capture copies the function pointer into the lambda. C++17 does not let a lambda
    // capture a structured binding by its plain name, and the copy also outlives the local getters
    // array.
    for (const auto& [name, getter] : getters)
        rows.push_back({name, "null node gives null",
                        [getter = getter] { EXPECT_EQ(getter(nullptr), nullptr); }});
    // Here the second argument is a ready-made node rather than an element. A refused insert
    // leaves its ownership with the row, so the root is checked to be null before the node is
    // freed; a linked node would leave the tree pointing at freed memory.
    const auto insert =
        EachPointerNull("QKTreeInsertNode of a node", {"tree", "node"}, [](unsigned mask) {
            _qk_tree* tree = QKTreeInit();
            _qk_tree_node* node = QKTreeNodeNew(kA);
            EXPECT_EQ(QKTreeInsertNode(Or(mask, 0, tree), Or(mask, 1, node)), nullptr);
            EXPECT_EQ(QKTreeGetRoot(tree), nullptr);
            QKMemFree(node);
            QKTreeDestroy(tree);
        });
    const auto child =
        EachPointerNull("QKTreeNodeInsertChild of a node", {"parent", "node"}, [](unsigned mask) {
            _qk_tree* tree = QKTreeInit();
            // A valid root is in place, so the null argument alone causes the refusal. The count
            // must stay at 1, for the root, unlike the second root case above, where the node that
            // comes back is counted.
            _qk_tree_node* root = QKTreeInsertNode(tree, kA);
            _qk_tree_node* node = QKTreeNodeNew(kB);
            EXPECT_EQ(QKTreeNodeInsertChild(Or(mask, 0, root), Or(mask, 1, node), Ascending),
                      nullptr);
            EXPECT_EQ(QKTreeGetNodeNumber(tree), 1);
            EXPECT_EQ(QKTreeNodeGetFirstChild(root), nullptr);
            QKMemFree(node);
            QKTreeDestroy(tree);
        });
    rows.insert(rows.end(), insert.begin(), insert.end());
    rows.insert(rows.end(), child.begin(), child.end());
    return rows;
}

// A bag filled from `rect` of a 20 x 10 image with one set square; the lists it keeps.
ApiCase BagRefusal(const std::string& what, _qk_rect rect) {
    // The rectangle reads left, top, right, bottom: {15, 0, 5, 10} is inverted because its left
    // edge 15 exceeds its right edge 5. Right and bottom may reach 20 and 10, so 21 and 11 are the
    // first values refused.
    return {"QKBagGet", what, [rect] {
                ImagePtr image(QKImageGenerateEmpty(20, 10, QK_PIXEL_BINARY, 0, 0));
                _qk_bag* bag = QKBagCreate();
                // The captured rect is const inside the lambda, so a local copy supplies a
                // writable object for QKBagGet to point at.
                _qk_rect r = rect;
                QKBagGet(bag, image.get(), &r);
                EXPECT_EQ(QKBagGetHList(bag), nullptr);
                EXPECT_EQ(QKBagGetVList(bag), nullptr);
                // The bag is freed by hand while ImagePtr still holds the image, which is released
                // only when the lambda ends. The image thus outlives the bag.
                QKBagFree(bag);
            }};
}

std::vector<ApiCase> BagRows() {
    return {
        {"QKBagFree", "null bag gives 1", [] { EXPECT_EQ(QKBagFree(nullptr), 1); }},
        {"QKBagSetDirection", "null bag does nothing", [] { QKBagSetDirection(nullptr, 3); }},
        {"QKBagSetDirection", "unknown bits are dropped",
         [] {
             _qk_bag* bag = QKBagCreate();
             // Only the two lowest bits are kept: 6 is binary 110, so the result is binary 10,
             // which is 2.
             QKBagSetDirection(bag, 6);
             EXPECT_EQ(bag->direction, 2);
             // -1 has all bits set, so the same mask leaves 3, the largest direction a bag can
             // hold after this call.
             QKBagSetDirection(bag, -1);
             EXPECT_EQ(bag->direction, 3);
             QKBagFree(bag);
         }},
        {"QKBagGetHList", "null bag gives null",
         [] { EXPECT_EQ(QKBagGetHList(nullptr), nullptr); }},
        {"QKBagGetVList", "null bag gives null",
         [] { EXPECT_EQ(QKBagGetVList(nullptr), nullptr); }},
        {"QKBagGet", "null bag does nothing",
         [] {
             ImagePtr image(QKImageGenerateEmpty(20, 10, QK_PIXEL_BINARY, 0, 0));
             QKBagGet(nullptr, image.get(), nullptr);
         }},
        {"QKBagGet", "null image builds no list",
         [] {
             _qk_bag* bag = QKBagCreate();
             QKBagGet(bag, nullptr, nullptr);
             EXPECT_EQ(QKBagGetHList(bag), nullptr);
             EXPECT_EQ(QKBagGetVList(bag), nullptr);
             QKBagFree(bag);
         }},
        {"QKBagGet", "direction 0 builds no list",
         [] {
             ImagePtr image(QKImageGenerateEmpty(20, 10, QK_PIXEL_BINARY, 0, 0));
             _qk_bag* bag = QKBagCreate();
             // Zero sets neither of the two direction bits, so the bag has nothing to build even
             // though the image is real.
             QKBagSetDirection(bag, 0);
             QKBagGet(bag, image.get(), nullptr);
             EXPECT_EQ(QKBagGetHList(bag), nullptr);
             QKBagFree(bag);
         }},
        BagRefusal("right past the width builds no list", {0, 0, 21, 10}),
        BagRefusal("bottom past the height builds no list", {0, 0, 20, 11}),
        BagRefusal("inverted rectangle builds no list", {15, 0, 5, 10}),
        BagRefusal("rectangle far outside builds no list", {65000, 65000, 65535, 65535}),
    };
}

// The builders are called nowhere else, so a new builder needs a line of its own here for its rows
// to be used.
QK_API_TABLE(List, ListRows());
QK_API_TABLE(SetStackQueue, SetStackQueueRows());
QK_API_TABLE(Tree, TreeRows());
QK_API_TABLE(Bag, BagRows());

}  // namespace
