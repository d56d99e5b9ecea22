#ifndef QK_FRAME_INTERNAL_H
#define QK_FRAME_INTERNAL_H

// Operations of the library frame shared by every subsystem.

#include <cstddef>
#include <cstring>

#include "qktoolbox.h"

// The library's only global: the pool id passed to every allocation and release.
// 0 while stopped, 1 after QKToolBoxInit.
extern unsigned char qk_pool_id;

// A block of `size` bytes from the library's allocator (the heap of QKMemAlloc, the
// same test hooks, released by QKMemFree) whose bytes are left as the heap gives them,
// or null. For blocks whose every byte the caller writes before anything reads them or
// they leave the library, so that they are zero-filled where it matters without a
// pass of their own.
void* qk_alloc_unfilled(std::size_t size);

// A zero-filled array of `count` records of T from the library's allocator, or null.
// The fill is made here, where the size of one record is known, so that it costs a
// few stores rather than a call.
template <typename T>
T* qk_alloc(std::size_t count = 1) {
    const std::size_t bytes = sizeof(T) * count;
    void* block = qk_alloc_unfilled(bytes);
    if (block) std::memset(block, 0, bytes);
    return static_cast<T*>(block);
}

// Releases a block from the library's allocator; null is allowed.
inline void qk_free(void* block) {
    QKMemFree(qk_pool_id, block);
}

// A temporary zero-filled array released when it goes out of scope, for the
// scratch storage of one operation. Test `ok()` (or the pointer) after creating it.
template <typename T>
class QkScratch {
  public:
    explicit QkScratch(std::size_t count)
        : data_(count ? qk_alloc<T>(count) : nullptr), count_(count) {}
    ~QkScratch() { qk_free(data_); }
    QkScratch(const QkScratch&) = delete;
    QkScratch& operator=(const QkScratch&) = delete;

    bool ok() const { return data_ != nullptr || count_ == 0; }
    T* get() const { return data_; }
    T& operator[](std::size_t i) const { return data_[i]; }
    std::size_t size() const { return count_; }
    // Hands the block over to the caller, who must release it with qk_free.
    T* release() {
        T* block = data_;
        data_ = nullptr;
        count_ = 0;
        return block;
    }

  private:
    T* data_;
    std::size_t count_;
};

// The same for arrays that are usually small: up to N elements live on the stack, so
// the many small scratch arrays of per-component work cost no allocation; larger ones
// come from the allocator.
template <typename T, std::size_t N>
class QkSmallScratch {
  public:
    explicit QkSmallScratch(std::size_t count)
        : data_(count <= N ? local_ : qk_alloc<T>(count)), count_(count) {
        if (data_ == local_) std::memset(local_, 0, count * sizeof(T));
    }
    ~QkSmallScratch() {
        if (data_ != local_) qk_free(data_);
    }
    QkSmallScratch(const QkSmallScratch&) = delete;
    QkSmallScratch& operator=(const QkSmallScratch&) = delete;

    bool ok() const { return data_ != nullptr; }
    T* get() const { return data_; }
    T& operator[](std::size_t i) const { return data_[i]; }
    std::size_t size() const { return count_; }

  private:
    T local_[N];
    T* data_;
    std::size_t count_;
};

#ifdef QK_TESTING_HOOKS
// Test build only: makes the n-th allocator call from now on (QKMemAlloc or
// QKMemRealloc, either family, n >= 1) fail; 0 turns failures off. Only that one
// call fails.
void qk_test_fail_allocation(long n);
// Test build only: allocator calls made since the counter was last reset.
long qk_test_allocation_calls();
void qk_test_reset_allocation_calls();
// Test build only: blocks obtained and not yet released, across the process.
long qk_test_live_blocks();
#endif

#endif
