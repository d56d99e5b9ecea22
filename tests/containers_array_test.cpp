// The pointer array against a plain model, its edge rules, release order and
// behaviour under memory exhaustion.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "handles.h"
#include "helpers/alloc_failure.h"
#include "helpers/fake_elements.h"

namespace {

// Runs the pointer array through its C interface and checks what can be read back after each
// change. A small model repeats the array's rules on a vector; random writes, appends and resizes
// go to both, and a shared check then compares them slot by slot. Fixed cases cover the edges,
// null handles, release order and failed allocations. Elements are fake pointers compared by
// address only, so the same number has to give the same pointer each time. The release tests share
// one global log, which each of them clears before use.
void* element(int n) {
    return FakeElement(n);
}

// What the array must look like: the slots and the last written index.
struct ArrayModel {
    std::vector<void*> slots;
    int max_valid_index = -1;

    // An index outside the slots drops the write and leaves the last written index alone. An
    // accepted write moves that index even downwards: after writes to 5 and then 2 it is 2, so the
    // next append goes to slot 3.
    void set(void* e, int index) {
        if (index < 0 || index >= static_cast<int>(slots.size())) return;
        slots[index] = e;
        max_valid_index = index;
    }
    // Append is a write just past the last written slot, so it may overwrite an older element
    // there, and on a full array it is dropped by the range check in set.
    void append(void* e) { set(e, max_valid_index + 1); }
    // With keep, the common slots are copied and the last written index stays, even when it now
    // lies past the new size. Without keep, all slots become null and the index returns to -1, so
    // the next append starts at slot 0.
    void resize(int size, bool keep) {
        std::vector<void*> grown(size, nullptr);
        if (keep) {
            for (int i = 0; i < size && i < static_cast<int>(slots.size()); ++i)
                grown[i] = slots[i];
        } else {
            max_valid_index = -1;
        }
        slots = grown;
    }
};

// Reads two slots beyond either end as well, where the array has to answer null. A size mismatch
// ends only this helper, not the calling test, which goes on with its next step.
void ExpectMatches(_qk_array* array, const ArrayModel& model) {
    const int size = static_cast<int>(model.slots.size());
    ASSERT_EQ(QKArrayGetSize(array), size);
    EXPECT_EQ(QKArrayGetMaxValidIndex(array), model.max_valid_index);
    EXPECT_EQ(QKArrayGetElementNumber(array), model.max_valid_index + 1);
    for (int i = -2; i < size + 2; ++i) {
        void* expected = i >= 0 && i < size ? model.slots[i] : nullptr;
        EXPECT_EQ(QKArrayGetElement(array, i), expected) << "slot " << i;
    }
}

TEST(Array, RandomOperationsFollowTheModel) {
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        const int size = static_cast<int>(random() % 12);
        ArrayPtr array(QKArrayInit(size));
        ASSERT_TRUE(array);
        ArrayModel model;
        model.slots.assign(size, nullptr);
        for (int step = 0; step < 40; ++step) {
            const int choice = static_cast<int>(random() % 10);
            void* e = element(static_cast<int>(random() % 50));
            if (choice < 4) {
                // Indices run from -2 to 13 while capacities stay within 0 to 11, so writes miss
                // on both sides as well as hit.
                const int index = static_cast<int>(random() % 16) - 2;
                QKArraySetElement(array.get(), e, index);
                model.set(e, index);
            } else if (choice < 8) {
                QKArrayAppendElement(array.get(), e);
                model.append(e);
            } else {
                const int new_size = static_cast<int>(random() % 12);
                const bool keep = random() % 2;
                QKArraySetSize(array.get(), new_size, keep);
                model.resize(new_size, keep);
            }
            ExpectMatches(array.get(), model);
        }
    }
}

TEST(Array, EdgeRules) {
    ArrayPtr empty(QKArrayInit(0));
    ASSERT_TRUE(empty);
    // With capacity 0 the append aims at slot 0, which does not exist, so the count stays 0.
    QKArrayAppendElement(empty.get(), element(1));
    EXPECT_EQ(QKArrayGetElementNumber(empty.get()), 0);
    EXPECT_EQ(QKArrayGetElement(empty.get(), 0), nullptr);

    // The element number follows the last write, not the highest slot.
    ArrayPtr ten(QKArrayInit(10));
    QKArraySetElement(ten.get(), element(1), 5);
    QKArraySetElement(ten.get(), element(2), 2);
    EXPECT_EQ(QKArrayGetElementNumber(ten.get()), 3);
    EXPECT_EQ(QKArrayGetElement(ten.get(), 5), element(1));
    EXPECT_EQ(QKArrayGetElement(ten.get(), 4), nullptr);

    ArrayPtr three(QKArrayInit(3));
    // The fourth append aims at index 3 of a three-slot array and is dropped; slot 2 keeps its
    // element.
    for (int i = 0; i < 4; ++i)
        QKArrayAppendElement(three.get(), element(i));
    EXPECT_EQ(QKArrayGetElementNumber(three.get()), 3);
    EXPECT_EQ(QKArrayGetElement(three.get(), 2), element(2));

    // Shrinking with keep leaves the element number past the capacity.
    QKArraySetSize(ten.get(), 4, 1);
    EXPECT_EQ(QKArrayGetSize(ten.get()), 4);
    EXPECT_EQ(QKArrayGetElementNumber(ten.get()), 3);
    // Makes 3 the last written index. After the cut to two slots the element number is still 4, so
    // the following append aims at index 4 and is dropped, although the array holds only slots 0
    // and 1.
    QKArraySetElement(ten.get(), element(3), 3);
    QKArraySetSize(ten.get(), 2, 1);
    EXPECT_EQ(QKArrayGetElementNumber(ten.get()), 4);
    QKArrayAppendElement(ten.get(), element(4));
    EXPECT_EQ(QKArrayGetElementNumber(ten.get()), 4);
    EXPECT_EQ(QKArrayGetElement(ten.get(), 2), nullptr);

    // A negative capacity is a block that cannot be had.
    ArrayPtr negative(QKArrayInit(-5));
    ASSERT_TRUE(negative);
    EXPECT_EQ(QKArrayGetSize(negative.get()), 0);
    // Unlike creation, which yields an array of capacity 0, a resize to a negative size leaves the
    // old slots and contents in place.
    QKArraySetSize(three.get(), -1, 1);
    EXPECT_EQ(QKArrayGetSize(three.get()), 3);
    EXPECT_EQ(QKArrayGetElement(three.get(), 0), element(0));
}

