#ifndef QK_CONTAINERS_INTERNAL_H
#define QK_CONTAINERS_INTERNAL_H

// Operations on the containers shared by their source files and by the bag.

#include <cstddef>
#include <limits>

#include "frame/frame_internal.h"
#include "qktoolbox.h"

// A zero-filled block holding a record of type T followed by `capacity` pointer slots,
// with its `capacity` and `items` set: the one allocation of a set, stack or queue.
// Null for a negative capacity, one whose block size would not fit in the allocator's
// size type, or when memory runs out.
template <typename T>
T* container_with_slots(int capacity) {
    // The slots start right after the record; its pointer member keeps them aligned.
    static_assert(sizeof(T) % alignof(void*) == 0, "slots must be aligned");
    if (capacity < 0) return nullptr;
    const std::size_t slots = static_cast<std::size_t>(capacity);
    constexpr unsigned long kMaxSize = std::numeric_limits<unsigned long>::max();
    if (slots > (kMaxSize - sizeof(T)) / sizeof(void*)) return nullptr;
    void* block =
        QKMemAlloc(qk_pool_id, static_cast<unsigned long>(sizeof(T) + slots * sizeof(void*)));
    if (!block) return nullptr;
    T* record = static_cast<T*>(block);
    record->capacity = capacity;
    record->items = reinterpret_cast<void**>(static_cast<unsigned char*>(block) + sizeof(T));
    return record;
}

// Moves `node` out of the main chain of `list` (fixing first and last) to the front of
// the side chain, so that walks of the main chain no longer visit it. element_number
// still counts it. `node` must be in the main chain.
void list_set_aside(_qk_list* list, _qk_list_node* node);

// Appends the side chain after the last node of the main chain (nodes set aside in
// the order P, Q, R come back as R, Q, P), moves `last` to its end and empties the
// side chain, so that a later list_set_aside starts a fresh one. element_number is not
// changed. Nothing happens when the side chain is empty.
void list_restore_aside(_qk_list* list);

// Sorts `list` by descending score, stably: the order QKListSort gives with a compare
// function that is positive when score(a) < score(b) (and makes the same comparisons
// in the same order), but with every element scored once instead of at every
// comparison. A null list is ignored; it never fails.
void list_sort_by_descending_score(_qk_list* list, double (*score)(void*));

#endif
