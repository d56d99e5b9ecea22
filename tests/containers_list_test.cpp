// The pointer list against a plain model: sorted and plain insertion, removal of own
// and foreign nodes, indexed reads, the stable sort against a direct transcription of
// the insertion rule, the side chain, the release order and memory exhaustion.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "containers/containers_internal.h"
#include "frame/frame_internal.h"
#include "handles.h"
#include "helpers/alloc_failure.h"
#include "helpers/list_chain.h"

namespace {

// Elements are ints read through the pointers; the list itself never looks at them.
int Key(void* e) {
    return *static_cast<int*>(e);
}
int Ascending(void* a, void* b) {
    return Key(a) - Key(b);
}
int Descending(void* a, void* b) {
    return Key(b) - Key(a);
}
// Orders by the key's tens only: many elements compare equal.
int ByTens(void* a, void* b) {
    return Key(a) / 10 > Key(b) / 10 ? 5 : (Key(a) / 10 < Key(b) / 10 ? -3 : 0);
}
int AllEqual(void*, void*) {
    return 0;
}
// Every element belongs after every other: no consistent order.
int AlwaysAfter(void*, void*) {
    return 1;
}

using Compare = int (*)(void*, void*);

// The insertion rule written out: before the first element that compares greater.
void ModelInsert(std::vector<void*>& model, void* e, Compare compare) {
    auto place = model.end();
    if (compare)
        place =
            std::find_if(model.begin(), model.end(), [&](void* n) { return compare(n, e) > 0; });
    model.insert(place, e);
}

// The sort by its definition: every element re-inserted by the rule, in the old order.
std::vector<void*> ModelSort(const std::vector<void*>& model, Compare compare) {
    std::vector<void*> sorted;
    for (void* e : model)
        ModelInsert(sorted, e, compare);
    return sorted;
}

std::vector<void*> released;
unsigned char Record(void* e) {
    released.push_back(e);
    return 1;
}

// Keys with many ties; the vector owns the ints the elements point at.
std::vector<int> RandomKeys(std::mt19937& rng, int count, int range) {
    std::vector<int> keys(count);
    for (int& k : keys)
        k = static_cast<int>(rng() % range);
    return keys;
}

void ExpectMatches(_qk_list* list, const std::vector<void*>& model) {
    ASSERT_EQ(ListElements(list), model);
    const int n = static_cast<int>(model.size());
    for (int i = -1; i <= n; ++i) {
        _qk_list_node* node = QKListGetNodeN(list, i);
        if (i < 0 || i == n)
            EXPECT_EQ(node, nullptr) << "index " << i;
        else
            EXPECT_EQ(QKListNodeGetElement(node), model[i]) << "index " << i;
    }
}

TEST(List, RandomOperationsFollowTheModel) {
    std::mt19937 rng(11);
    std::vector<int> keys = RandomKeys(rng, 64, 8);
    const Compare compares[] = {nullptr, Ascending, Descending, ByTens};
    for (int round = 0; round < 100; ++round) {
        ListPtr list(QKListInit());
        ListPtr other(QKListInit());
        ASSERT_TRUE(list && other);
        _qk_list_node* foreign = QKListInsertElement(other.get(), &keys[0], nullptr);
        std::vector<void*> model;
        for (int step = 0; step < 60; ++step) {
            void* e = &keys[rng() % keys.size()];
            const Compare compare = compares[rng() % 4];
            switch (rng() % 7) {
                case 0:
                case 1:
                    ASSERT_NE(QKListInsertElement(list.get(), e, compare), nullptr);
                    ModelInsert(model, e, compare);
                    break;
                case 2: {
                    auto* node = qk_alloc<_qk_list_node>();
                    node->element = e;
                    node->next = node->prev = node;  // stale links are overwritten
                    QKListInsertNode(list.get(), node, compare);
                    ModelInsert(model, e, compare);
                    break;
                }
                case 3:
                    if (!model.empty()) {
                        const int i = static_cast<int>(rng() % model.size());
                        EXPECT_EQ(QKListRemoveNode(list.get(), QKListGetNodeN(list.get(), i)), 1);
                        model.erase(model.begin() + i);
                    }
                    break;
                case 4:
                    EXPECT_EQ(QKListRemoveNode(list.get(), foreign), 0);
                    break;
                case 5:
                    if (compare) {
                        QKListSort(list.get(), compare);
                        model = ModelSort(model, compare);
                    }
                    break;
                default:
                    EXPECT_EQ(QKListGetElementNumber(list.get()), static_cast<int>(model.size()));
                    break;
            }
            ExpectMatches(list.get(), model);
        }
        EXPECT_EQ(ListElements(other.get()), std::vector<void*>{&keys[0]});
    }
}

// Sorts with the n-th allocation failing (0: none), which takes the sort from its
// scratch arrays to the chain itself.
void SortFailingAt(_qk_list* list, Compare compare, long failing_allocation) {
    qk_test_fail_allocation(failing_allocation);
    QKListSort(list, compare);
    qk_test_fail_allocation(0);
}

// Both ways of sorting give the transcription's order node for node, ties included, for
// consistent orders of every kind, on lists of every length up to a few hundred.
TEST(List, SortEqualsTheInsertionRule) {
    std::mt19937 rng(5);
    const Compare compares[] = {Ascending, Descending, ByTens, AllEqual};
    for (int length = 0; length <= 300; length += 1 + length / 8) {
        for (int range : {1, 3, 40, 1000}) {
            std::vector<int> keys = RandomKeys(rng, length, range);
            for (Compare compare : compares) {
                for (long failing : {0L, 1L, 2L}) {
                    ListPtr list(QKListInit());
                    std::vector<void*> model;
                    for (int& k : keys) {
                        QKListInsertElement(list.get(), &k, nullptr);
                        model.push_back(&k);
                    }
                    std::vector<_qk_list_node*> nodes;
                    for (_qk_list_node* n = list->first; n; n = n->next)
                        nodes.push_back(n);
                    SortFailingAt(list.get(), compare, failing);
                    ASSERT_EQ(ListElements(list.get()), ModelSort(model, compare))
                        << "length " << length << ", key range " << range << ", failing "
                        << failing;
                    // The same nodes, relinked: none made, none released.
                    std::vector<_qk_list_node*> after;
                    for (_qk_list_node* n = list->first; n; n = n->next)
                        after.push_back(n);
                    std::sort(nodes.begin(), nodes.end());
                    std::sort(after.begin(), after.end());
                    EXPECT_EQ(after, nodes);
                }
            }
        }
    }
}

// At a size where the insertion rule is too slow to run, the stable sort of the
// standard library is the same order.
TEST(List, SortOfALargeListIsStable) {
    std::mt19937 rng(2);
    std::vector<int> keys = RandomKeys(rng, 100000, 500);
    std::vector<void*> model;
    for (int& k : keys)
        model.push_back(&k);
    std::vector<void*> sorted = model;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](void* a, void* b) { return Key(a) > Key(b); });
    for (long failing : {0L, 1L}) {
        ListPtr list(QKListInit());
        for (void* e : model)
            QKListInsertElement(list.get(), e, nullptr);
        SortFailingAt(list.get(), Descending, failing);
        EXPECT_EQ(ListElements(list.get()), sorted) << "failing " << failing;
    }
}

