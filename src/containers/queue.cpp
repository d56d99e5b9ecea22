// The queue: first in, first out, in a ring of fixed slots.

#include "containers/containers_internal.h"

namespace {

// The slot `steps` places after `slot` in the ring (steps < capacity), without
// overflow for any capacity.
int ring_slot(const _qk_queue* queue, int slot, int steps) {
    return steps < queue->capacity - slot ? slot + steps : steps - (queue->capacity - slot);
}

}  // namespace

_qk_queue* QKQueueInit(int capacity) {
    return container_with_slots<_qk_queue>(capacity);
}

void QKQueueDestroy(_qk_queue* queue) {
    qk_free(queue);
}

void QKQueueElementPush(void* element, _qk_queue* queue) {
    if (!queue || queue->count >= queue->capacity) return;
    queue->items[queue->tail] = element;
    ++queue->count;
    queue->tail = ring_slot(queue, queue->tail, 1);
}

void* QKQueueElementPop(_qk_queue* queue) {
    if (!queue || queue->count <= 0) return nullptr;
    void* element = queue->items[queue->head];
    queue->items[queue->head] = nullptr;
    --queue->count;
    queue->head = ring_slot(queue, queue->head, 1);
    return element;
}

int QKQueueElementNumber(_qk_queue* queue) {
    return queue ? queue->count : 0;
}

void* QKQueueElementGet(int index, _qk_queue* queue) {
    if (!queue || index < 0 || index >= queue->count) return nullptr;
    return queue->items[ring_slot(queue, queue->head, index)];
}
