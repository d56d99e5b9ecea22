// The pointer array: a fixed-capacity block of caller pointers with an info pointer and
// caller-installed release functions. It grows only when the caller resizes it.

#include <cstring>

#include "frame/frame_internal.h"
#include "qktoolbox.h"

namespace {

// A zeroed block of `size` slots, or null when it cannot be had. A negative size is a
// block that cannot be had.
void** alloc_slots(int size) {
    if (size < 0) return nullptr;
    return qk_alloc<void*>(static_cast<std::size_t>(size));
}

bool holds_index(const _qk_array* array, int index) {
    return array && index >= 0 && index < array->size;
}

}  // namespace

_qk_array* QKArrayInit(int size) {
    _qk_array* array = qk_alloc<_qk_array>();
    if (!array) return nullptr;
    array->max_valid_index = -1;
    if (size != 0) {
        array->items = alloc_slots(size);
        // Without its slots the array is still usable, with capacity 0.
        if (array->items) array->size = size;
    }
    return array;
}

void QKArrayDestroy(_qk_array* array) {
    if (!array) return;
    if (array->element_free_function) {
        for (int i = 0; i < array->size; ++i)
            if (array->items[i]) array->element_free_function(array->items[i]);
    }
    if (array->info_free_function && array->info) array->info_free_function(array->info);
    qk_free(array->items);
    qk_free(array);
}

void QKArraySetElementFreeFunction(_qk_array* array, unsigned char (*free_function)(void*)) {
    if (array) array->element_free_function = free_function;
}

void QKArraySetInfoFreeFunction(_qk_array* array, unsigned char (*free_function)(void*)) {
    if (array) array->info_free_function = free_function;
}

int QKArrayGetElementNumber(_qk_array* array) {
    return array ? array->max_valid_index + 1 : 0;
}

int QKArrayGetSize(_qk_array* array) {
    return array ? array->size : 0;
}

void QKArraySetSize(_qk_array* array, int size, unsigned char keep) {
    if (!array) return;
    void** items = alloc_slots(size);
    if (!items) return;
    if (keep) {
        const int kept = array->size < size ? array->size : size;
        if (kept > 0)
            std::memcpy(items, array->items, sizeof(void*) * static_cast<std::size_t>(kept));
    } else {
        array->max_valid_index = -1;
    }
    qk_free(array->items);
    array->items = items;
    array->size = size;
}

void* QKArrayGetInfo(_qk_array* array) {
    return array ? array->info : nullptr;
}

void QKArraySetInfo(_qk_array* array, void* info) {
    if (array) array->info = info;
}

int QKArrayGetMaxValidIndex(_qk_array* array) {
    return array ? array->max_valid_index : -1;
}

void* QKArrayGetElement(_qk_array* array, int index) {
    return holds_index(array, index) ? array->items[index] : nullptr;
}

void QKArraySetElement(_qk_array* array, void* element, int index) {
    if (!holds_index(array, index)) return;
    array->items[index] = element;
    array->max_valid_index = index;
}

void QKArrayAppendElement(_qk_array* array, void* element) {
    if (!array) return;
    const int index = array->max_valid_index + 1;
    if (!holds_index(array, index)) return;
    array->items[index] = element;
    array->max_valid_index = index;
}
