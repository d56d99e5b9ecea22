// The set against a plain model of its slots (holes, duplicates allowed or not, full
// sets, null elements), its worked cases and memory exhaustion.

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "handles.h"
#include "helpers/alloc_failure.h"
#include "helpers/fake_elements.h"

namespace {

// What the set must hold: its slots, of which the non-null ones are counted.
struct SetModel {
    std::vector<void*> slots;
    bool duplicates = false;

    int count() const {
        int n = 0;
        for (void* s : slots)
            n += s != nullptr;
        return n;
    }
    unsigned char add(void* e) {
        if (count() >= static_cast<int>(slots.size())) return 0;
        if (!e) return 1;
        for (void* s : slots)
            if (!duplicates && s == e) return 1;
        for (void*& s : slots)
            if (!s) {
                s = e;
                break;
            }
        return 1;
    }
    unsigned char remove(void* e) {
        if (count() == 0) return 0;
        if (!e) return 1;
        for (void*& s : slots)
            if (s == e) {
                s = nullptr;
                if (!duplicates) break;
            }
        return 1;
    }
};

void ExpectMatches(_qk_set* set, const SetModel& model) {
    ASSERT_EQ(set->capacity, static_cast<int>(model.slots.size()));
    ASSERT_EQ(QKSetElementNumber(set), model.count());
    for (int i = 0; i < set->capacity; ++i)
        EXPECT_EQ(set->items[i], model.slots[i]) << "slot " << i;
    for (int i = -1; i <= set->capacity; ++i) {
        void* expected = i >= 0 && i < model.count() ? model.slots[i] : nullptr;
        EXPECT_EQ(QKSetGetElement(set, i), expected) << "index " << i;
    }
}

TEST(Set, RandomOperationsFollowTheModel) {
    std::mt19937 rng(17);
    for (int round = 0; round < 300; ++round) {
        const int capacity = static_cast<int>(rng() % 8);
        SetPtr set(QKSetInit(capacity));
        ASSERT_TRUE(set);
        SetModel model;
        model.slots.assign(capacity, nullptr);
        // Callers may allow duplicates by writing the record.
        model.duplicates = round % 3 == 0;
        set->allow_duplicates = model.duplicates ? 2 : 0;
        for (int step = 0; step < 40; ++step) {
            // A small pool, with null among it, gives repeats and absent elements.
            const int pick = static_cast<int>(rng() % 7);
            void* e = pick == 0 ? nullptr : FakeElement(pick);
            if (rng() % 2)
                EXPECT_EQ(QKSetAddElement(set.get(), e), model.add(e));
            else
                EXPECT_EQ(QKSetRemoveElement(set.get(), e), model.remove(e));
            ExpectMatches(set.get(), model);
        }
    }
}

TEST(Set, WorkedCases) {
    void* p = FakeElement(1);
    void* q = FakeElement(2);
    void* r = FakeElement(3);
    void* s = FakeElement(4);

    SetPtr twice(QKSetInit(4));
    EXPECT_EQ(QKSetAddElement(twice.get(), p), 1);
    EXPECT_EQ(QKSetAddElement(twice.get(), p), 1);
    EXPECT_EQ(QKSetElementNumber(twice.get()), 1);
    EXPECT_EQ(QKSetAddElement(twice.get(), nullptr), 1);  // stores nothing
    EXPECT_EQ(QKSetElementNumber(twice.get()), 1);
    EXPECT_EQ(QKSetRemoveElement(twice.get(), q), 1);  // absent: nothing changes
    EXPECT_EQ(QKSetElementNumber(twice.get()), 1);

    SetPtr full(QKSetInit(2));
    QKSetAddElement(full.get(), p);
    QKSetAddElement(full.get(), q);
    EXPECT_EQ(QKSetAddElement(full.get(), r), 0);
    EXPECT_EQ(QKSetAddElement(full.get(), p), 0);  // full, even for a stored element
    EXPECT_EQ(full->items[0], p);
    EXPECT_EQ(full->items[1], q);

    // A hole left by a removal is the next addition's slot; until then, the elements
    // past the count are out of reach by index.
    SetPtr holes(QKSetInit(3));
    for (void* e : {p, q, r})
        QKSetAddElement(holes.get(), e);
    EXPECT_EQ(QKSetRemoveElement(holes.get(), p), 1);
    EXPECT_EQ(QKSetGetElement(holes.get(), 0), nullptr);
    EXPECT_EQ(QKSetGetElement(holes.get(), 1), q);
    EXPECT_EQ(QKSetGetElement(holes.get(), 2), nullptr);
    EXPECT_EQ(QKSetAddElement(holes.get(), s), 1);
    EXPECT_EQ(QKSetGetElement(holes.get(), 0), s);
    EXPECT_EQ(QKSetGetElement(holes.get(), 2), r);

    // With duplicates allowed, a null element still leaves the count alone, and a
    // removal clears every copy.
    SetPtr copies(QKSetInit(4));
    copies->allow_duplicates = 1;
    QKSetAddElement(copies.get(), p);
    QKSetAddElement(copies.get(), p);
    EXPECT_EQ(QKSetAddElement(copies.get(), nullptr), 1);
    EXPECT_EQ(QKSetElementNumber(copies.get()), 2);
    EXPECT_EQ(QKSetRemoveElement(copies.get(), nullptr), 1);
    EXPECT_EQ(QKSetElementNumber(copies.get()), 2);
    EXPECT_EQ(QKSetRemoveElement(copies.get(), p), 1);
    EXPECT_EQ(QKSetElementNumber(copies.get()), 0);
    EXPECT_EQ(QKSetRemoveElement(copies.get(), p), 0);  // empty
}

TEST(Set, NullAndOutOfRange) {
    QKSetDestroy(nullptr);
    EXPECT_EQ(QKSetElementNumber(nullptr), 0);
    EXPECT_EQ(QKSetAddElement(nullptr, FakeElement(1)), 0);
    EXPECT_EQ(QKSetRemoveElement(nullptr, FakeElement(1)), 0);
    EXPECT_EQ(QKSetGetElement(nullptr, 0), nullptr);
    EXPECT_EQ(QKSetInit(-1), nullptr);
    EXPECT_EQ(QKSetInit(INT_MIN), nullptr);
    SetPtr empty(QKSetInit(0));
    ASSERT_TRUE(empty);
    EXPECT_EQ(QKSetAddElement(empty.get(), FakeElement(1)), 0);
    EXPECT_EQ(QKSetElementNumber(empty.get()), 0);
}

TEST(Set, OneBlockAndMemoryExhaustion) {
    const long live = qk_test_live_blocks();
    SetPtr set(QKSetInit(5));
    EXPECT_EQ(qk_test_live_blocks(), live + 1);
    EXPECT_EQ(reinterpret_cast<char*>(set->items), reinterpret_cast<char*>(set.get() + 1));
    EXPECT_EQ(set->allow_duplicates, 0);
    ExpectNullAtEveryAllocationFailure([] { return QKSetInit(5); }, QKSetDestroy);
}

}  // namespace
