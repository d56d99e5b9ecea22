// The stack: last in, first out, in a fixed block of slots.

#include "containers/containers_internal.h"

_qk_stack* QKStackInit(int capacity) {
    return container_with_slots<_qk_stack>(capacity);
}

void QKStackDestroy(_qk_stack* stack) {
    // Record and slots share one allocation, so this frees both; the elements are left alone.
    qk_free(stack);
}

void QKStackElementPush(void* element, _qk_stack* stack) {
    // A push onto a full stack is dropped without telling the caller.
    if (!stack || stack->count >= stack->capacity) return;
    stack->items[stack->count++] = element;
}

void* QKStackElementPop(_qk_stack* stack) {
    if (!stack || stack->count <= 0) return nullptr;
    // count is also the next free slot: at 3, this takes slot 2 and leaves count at 2.
    void* element = stack->items[--stack->count];
    stack->items[stack->count] = nullptr;
    return element;
}

int QKStackElementNumber(_qk_stack* stack) {
    return stack ? stack->count : 0;
}

void* QKStackElementGet(int index, _qk_stack* stack) {
    // Index 0 is the oldest element, the last to be popped.
    if (!stack || index < 0 || index >= stack->count) return nullptr;
    return stack->items[index];
}

void* QKStackElementGetTop(_qk_stack* stack) {
    if (!stack || stack->count <= 0) return nullptr;
    return stack->items[stack->count - 1];
}
