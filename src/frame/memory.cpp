// The allocator: one heap, the standard library's; pool ids are accepted and ignored.

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "frame/frame_internal.h"

namespace {

#ifdef QK_TESTING_HOOKS
// Atomic, so that tests may allocate from several threads at once.
std::atomic<long> g_fail_at{0};  // countdown to the call that fails; 0 = never
std::atomic<long> g_calls{0};
std::atomic<long> g_live{0};

// True when this allocator call is the one the test asked to fail.
bool injected_failure() {
    g_calls.fetch_add(1, std::memory_order_relaxed);
    long left = g_fail_at.load(std::memory_order_relaxed);
    while (left > 0)
        if (g_fail_at.compare_exchange_weak(left, left - 1, std::memory_order_relaxed))
            return left == 1;
    return false;
}
void count_block(long delta) {
    g_live.fetch_add(delta, std::memory_order_relaxed);
}
#else
bool injected_failure() {
    return false;
}
void count_block(long) {}
#endif

// A block whose bytes are as the heap gives them. A zero-byte request still gets a
// live block (malloc may give null for it), so empty arrays such as a line without
// runs are never mistaken for a failure.
void* allocate_unfilled(std::size_t size) {
    if (injected_failure()) return nullptr;
    void* block = std::malloc(size ? size : 1);
    if (block) count_block(1);
    return block;
}

// malloc and then the fill, not calloc: glibc's calloc never takes the per-thread
// cache of recently released blocks, which serves most of the library's small blocks,
// and costs a third more a block.
void* allocate(unsigned long size) {
    void* block = allocate_unfilled(size);
    if (!block) return nullptr;
    // The compiler would fuse the two back into calloc; the empty barrier between them
    // keeps them apart.
    asm volatile("" : : "r"(block) : "memory");
    std::memset(block, 0, size);
    return block;
}

void release(void* block) {
    if (!block) return;
    count_block(-1);
    std::free(block);
}

void* reallocate(void* block, unsigned long size) {
    if (injected_failure()) return nullptr;
    // realloc(p, 0) may free p and return null, which would read as a failure that
    // left `block` valid; keep a one-byte block instead.
    void* grown = std::realloc(block, size ? size : 1);
    if (grown && !block) count_block(1);
    return grown;
}

}  // namespace

void* qk_alloc_unfilled(std::size_t size) {
    return allocate_unfilled(size);
}

#ifdef QK_TESTING_HOOKS
void qk_test_fail_allocation(long n) {
    g_fail_at = n > 0 ? n : 0;
}
long qk_test_allocation_calls() {
    return g_calls;
}
void qk_test_reset_allocation_calls() {
    g_calls = 0;
}
long qk_test_live_blocks() {
    return g_live;
}
#endif

unsigned char QKMemCreate() {
    return 1;
}

unsigned char QKMemDestroy(unsigned char) {
    return 1;
}

void* QKMemAlloc(unsigned char, unsigned long size) {
    return allocate(size);
}

void QKMemFree(unsigned char, void* block) {
    release(block);
}

void* QKMemRealloc(unsigned char, void* block, unsigned long size) {
    return reallocate(block, size);
}

void* QKMemAlloc(unsigned long size) {
    return allocate(size);
}

void QKMemFree(void* block) {
    release(block);
}

void* QKMemRealloc(void* block, unsigned long size) {
    return reallocate(block, size);
}