// A compare function that is no order still leaves every node exactly once.
TEST(List, SortWithoutAConsistentOrderKeepsEveryNode) {
    std::vector<int> keys = {4, 1, 3, 1, 5, 9, 2, 6, 5, 3};
    ListPtr list(QKListInit());
    std::vector<void*> model;
    for (int& k : keys) {
        QKListInsertElement(list.get(), &k, nullptr);
        model.push_back(&k);
    }
    std::sort(model.begin(), model.end());
    for (long failing : {0L, 1L}) {
        SortFailingAt(list.get(), AlwaysAfter, failing);
        std::vector<void*> after = ListElements(list.get());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, model);
    }
}

// A tolerance is no consistent order (equal within 2 is not transitive); a short list
// still gets exactly the order of re-inserting its elements one by one.
int WithinTwo(void* a, void* b) {
    return Key(a) > Key(b) + 2;
}

TEST(List, ShortListsAreSortedByReinsertionForAnyCompare) {
    std::mt19937 rng(17);
    for (int length = 2; length <= 64; ++length) {
        for (int round = 0; round < 20; ++round) {
            std::vector<int> keys = RandomKeys(rng, length, 15);
            ListPtr list(QKListInit());
            std::vector<void*> model;
            for (int& k : keys) {
                QKListInsertElement(list.get(), &k, nullptr);
                model.push_back(&k);
            }
            for (Compare compare : {WithinTwo, AlwaysAfter}) {
                std::vector<void*> before = ListElements(list.get());
                QKListSort(list.get(), compare);
                ASSERT_EQ(ListElements(list.get()), ModelSort(before, compare))
                    << "length " << length;
                EXPECT_EQ(QKListGetElementNumber(list.get()), length);
            }
        }
    }
    // The worked case: 4, 2, 1 re-inserted under the tolerance gives 1, 4, 2.
    std::vector<int> keys = {4, 2, 1};
    ListPtr list(QKListInit());
    for (int& k : keys)
        QKListInsertElement(list.get(), &k, nullptr);
    QKListSort(list.get(), WithinTwo);
    EXPECT_EQ(ListElements(list.get()), (std::vector<void*>{&keys[2], &keys[0], &keys[1]}));
}

