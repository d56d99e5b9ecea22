// The set: distinct caller pointers in a fixed block of slots, holes refilled from the
// lowest.

#include "containers/containers_internal.h"

namespace {

// The first slot holding `element` from `from` on, or capacity when there is none.
int find_slot(const _qk_set* set, void* element, int from = 0) {
    int i = from;
    while (i < set->capacity && set->items[i] != element)
        ++i;
    return i;
}

}  // namespace

_qk_set* QKSetInit(int capacity) {
    return container_with_slots<_qk_set>(capacity);
}

void QKSetDestroy(_qk_set* set) {
    qk_free(set);
}

int QKSetElementNumber(_qk_set* set) {
    return set ? set->count : 0;
}

unsigned char QKSetAddElement(_qk_set* set, void* element) {
    if (!set || set->count >= set->capacity) return 0;
    // Null marks an empty slot: storing it would count an element that is not there.
    if (!element) return 1;
    if (!set->allow_duplicates && find_slot(set, element) < set->capacity) return 1;
    const int empty = find_slot(set, nullptr);
    if (empty == set->capacity) return 0;  // only when a caller wrote count wrongly
    set->items[empty] = element;
    ++set->count;
    return 1;
}

unsigned char QKSetRemoveElement(_qk_set* set, void* element) {
    if (!set || set->count == 0) return 0;
    // Every empty slot holds null: "removing" it would lower the count for nothing.
    if (!element) return 1;
    for (int i = find_slot(set, element); i < set->capacity; i = find_slot(set, element, i + 1)) {
        set->items[i] = nullptr;
        --set->count;
        if (!set->allow_duplicates) break;
    }
    return 1;
}

void* QKSetGetElement(_qk_set* set, int index) {
    if (!set || index < 0 || index >= set->count) return nullptr;
    return set->items[index];
}
