// The stack and the queue against standard-library models (full containers, the
// queue's ring wrapping round), their worked cases and memory exhaustion.

#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <random>
#include <vector>

#include "handles.h"
#include "helpers/alloc_failure.h"
#include "helpers/fake_elements.h"

namespace {

// The model's back is the top of the stack, so QKStackElementGet counts from the bottom: after
// pushing A then B, index 0 is A and the top is B. A failed ASSERT returns from this helper only;
// the calling test goes on.
void ExpectStackMatches(_qk_stack* stack, const std::vector<void*>& model) {
    const int n = static_cast<int>(model.size());
    ASSERT_EQ(QKStackElementNumber(stack), n);
    // Probes one index below and one above the valid range, which must both give null. The
    // condition is tested first, so the model is not read out of bounds.
    for (int i = -1; i <= n; ++i)
        EXPECT_EQ(QKStackElementGet(i, stack), i >= 0 && i < n ? model[i] : nullptr);
    EXPECT_EQ(QKStackElementGetTop(stack), n ? model.back() : nullptr);
    // Reads the slots directly, past what the accessors expose. It relies on the model holding no
    // more than capacity elements, and on unused slots being null from initialisation on.
    for (int i = n; i < stack->capacity; ++i)
        EXPECT_EQ(stack->items[i], nullptr) << "a popped slot is cleared";
}

TEST(Stack, RandomOperationsFollowTheModel) {
    std::mt19937 rng(19);
    for (int round = 0; round < 200; ++round) {
        // Capacities 0 to 5 against 40 steps make the full and the empty stack come up often.
        // Capacity 0 must still give a stack, one on which each push is dropped.
        const int capacity = static_cast<int>(rng() % 6);
        StackPtr stack(QKStackInit(capacity));
        ASSERT_TRUE(stack);
        std::vector<void*> model;
        for (int step = 0; step < 40; ++step) {
            if (rng() % 2) {
                // Values repeat among 100 possible elements, so the same pointer may sit in
                // several slots and only its position tells the copies apart.
                void* e = FakeElement(static_cast<int>(rng() % 100));
                QKStackElementPush(e, stack.get());
                // A push on a full stack is dropped without a result to check, so the model skips
                // it too and the comparison below shows whether the stack changed.
                if (static_cast<int>(model.size()) < capacity) model.push_back(e);
            } else {
                void* expected = model.empty() ? nullptr : model.back();
                if (!model.empty()) model.pop_back();
                EXPECT_EQ(QKStackElementPop(stack.get()), expected);
            }
            ExpectStackMatches(stack.get(), model);
        }
    }
}

TEST(Stack, WorkedCasesAndNulls) {
    StackPtr stack(QKStackInit(2));
    QKStackElementPush(FakeElement(1), stack.get());
    QKStackElementPush(FakeElement(2), stack.get());
    // The third push exceeds capacity 2 and is dropped; it does not replace the top, so the first
    // pop gives element 2 and not 3.
    QKStackElementPush(FakeElement(3), stack.get());
    EXPECT_EQ(QKStackElementNumber(stack.get()), 2);
    EXPECT_EQ(QKStackElementPop(stack.get()), FakeElement(2));
    EXPECT_EQ(QKStackElementPop(stack.get()), FakeElement(1));
    EXPECT_EQ(QKStackElementPop(stack.get()), nullptr);

    // Each call must accept a null stack: the void ones do nothing, the count is 0 and the getters
    // give null.
    QKStackDestroy(nullptr);
    QKStackElementPush(FakeElement(1), nullptr);
    EXPECT_EQ(QKStackElementPop(nullptr), nullptr);
    EXPECT_EQ(QKStackElementNumber(nullptr), 0);
    EXPECT_EQ(QKStackElementGet(0, nullptr), nullptr);
    EXPECT_EQ(QKStackElementGetTop(nullptr), nullptr);
    // A negative capacity gives no stack at all, unlike capacity 0. INT_MIN is the extreme case,
    // as it has no positive counterpart in int.
    EXPECT_EQ(QKStackInit(-3), nullptr);
    EXPECT_EQ(QKStackInit(INT_MIN), nullptr);
}

// The deque does not know where the ring starts, so the caller tracks the head and passes it in.
// The tail follows from it: head 2 with 2 elements and capacity 3 gives (2 + 2) % 3 = 1.
void ExpectQueueMatches(_qk_queue* queue, const std::deque<void*>& model, int head) {
    const int n = static_cast<int>(model.size());
    ASSERT_EQ(QKQueueElementNumber(queue), n);
    ASSERT_EQ(queue->head, head);
    // Capacity 0 is set apart because the modulo would divide by zero. In a full ring the tail
    // equals the head, just as in an empty one, so the count has to be checked separately above.
    ASSERT_EQ(queue->tail, queue->capacity ? (head + n) % queue->capacity : 0);
    for (int i = -1; i <= n; ++i)
        EXPECT_EQ(QKQueueElementGet(i, queue), i >= 0 && i < n ? model[i] : nullptr);
    // The ring holds the elements from head on, wrapping; every other slot is clear.
    for (int k = 0; k < queue->capacity; ++k) {
        const int slot = (head + k) % queue->capacity;
        EXPECT_EQ(queue->items[slot], k < n ? model[k] : nullptr) << "slot " << slot;
    }
}

TEST(Queue, RandomOperationsFollowTheModel) {
    std::mt19937 rng(23);
    for (int round = 0; round < 200; ++round) {
        // Capacity 0 occurs here too; then no push succeeds, the model stays empty and the head
        // stays 0.
        const int capacity = static_cast<int>(rng() % 6);
        QueuePtr queue(QKQueueInit(capacity));
        ASSERT_TRUE(queue);
        std::deque<void*> model;
        int head = 0;
        // Long runs keep the ring going round many times.
        for (int step = 0; step < 80; ++step) {
            if (rng() % 2) {
                void* e = FakeElement(static_cast<int>(rng() % 100));
                QKQueueElementPush(e, queue.get());
                if (static_cast<int>(model.size()) < capacity) model.push_back(e);
            } else {
                void* expected = model.empty() ? nullptr : model.front();
                if (!model.empty()) {
                    model.pop_front();
                    // Only a pop that removes something moves the head. A non-empty model implies
                    // a capacity above 0, so the modulo is valid here.
                    head = (head + 1) % capacity;
                }
                EXPECT_EQ(QKQueueElementPop(queue.get()), expected);
            }
            ExpectQueueMatches(queue.get(), model, head);
        }
    }
}

TEST(Queue, WorkedCasesAndNulls) {
    void* p = FakeElement(1);
    void* q = FakeElement(2);
    void* r = FakeElement(3);
    void* s = FakeElement(4);
    QueuePtr queue(QKQueueInit(3));
    // Filling all three slots brings the tail back to 0, equal to the head. Popping p then frees
    // slot 0, which the next push takes.
    for (void* e : {p, q, r})
        QKQueueElementPush(e, queue.get());
    EXPECT_EQ(QKQueueElementPop(queue.get()), p);
    QKQueueElementPush(s, queue.get());  // wraps into slot 0
    EXPECT_EQ(queue->items[0], s);
    EXPECT_EQ(QKQueueElementGet(0, queue.get()), q);
    EXPECT_EQ(QKQueueElementGet(1, queue.get()), r);
    EXPECT_EQ(QKQueueElementGet(2, queue.get()), s);
    EXPECT_EQ(QKQueueElementPop(queue.get()), q);
    EXPECT_EQ(QKQueueElementPop(queue.get()), r);
    EXPECT_EQ(QKQueueElementPop(queue.get()), s);
    // Four pushes and four pops in a ring of three leave both indices at 4 % 3 = 1. Popping the
    // empty queue must move neither, or later pushes and pops would go out of step.
    const int head = queue->head, tail = queue->tail;
    EXPECT_EQ(QKQueueElementPop(queue.get()), nullptr);
    EXPECT_EQ(queue->head, head);
    EXPECT_EQ(queue->tail, tail);
    EXPECT_EQ(QKQueueElementNumber(queue.get()), 0);

    QKQueueDestroy(nullptr);
    QKQueueElementPush(p, nullptr);
    EXPECT_EQ(QKQueueElementPop(nullptr), nullptr);
    EXPECT_EQ(QKQueueElementNumber(nullptr), 0);
    EXPECT_EQ(QKQueueElementGet(0, nullptr), nullptr);
    EXPECT_EQ(QKQueueInit(-1), nullptr);
}

TEST(StackQueue, OneBlockAndMemoryExhaustion) {
    // Counted before the two objects are made, so that the check is on the difference and not on
    // blocks already alive.
    const long live = qk_test_live_blocks();
    StackPtr stack(QKStackInit(4));
    QueuePtr queue(QKQueueInit(4));
    EXPECT_EQ(qk_test_live_blocks(), live + 2);
    // Two objects add only two blocks because the slots lie directly behind the struct in the same
    // allocation. One release therefore frees both, and items must not be freed on its own.
    EXPECT_EQ(reinterpret_cast<char*>(stack->items), reinterpret_cast<char*>(stack.get() + 1));
    EXPECT_EQ(reinterpret_cast<char*>(queue->items), reinterpret_cast<char*>(queue.get() + 1));
    ExpectNullAtEveryAllocationFailure([] { return QKStackInit(4); }, QKStackDestroy);
    ExpectNullAtEveryAllocationFailure([] { return QKQueueInit(4); }, QKQueueDestroy);
}

}  // namespace
