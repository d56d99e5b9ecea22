#ifndef QK_SUPPORT_CC_ORDER_REFERENCE_H
#define QK_SUPPORT_CC_ORDER_REFERENCE_H

// The ordered insertion of components written out from the order tables: the keys of
// each order code and the walk that puts a component in front of the first one that
// does not come strictly before it. Tests and fuzz targets check the list editing
// against it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "qktoolbox.h"

namespace cc_order_reference {

enum Key { kLeft, kTop, kRight, kBottom, kHeight, kWidth, kArea, kPixels };

inline std::uint32_t KeyValue(const _qk_cc* cc, Key key) {
    switch (key) {
        case kLeft:
            return cc->rect.left;
        case kTop:
            return cc->rect.top;
        case kRight:
            return cc->rect.right;
        case kBottom:
            return cc->rect.bottom;
        case kHeight:
            return cc->height;
        case kWidth:
            return cc->width;
        case kArea:
            return std::uint32_t{cc->height} * std::uint32_t{cc->width};
        case kPixels:
            return cc->pixel_count;
    }
    return 0;
}

struct SortKey {
    Key key;
    bool ascending;
};

// The keys of a code, primary first; empty for a code that is no order.
inline std::vector<SortKey> KeysOf(int code) {
    if (code >= 10 && code <= 84 && code % 10 <= 4) {
        const int tens = code / 10, unit = code % 10;
        // Directions by tens digit: 1 and 5 D,D; 2 and 6 D,A; 3 and 7 A,D; 4 and 8 A,A.
        static const bool kPrimaryUp[] = {false, false, false, true, true};
        static const bool kSecondaryUp[] = {false, false, true, false, true};
        const int row = tens <= 4 ? tens : tens - 4;
        // Edges by unit digit, for column-first tens (1 to 4) and row-first (5 to 8).
        static const Key kColumnFirst[5][2] = {
            {kLeft, kTop}, {kLeft, kTop}, {kLeft, kBottom}, {kRight, kTop}, {kRight, kBottom}};
        static const Key kRowFirst[5][2] = {
            {kTop, kLeft}, {kTop, kLeft}, {kBottom, kLeft}, {kTop, kRight}, {kBottom, kRight}};
        const Key* keys = tens <= 4 ? kColumnFirst[unit] : kRowFirst[unit];
        return {{keys[0], kPrimaryUp[row]}, {keys[1], kSecondaryUp[row]}};
    }
    switch (code) {
        case 101:
            return {{kLeft, true}};
        case 102:
            return {{kLeft, false}};
        case 103:
            return {{kTop, true}};
        case 104:
            return {{kTop, false}};
        case 105:
            return {{kHeight, true}, {kLeft, true}};
        case 106:
            return {{kHeight, false}, {kLeft, true}};
        case 107:
            return {{kWidth, true}, {kLeft, true}};
        case 108:
            return {{kWidth, false}, {kLeft, true}};
        case 109:
            return {{kArea, true}};
        case 110:
            return {{kArea, false}};
        case 111:
            return {{kPixels, true}};
        case 112:
            return {{kPixels, false}};
        default:
            return {};
    }
}

inline bool StrictlyBefore(const _qk_cc* a, const _qk_cc* b, const std::vector<SortKey>& keys) {
    for (const SortKey& k : keys) {
        const std::uint32_t va = KeyValue(a, k.key), vb = KeyValue(b, k.key);
        if (va != vb) return k.ascending ? va < vb : va > vb;
    }
    return false;
}

// Inserts into `order` exactly as the ordered insertion walks a chain.
inline void TranscribedInsert(std::vector<_qk_cc*>& order, _qk_cc* cc, int code) {
    const std::vector<SortKey> keys = KeysOf(code);
    if (keys.empty()) {
        order.insert(order.begin(), cc);
        return;
    }
    size_t place = 0;
    while (place < order.size() && StrictlyBefore(order[place], cc, keys))
        ++place;
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(place), cc);
}

inline std::vector<_qk_cc*> TranscribedSort(const std::vector<_qk_cc*>& old, int code) {
    std::vector<_qk_cc*> order;
    for (_qk_cc* cc : old)
        TranscribedInsert(order, cc, code);
    return order;
}

}  // namespace cc_order_reference

#endif