// The descending-score sort: the same order as QKListSort with the compare function
// built from the score, both with its scratch arrays and without, also for scores
// that are no consistent order (NaN compares neither less nor greater).
double TensScore(void* e) {
    const int k = Key(e);
    return k % 17 == 0 ? std::nan("") : k / 10;
}
int TensScoreCompare(void* a, void* b) {
    const double x = TensScore(a), y = TensScore(b);
    return x < y ? 1 : (x > y ? -1 : 0);
}

TEST(List, SortByDescendingScoreEqualsTheCompareSort) {
    std::mt19937 rng(13);
    for (int length = 0; length <= 400; length += 1 + length / 4) {
        std::vector<int> keys = RandomKeys(rng, length, 90);
        for (long failing : {0L, 1L, 2L}) {
            ListPtr by_score(QKListInit()), by_compare(QKListInit());
            std::vector<void*> model;
            for (int& k : keys) {
                QKListInsertElement(by_score.get(), &k, nullptr);
                QKListInsertElement(by_compare.get(), &k, nullptr);
                model.push_back(&k);
            }
            qk_test_fail_allocation(failing);
            list_sort_by_descending_score(by_score.get(), TensScore);
            qk_test_fail_allocation(0);
            SortFailingAt(by_compare.get(), TensScoreCompare, failing);
            ASSERT_EQ(ListElements(by_score.get()), ListElements(by_compare.get()))
                << "length " << length << ", failing " << failing;
        }
        // Without NaN scores the order is the insertion rule's.
        for (int& k : keys)
            if (k % 17 == 0) k = 1;
        ListPtr list(QKListInit());
        std::vector<void*> model;
        for (int& k : keys) {
            QKListInsertElement(list.get(), &k, nullptr);
            model.push_back(&k);
        }
        list_sort_by_descending_score(list.get(), TensScore);
        ASSERT_EQ(ListElements(list.get()), ModelSort(model, TensScoreCompare));
    }
    list_sort_by_descending_score(nullptr, TensScore);
}

TEST(List, WorkedCases) {
    int k[] = {3, 1, 2, 2};
    ListPtr sorted(QKListInit());
    ListPtr arrival(QKListInit());
    for (int i = 0; i < 3; ++i) {
        QKListInsertElement(sorted.get(), &k[i], Ascending);
        QKListInsertElement(arrival.get(), &k[i], nullptr);
    }
    EXPECT_EQ(ListElements(sorted.get()), (std::vector<void*>{&k[1], &k[2], &k[0]}));
    EXPECT_EQ(ListElements(arrival.get()), (std::vector<void*>{&k[0], &k[1], &k[2]}));

    // Equal elements keep their insertion order, inserted and sorted.
    QKListInsertElement(sorted.get(), &k[3], Ascending);
    EXPECT_EQ(ListElements(sorted.get()), (std::vector<void*>{&k[1], &k[2], &k[3], &k[0]}));
    QKListInsertElement(arrival.get(), &k[3], nullptr);
    QKListSort(arrival.get(), Ascending);
    EXPECT_EQ(ListElements(arrival.get()), (std::vector<void*>{&k[1], &k[2], &k[3], &k[0]}));

    // Removing the only node empties the list.
    ListPtr single(QKListInit());
    _qk_list_node* only = QKListInsertElement(single.get(), &k[0], nullptr);
    EXPECT_EQ(QKListRemoveNode(single.get(), only), 1);
    EXPECT_EQ(single->first, nullptr);
    EXPECT_EQ(single->last, nullptr);
    EXPECT_EQ(QKListGetElementNumber(single.get()), 0);
    EXPECT_EQ(QKListRemoveNode(single.get(), arrival->first), 0);
    EXPECT_EQ(QKListGetNodeN(single.get(), 0), nullptr);
}

