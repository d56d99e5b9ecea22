// The order codes of component lists and the re-ordering of a whole list.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "cc/cc_internal.h"
#include "frame/frame_internal.h"

namespace {

// The keys an order reads. Every order compares one unsigned 32-bit key per
// component: the primary key in the high half and the secondary key in the low
// half, each complemented when descending, or the area on its own. "Strictly
// before" is then "smaller key".
enum class Field { kNone, kLeft, kTop, kRight, kBottom, kHeight, kWidth, kPixels, kArea };

struct Order {
    Field primary = Field::kNone;
    Field secondary = Field::kNone;
    std::uint32_t flip = 0;  // bits complemented to turn ascending keys descending
};

constexpr std::uint32_t kFlipHigh = 0xFFFF0000u;
constexpr std::uint32_t kFlipLow = 0x0000FFFFu;
constexpr std::uint32_t kFlipAll = 0xFFFFFFFFu;

// Codes 10 to 84: the tens digit (1 to 8) picks the primary axis and the two
// directions, the unit digit (0 to 4) picks which edges are read.
constexpr unsigned kFirstEdgeCode = 10;
constexpr unsigned kLastEdgeCode = 84;
constexpr unsigned kLastEdgeUnit = 4;
// Codes 101 to 112: one named order each.
constexpr unsigned kFirstNamedCode = 101;
constexpr unsigned kLastNamedCode = 112;

// The order of a code; `primary` stays kNone for a code that is no order.
Order order_of(unsigned char sort_mode) {
    Order order;
    const unsigned code = sort_mode;
    if (code >= kFirstEdgeCode && code <= kLastEdgeCode && code % 10 <= kLastEdgeUnit) {
        const unsigned tens = code / 10;
        const unsigned unit = code % 10;
        const Field horizontal = (unit == 3 || unit == 4) ? Field::kRight : Field::kLeft;
        const Field vertical = (unit == 2 || unit == 4) ? Field::kBottom : Field::kTop;
        const bool rows_first = tens >= 5;
        order.primary = rows_first ? vertical : horizontal;
        order.secondary = rows_first ? horizontal : vertical;
        switch (tens % 4) {
            case 1:  // descending, descending
                order.flip = kFlipAll;
                break;
            case 2:  // descending, ascending
                order.flip = kFlipHigh;
                break;
            case 3:  // ascending, descending
                order.flip = kFlipLow;
                break;
            default:  // ascending, ascending
                break;
        }
        return order;
    }
    if (code < kFirstNamedCode || code > kLastNamedCode) return order;
    const bool descending = (code - kFirstNamedCode) % 2 == 1;
    switch ((code - kFirstNamedCode) / 2) {
        case 0:
            order.primary = Field::kLeft;
            break;
        case 1:
            order.primary = Field::kTop;
            break;
        case 2:
            order.primary = Field::kHeight;
            order.secondary = Field::kLeft;
            break;
        case 3:
            order.primary = Field::kWidth;
            order.secondary = Field::kLeft;
            break;
        case 4:
            order.primary = Field::kArea;
            break;
        default:
            order.primary = Field::kPixels;
            break;
    }
    // Only the primary key turns; the secondary left edge stays ascending.
    if (descending) order.flip = order.primary == Field::kArea ? kFlipAll : kFlipHigh;
    return order;
}

std::uint32_t field_value(const _qk_cc* cc, Field field) {
    switch (field) {
        case Field::kLeft:
            return cc->rect.left;
        case Field::kTop:
            return cc->rect.top;
        case Field::kRight:
            return cc->rect.right;
        case Field::kBottom:
            return cc->rect.bottom;
        case Field::kHeight:
            return cc->height;
        case Field::kWidth:
            return cc->width;
        case Field::kPixels:
            return cc->pixel_count;
        case Field::kArea:
            return std::uint32_t{cc->height} * cc->width;
        default:
            return 0;
    }
}

std::uint32_t key_of(const _qk_cc* cc, const Order& order) {
    if (order.primary == Field::kArea) return field_value(cc, Field::kArea) ^ order.flip;
    const std::uint32_t key =
        (field_value(cc, order.primary) << 16) | field_value(cc, order.secondary);
    return key ^ order.flip;
}

// Merges two sorted singly linked chains, `earlier` holding components that stood
// before those of `later`. A component of `earlier` is taken only when it comes
// strictly before the head of `later`, so equal components leave in the reverse of
// their old order, as if each had been inserted in front of its equals.
_qk_cc* merge_chains(_qk_cc* earlier, _qk_cc* later, const Order& order) {
    _qk_cc head{};
    _qk_cc* tail = &head;
    if (earlier && later) {
        std::uint32_t key_earlier = key_of(earlier, order);
        std::uint32_t key_later = key_of(later, order);
        for (;;) {
            if (key_earlier < key_later) {
                tail->next = earlier;
                tail = earlier;
                earlier = earlier->next;
                if (!earlier) break;
                key_earlier = key_of(earlier, order);
            } else {
                tail->next = later;
                tail = later;
                later = later->next;
                if (!later) break;
                key_later = key_of(later, order);
            }
        }
    }
    tail->next = earlier ? earlier : later;
    return head.next;
}

// Enough pending chains for 2^64 components.
constexpr int kPendingLevels = 64;

// A stable bottom-up merge sort of the chain from `first` (with the ties reversed,
// see merge_chains): pending[k] holds a sorted chain of 2^k components from further
// back in the input than every chain of a lower level.
_qk_cc* sort_chain(_qk_cc* first, const Order& order) {
    _qk_cc* pending[kPendingLevels] = {};
    int used = 0;
    while (first) {
        _qk_cc* carry = first;
        first = first->next;
        carry->next = nullptr;
        int level = 0;
        while (pending[level]) {
            carry = merge_chains(pending[level], carry, order);
            pending[level] = nullptr;
            ++level;
        }
        pending[level] = carry;
        if (level >= used) used = level + 1;
    }
    _qk_cc* sorted = nullptr;
    for (int level = 0; level < used; ++level)
        if (pending[level]) sorted = merge_chains(pending[level], sorted, order);
    return sorted;
}

// One component with its key, for the sort through an array.
struct Keyed {
    std::uint32_t key;
    _qk_cc* cc;
};

constexpr int kRadixBits = 8;
constexpr int kRadixBuckets = 1 << kRadixBits;
constexpr int kRadixPasses = 32 / kRadixBits;

// A least-significant-digit radix sort of `items` by key, stable, using `spare` of
// the same size; returns the array that holds the result. Passes over a digit that
// every key shares are skipped.
Keyed* radix_sort(Keyed* items, Keyed* spare, std::size_t count) {
    std::size_t histogram[kRadixPasses][kRadixBuckets] = {};
    for (std::size_t i = 0; i < count; ++i)
        for (int pass = 0; pass < kRadixPasses; ++pass)
            ++histogram[pass][(items[i].key >> (pass * kRadixBits)) & (kRadixBuckets - 1)];
    for (int pass = 0; pass < kRadixPasses; ++pass) {
        std::size_t* buckets = histogram[pass];
        const int shift = pass * kRadixBits;
        if (buckets[(items[0].key >> shift) & (kRadixBuckets - 1)] == count) continue;
        std::size_t offset = 0;
        for (int b = 0; b < kRadixBuckets; ++b) {
            const std::size_t size = buckets[b];
            buckets[b] = offset;
            offset += size;
        }
        for (std::size_t i = 0; i < count; ++i)
            spare[buckets[(items[i].key >> shift) & (kRadixBuckets - 1)]++] = items[i];
        std::swap(items, spare);
    }
    return items;
}

// Sorts through an array: the components are read in reverse chain order and sorted
// stably, which puts equal components in the reverse of their old order. False when
// the arrays cannot be allocated (nothing is changed then).
bool sort_through_array(_qk_cc_line* list, const Order& order) {
    std::size_t count = 0;
    for (const _qk_cc* cc = list->head; cc; cc = cc->next)
        ++count;
    QkScratch<Keyed> items(count);
    QkScratch<Keyed> spare(count);
    if (!items.ok() || !spare.ok()) return false;
    std::size_t i = count;
    for (_qk_cc* cc = list->head; cc; cc = cc->next)
        items[--i] = Keyed{key_of(cc, order), cc};
    const Keyed* sorted = radix_sort(items.get(), spare.get(), count);
    _qk_cc* prev = nullptr;
    for (std::size_t k = 0; k < count; ++k) {
        _qk_cc* cc = sorted[k].cc;
        cc->prev = prev;
        if (prev) prev->next = cc;
        prev = cc;
    }
    prev->next = nullptr;
    list->head = sorted[0].cc;
    list->tail = prev;
    return true;
}

// Reverses the chain in place, backward links included.
void reverse_list(_qk_cc_line* list) {
    _qk_cc* cc = list->head;
    list->tail = cc;
    _qk_cc* reversed = nullptr;
    while (cc) {
        _qk_cc* next = cc->next;
        cc->next = reversed;
        cc->prev = next;
        reversed = cc;
        cc = next;
    }
    list->head = reversed;
}

}  // namespace

_qk_cc* cc_order_place(_qk_cc* first, const _qk_cc* cc, unsigned char sort_mode) {
    const Order order = order_of(sort_mode);
    if (order.primary == Field::kNone) return first;
    const std::uint32_t key = key_of(cc, order);
    while (first && key_of(first, order) < key)
        first = first->next;
    return first;
}

void cc_line_reorder(_qk_cc_line* list, unsigned char sort_mode) {
    if (!list || !list->head) return;
    const Order order = order_of(sort_mode);
    if (order.primary == Field::kNone) {  // each component inserted at the head
        reverse_list(list);
        return;
    }
    if (sort_through_array(list, order)) return;
    // Without memory for the arrays: a merge sort of the chain itself.
    _qk_cc* first = sort_chain(list->head, order);
    _qk_cc* prev = nullptr;
    for (_qk_cc* cc = first; cc; cc = cc->next) {
        cc->prev = prev;
        prev = cc;
    }
    list->head = first;
    list->tail = prev;
}