TEST(Array, NullArrayIsIgnored) {
    QKArrayDestroy(nullptr);
    QKArraySetElementFreeFunction(nullptr, nullptr);
    QKArraySetInfoFreeFunction(nullptr, nullptr);
    QKArraySetSize(nullptr, 3, 1);
    QKArraySetInfo(nullptr, element(1));
    QKArraySetElement(nullptr, element(1), 0);
    QKArrayAppendElement(nullptr, element(1));
    EXPECT_EQ(QKArrayGetElementNumber(nullptr), 0);
    EXPECT_EQ(QKArrayGetSize(nullptr), 0);
    EXPECT_EQ(QKArrayGetInfo(nullptr), nullptr);
    EXPECT_EQ(QKArrayGetMaxValidIndex(nullptr), -1);
    EXPECT_EQ(QKArrayGetElement(nullptr, 0), nullptr);
}

// Collects elements and info in one list, so that a single comparison shows the order across both
// kinds.
std::vector<void*> released;
unsigned char record_element(void* e) {
    released.push_back(e);
    return 1;
}
unsigned char record_info(void* info) {
    released.push_back(info);
    return 0;
}

TEST(Array, DestroyReleasesNonNullSlotsInOrderThenInfo) {
    released.clear();
    _qk_array* array = QKArrayInit(6);
    QKArraySetElement(array, element(3), 4);
    QKArraySetElement(array, element(1), 0);
    QKArraySetElement(array, element(2), 2);  // last write below the highest slot
    QKArraySetInfo(array, element(9));
    EXPECT_EQ(QKArrayGetInfo(array), element(9));
    QKArraySetElementFreeFunction(array, record_element);
    QKArraySetInfoFreeFunction(array, record_info);
    QKArrayDestroy(array);
    // Slot order 0, 2, 4 and not write order. Slot 4 is released although the last written index
    // is 2, so the release must cover the whole capacity and not stop at the element number.
    EXPECT_EQ(released, (std::vector<void*>{element(1), element(2), element(3), element(9)}));

    // Without release functions nothing is called; a null info is never released.
    released.clear();
    array = QKArrayInit(2);
    QKArrayAppendElement(array, element(1));
    QKArraySetInfoFreeFunction(array, record_info);
    QKArrayDestroy(array);
    EXPECT_TRUE(released.empty());
}

TEST(Array, ResizeDropsWithoutReleasing) {
    released.clear();
    ArrayPtr array(QKArrayInit(3));
    QKArraySetElementFreeFunction(array.get(), record_element);
    for (int i = 0; i < 3; ++i)
        QKArrayAppendElement(array.get(), element(i));
    // Dropping the contents does not pass them to the release function; whoever resizes without
    // keep still has to free the elements.
    QKArraySetSize(array.get(), 5, 0);
    EXPECT_TRUE(released.empty());
    EXPECT_EQ(QKArrayGetMaxValidIndex(array.get()), -1);
    EXPECT_EQ(QKArrayGetElement(array.get(), 0), nullptr);
}

TEST(Array, MemoryExhaustion) {
    // Without its slots the record still comes back, with capacity 0.
    ExpectFailureAtEveryAllocation([] {
        _qk_array* array = QKArrayInit(10);
        // No record at all: false reports this attempt as incomplete, and there is nothing to
        // destroy.
        if (!array) return false;
        const bool whole = QKArrayGetSize(array) == 10;
        if (!whole) {
            EXPECT_EQ(QKArrayGetSize(array), 0);
            EXPECT_EQ(QKArrayGetMaxValidIndex(array), -1);
        }
        QKArrayDestroy(array);
        return whole;
    });

    // A resize that cannot get its block changes nothing.
    ArrayPtr array(QKArrayInit(2));
    QKArrayAppendElement(array.get(), element(1));
    // Both modes matter: a failed resize without keep must not reset the last written index to -1
    // either.
    for (unsigned char keep : {0, 1}) {
        qk_test_fail_allocation(1);
        QKArraySetSize(array.get(), 8, keep);
        qk_test_fail_allocation(0);
        EXPECT_EQ(QKArrayGetSize(array.get()), 2);
        EXPECT_EQ(QKArrayGetElement(array.get(), 0), element(1));
        EXPECT_EQ(QKArrayGetMaxValidIndex(array.get()), 0);
    }
}

}  // namespace