TEST(List, ReleaseFunctionSeesRemovedAndDestroyedElementsFrontToBack) {
    int k[] = {1, 2, 3, 4};
    released.clear();
    _qk_list* list = QKListInit();
    for (int& e : k)
        QKListInsertElement(list, &e, nullptr);
    QKListRemoveNode(list, QKListGetNodeN(list, 2));  // no release function yet
    EXPECT_TRUE(released.empty());
    QKListSetElementFreeFunction(list, Record);
    QKListRemoveNode(list, QKListGetNodeN(list, 1));
    QKListDestroy(list);
    EXPECT_EQ(released, (std::vector<void*>{&k[1], &k[0], &k[3]}));
}

TEST(List, NullArguments) {
    int k = 1;
    ListPtr list(QKListInit());
    QKListDestroy(nullptr);
    QKListSetElementFreeFunction(nullptr, Record);
    QKListInsertNode(nullptr, nullptr, Ascending);
    QKListInsertNode(list.get(), nullptr, Ascending);
    QKListSort(nullptr, Ascending);
    EXPECT_EQ(QKListInsertElement(nullptr, &k, nullptr), nullptr);
    EXPECT_EQ(QKListInsertElement(list.get(), nullptr, nullptr), nullptr);
    EXPECT_EQ(QKListRemoveNode(nullptr, nullptr), 0);
    EXPECT_EQ(QKListRemoveNode(list.get(), nullptr), 0);
    EXPECT_EQ(QKListGetElementNumber(nullptr), 0);
    EXPECT_EQ(QKListGetFirstNode(nullptr), nullptr);
    EXPECT_EQ(QKListGetNodeN(nullptr, 0), nullptr);
    EXPECT_EQ(QKListNodeGetNextNode(nullptr), nullptr);
    EXPECT_EQ(QKListNodeGetElement(nullptr), nullptr);
    EXPECT_TRUE(ListElements(list.get()).empty());

    // A sort without compare function leaves the order alone.
    int j = 0;
    QKListInsertElement(list.get(), &k, nullptr);
    QKListInsertElement(list.get(), &j, nullptr);
    QKListSort(list.get(), nullptr);
    EXPECT_EQ(ListElements(list.get()), (std::vector<void*>{&k, &j}));
}

// The side chain: nodes set aside come back after the rest in reverse order, and the
// chain starts afresh after each restore.
TEST(List, SideChain) {
    int k[8];
    ListPtr list(QKListInit());
    std::vector<_qk_list_node*> nodes;
    for (int& e : k)
        nodes.push_back(QKListInsertElement(list.get(), &e, nullptr));

    list_restore_aside(list.get());  // nothing set aside: nothing changes
    EXPECT_EQ(ListElements(list.get()).size(), 8u);

    // First, a middle one and last: first and last follow.
    list_set_aside(list.get(), nodes[0]);
    list_set_aside(list.get(), nodes[4]);
    list_set_aside(list.get(), nodes[7]);
    EXPECT_EQ(list->first, nodes[1]);
    EXPECT_EQ(list->last, nodes[6]);
    EXPECT_EQ(QKListGetElementNumber(list.get()), 8);
    list_restore_aside(list.get());
    EXPECT_EQ(ListElements(list.get()),
              (std::vector<void*>{&k[1], &k[2], &k[3], &k[5], &k[6], &k[7], &k[4], &k[0]}));

    // A second round on the same list.
    list_set_aside(list.get(), nodes[2]);
    list_set_aside(list.get(), nodes[0]);
    list_restore_aside(list.get());
    EXPECT_EQ(ListElements(list.get()),
              (std::vector<void*>{&k[1], &k[3], &k[5], &k[6], &k[7], &k[4], &k[0], &k[2]}));

    // Every node set aside: the side chain becomes the whole list.
    for (_qk_list_node* n : nodes)
        list_set_aside(list.get(), n);
    EXPECT_EQ(list->first, nullptr);
    EXPECT_EQ(list->last, nullptr);
    list_restore_aside(list.get());
    std::vector<void*> reversed;
    for (int i = 7; i >= 0; --i)
        reversed.push_back(&k[i]);
    EXPECT_EQ(ListElements(list.get()), reversed);
}

TEST(List, MemoryExhaustion) {
    ExpectNullAtEveryAllocationFailure([] { return QKListInit(); }, QKListDestroy);

    // A node that cannot be had leaves the list as it was.
    int k[] = {2, 1};
    ListPtr list(QKListInit());
    QKListInsertElement(list.get(), &k[0], nullptr);
    qk_test_fail_allocation(1);
    EXPECT_EQ(QKListInsertElement(list.get(), &k[1], Ascending), nullptr);
    qk_test_fail_allocation(0);
    EXPECT_EQ(ListElements(list.get()), std::vector<void*>{&k[0]});
}

}  // namespace
