// The bag record: creation, release, the direction and the two lists.

#include "frame/frame_internal.h"
#include "qktoolbox.h"

namespace {

constexpr int kDirectionBits = QK_BAG_HORIZONTAL | QK_BAG_VERTICAL;

}  // namespace

_qk_bag* QKBagCreate() {
    _qk_bag* bag = qk_alloc<_qk_bag>();
    // A new bag is set to fill both lists; QKBagSetDirection() narrows that.
    if (bag) bag->direction = kDirectionBits;
    return bag;
}

unsigned char QKBagFree(_qk_bag* bag) {
    if (!bag) return 1;
    // The bag owns its two lists, so pointers obtained from the getters end with it. Its image is
    // left alone.
    QKListDestroy(bag->h_list);
    QKListDestroy(bag->v_list);
    qk_free(bag);
    return 1;
}

void QKBagSetDirection(_qk_bag* bag, int direction) {
    // Other bits are dropped; with neither left, QKBagGet() fills no list.
    if (bag) bag->direction = direction & kDirectionBits;
}

_qk_list* QKBagGetHList(_qk_bag* bag) {
    return bag ? bag->h_list : nullptr;
}

_qk_list* QKBagGetVList(_qk_bag* bag) {
    return bag ? bag->v_list : nullptr;
}
