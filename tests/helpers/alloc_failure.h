#ifndef QK_TESTS_ALLOC_FAILURE_H
#define QK_TESTS_ALLOC_FAILURE_H

// Allocation-failure sweeps: run an operation once to count its allocator calls,
// then once more with each of those calls failing in turn, and check that every
// failed attempt reports failure and leaves no block behind.

#include <gtest/gtest.h>

#include "frame/frame_internal.h"

// `attempt` runs the operation, releases whatever it made, and returns true when
// the operation succeeded. The first run must succeed; every run with an injected
// failure must return false and leave the live-block count unchanged.
template <typename Attempt>
void ExpectFailureAtEveryAllocation(Attempt attempt) {
    const long live = qk_test_live_blocks();
    qk_test_fail_allocation(0);
    qk_test_reset_allocation_calls();
    ASSERT_TRUE(attempt()) << "the operation fails even without injected failures";
    const long calls = qk_test_allocation_calls();
    ASSERT_EQ(qk_test_live_blocks(), live) << "the successful run leaks";
    ASSERT_GT(calls, 0) << "the operation allocates nothing";
    for (long n = 1; n <= calls; ++n) {
        qk_test_fail_allocation(n);
        const bool succeeded = attempt();
        qk_test_fail_allocation(0);
        EXPECT_FALSE(succeeded) << "allocation " << n << " of " << calls << " failed unnoticed";
        EXPECT_EQ(qk_test_live_blocks(), live) << "allocation " << n << " of " << calls << " leaks";
    }
}

// The common case: `make` returns a new object or null, `destroy` releases it.
template <typename Make, typename Destroy>
void ExpectNullAtEveryAllocationFailure(Make make, Destroy destroy) {
    ExpectFailureAtEveryAllocation([&] {
        auto* made = make();
        if (!made) return false;
        destroy(made);
        return true;
    });
}

// For operations that may do without some of their blocks (scratch with a slower
// fallback): each failure must either give null or exactly what the run without
// failures gave, as `describe` puts it, and leave no block behind; at least one
// failure must be noticed. `make` returns a new object or null.
template <typename Make, typename Describe, typename Destroy>
void ExpectNullOrSameAtEveryAllocationFailure(Make make, Describe describe, Destroy destroy) {
    const long live = qk_test_live_blocks();
    qk_test_fail_allocation(0);
    qk_test_reset_allocation_calls();
    auto* made = make();
    const long calls = qk_test_allocation_calls();
    ASSERT_NE(made, nullptr) << "the operation fails even without injected failures";
    const auto expected = describe(made);
    destroy(made);
    ASSERT_EQ(qk_test_live_blocks(), live) << "the successful run leaks";
    int nulls = 0;
    for (long n = 1; n <= calls; ++n) {
        qk_test_fail_allocation(n);
        auto* result = make();
        qk_test_fail_allocation(0);
        if (result) {
            EXPECT_EQ(describe(result), expected) << "allocation " << n << " of " << calls;
            destroy(result);
        } else {
            ++nulls;
        }
        EXPECT_EQ(qk_test_live_blocks(), live) << "allocation " << n << " of " << calls << " leaks";
    }
    EXPECT_GT(nulls, 0) << "no allocation failure was noticed";
}

// What a failed allocation may make of an operation.
enum class OnFailure {
    kFails,     // the operation reports failure (null or 0)
    kDegrades,  // it completes in a documented lesser form, checked by the operation's test
    kHolds,     // it never fails: the result is the same (the test compares it)
};

// The general sweep: before every run, `make` builds a fresh input with no failure
// injected; `run(input, failing)` runs the operation on it, checks what it documents for
// a failed allocation when `failing` is true, and returns whether it fully succeeded;
// `release(input)` frees the input and what the operation made. The first run must
// succeed; each later one has the next allocation of the operation fail, and must fail,
// degrade or hold as `expected` says, without leaking. Returns the allocations swept.
template <typename Make, typename Run, typename Release>
long SweepAllocations(OnFailure expected, Make make, Run run, Release release) {
    long calls = 0;
    [&] {
        const long live = qk_test_live_blocks();
        qk_test_fail_allocation(0);
        auto input = make();
        qk_test_reset_allocation_calls();
        const bool first = run(input, false);
        calls = qk_test_allocation_calls();
        release(input);
        ASSERT_TRUE(first) << "the operation fails even without injected failures";
        ASSERT_EQ(qk_test_live_blocks(), live) << "the successful run leaks";
        ASSERT_GT(calls, 0) << "the operation allocates nothing";
        for (long n = 1; n <= calls; ++n) {
            auto fresh = make();
            qk_test_fail_allocation(n);
            const bool succeeded = run(fresh, true);
            qk_test_fail_allocation(0);
            release(fresh);
            if (expected == OnFailure::kFails) {
                EXPECT_FALSE(succeeded)
                    << "allocation " << n << " of " << calls << " failed unnoticed";
            }
            if (expected == OnFailure::kHolds) {
                EXPECT_TRUE(succeeded)
                    << "allocation " << n << " of " << calls << " changes the result";
            }
            EXPECT_EQ(qk_test_live_blocks(), live)
                << "allocation " << n << " of " << calls << " leaks";
        }
    }();
    return calls;
}

#endif
