// The stable sorts of a list, in O(n log n).
//
// Re-inserting the nodes one by one in their old order, each after every node that
// does not compare greater than it, yields the stable ascending order for any compare
// function that is a consistent order. A merge sort that, on every merge, takes the
// later run's head first only when compare(earlier head, later head) is positive yields
// that same order, so the two agree node for node, ties included. Short lists are
// re-inserted literally, which also gives a compare function that is no consistent
// order (a tolerance, say) exactly the order of element-by-element insertion.

#include <cstddef>

#include "containers/containers_internal.h"
#include "frame/frame_internal.h"

namespace {

using Compare = int (*)(void*, void*);

// ---- Through scratch arrays: the nodes are read once, sorted as (key, node) pairs in
// contiguous memory, and relinked once. `after(a, b)` says that item a, which came
// first, belongs after item b.

// Runs this long are first sorted by insertion, which is the list's own rule.
constexpr std::size_t kInsertionRun = 8;

template <typename Item, typename After>
void insertion_sort(Item* items, std::size_t count, After after) {
    for (std::size_t i = 1; i < count; ++i) {
        const Item item = items[i];
        std::size_t j = i;
        for (; j > 0 && after(items[j - 1], item); --j)
            items[j] = items[j - 1];
        items[j] = item;
    }
}

// Merges the neighbouring sorted runs [begin, middle) and [middle, end) of `from`
// into the same places of `to`.
template <typename Item, typename After>
void merge_runs(const Item* from, Item* to, std::size_t begin, std::size_t middle, std::size_t end,
                After after) {
    std::size_t i = begin, j = middle, k = begin;
    while (i < middle && j < end)
        to[k++] = after(from[i], from[j]) ? from[j++] : from[i++];
    while (i < middle)
        to[k++] = from[i++];
    while (j < end)
        to[k++] = from[j++];
}

// Sorts `items`, using `spare` (as long) as the other half of each merge pass. Returns
// whichever of the two holds the result.
template <typename Item, typename After>
Item* sort_items(Item* items, Item* spare, std::size_t count, After after) {
    for (std::size_t begin = 0; begin < count; begin += kInsertionRun)
        insertion_sort(items + begin, count - begin < kInsertionRun ? count - begin : kInsertionRun,
                       after);
    Item* from = items;
    Item* to = spare;
    for (std::size_t width = kInsertionRun; width < count; width *= 2) {
        for (std::size_t begin = 0; begin < count; begin += 2 * width) {
            const std::size_t middle = begin + width < count ? begin + width : count;
            const std::size_t end = middle + width < count ? middle + width : count;
            merge_runs(from, to, begin, middle, end, after);
        }
        Item* swap = from;
        from = to;
        to = swap;
    }
    return from;
}

// Counts the chain from `first` and links it in `list` as its whole main chain.
void adopt_chain(_qk_list* list, _qk_list_node* first) {
    list->first = first;
    list->element_number = 0;
    _qk_list_node* prev = nullptr;
    for (_qk_list_node* n = first; n; n = n->next) {
        n->prev = prev;
        prev = n;
        ++list->element_number;
    }
    list->last = prev;
}

// The sort through arrays of the items `make(node)` gives; false, changing nothing,
// when they cannot be had. The chain is read once: element_number bounds its length
// (it counts the side chain too), and a chain longer than that is left to the chain
// sort.
template <typename Item, typename Make, typename After>
bool sort_through_arrays(_qk_list* list, Make make, After after) {
    const std::size_t capacity = static_cast<std::size_t>(list->element_number);
    QkScratch<Item> items(capacity), spare(capacity);
    if (!items.ok() || !spare.ok()) return false;
    std::size_t count = 0;
    _qk_list_node* n = list->first;
    for (; n && count < capacity; n = n->next)
        items[count++] = make(n);
    if (n) return false;
    const Item* sorted = sort_items(items.get(), spare.get(), count, after);
    for (std::size_t i = 0; i + 1 < count; ++i)
        sorted[i].node->next = sorted[i + 1].node;
    sorted[count - 1].node->next = nullptr;
    adopt_chain(list, sorted[0].node);
    return true;
}

// ---- In the chain itself, when the arrays cannot be had: slower on a large list
// whose nodes lie scattered in memory, but it needs no memory at all. `after(a, b)`
// compares the elements of two nodes.

// Enough bins for any chain that fits in memory: bin i holds a run of 2^i nodes.
constexpr int kBins = 64;

// Merges two sorted chains linked by `next` alone; every node of `earlier` came before
// every node of `later` in the old order.
template <typename After>
_qk_list_node* merge_chains(_qk_list_node* earlier, _qk_list_node* later, After after) {
    _qk_list_node head{};
    _qk_list_node* tail = &head;
    while (earlier && later) {
        if (after(earlier->element, later->element)) {
            tail->next = later;
            later = later->next;
        } else {
            tail->next = earlier;
            earlier = earlier->next;
        }
        tail = tail->next;
    }
    tail->next = earlier ? earlier : later;
    return head.next;
}

// A binary counter of sorted runs: each node enters as a run of one, equal-sized runs
// merge at once (older run first), so every node is touched O(log n) times. Returns
// the sorted chain, linked by `next` alone.
template <typename After>
_qk_list_node* sort_chain(_qk_list_node* first, After after) {
    _qk_list_node* bins[kBins] = {};
    _qk_list_node* node = first;
    while (node) {
        _qk_list_node* carry = node;
        node = node->next;
        carry->next = nullptr;
        int i = 0;
        for (; i < kBins - 1 && bins[i]; ++i) {
            carry = merge_chains(bins[i], carry, after);
            bins[i] = nullptr;
        }
        bins[i] = bins[i] ? merge_chains(bins[i], carry, after) : carry;
    }
    // Higher bins hold older nodes.
    _qk_list_node* sorted = nullptr;
    for (_qk_list_node* bin : bins)
        if (bin) sorted = sorted ? merge_chains(bin, sorted, after) : bin;
    return sorted;
}

// Lists up to this long are sorted by re-insertion itself: at most 2016 calls of the
// compare function, and no scratch memory.
constexpr int kLiteralSortLimit = 64;

// Takes the nodes one by one in their old order and links each before the first node
// n of the growing result with after(n's element, its element), or at the end.
template <typename After>
void reinsertion_sort(_qk_list* list, After after) {
    _qk_list_node* node = list->first;
    list->first = nullptr;
    list->last = nullptr;
    list->element_number = 0;
    while (node) {
        _qk_list_node* next = node->next;
        _qk_list_node* place = list->first;
        while (place && !after(place->element, node->element))
            place = place->next;
        node->next = place;
        node->prev = place ? place->prev : list->last;
        if (node->prev)
            node->prev->next = node;
        else
            list->first = node;
        if (place)
            place->prev = node;
        else
            list->last = node;
        ++list->element_number;
        node = next;
    }
}

struct ElementItem {
    void* element;
    _qk_list_node* node;
};

struct ScoredItem {
    double score;
    _qk_list_node* node;
};

}  // namespace

void QKListSort(_qk_list* list, int (*compare)(void*, void*)) {
    if (!list || !compare || list->element_number < 2 || !list->first) return;
    auto element_after = [compare](void* a, void* b) { return compare(a, b) > 0; };
    if (list->element_number <= kLiteralSortLimit) {
        reinsertion_sort(list, element_after);
        return;
    }
    auto make = [](_qk_list_node* n) { return ElementItem{n->element, n}; };
    auto after = [compare](const ElementItem& a, const ElementItem& b) {
        return compare(a.element, b.element) > 0;
    };
    if (sort_through_arrays<ElementItem>(list, make, after)) return;
    adopt_chain(list, sort_chain(list->first, element_after));
}

void list_sort_by_descending_score(_qk_list* list, double (*score)(void*)) {
    if (!list || list->element_number < 2 || !list->first) return;
    auto element_after = [score](void* a, void* b) { return score(a) < score(b); };
    if (list->element_number <= kLiteralSortLimit) {
        reinsertion_sort(list, element_after);
        return;
    }
    auto make = [score](_qk_list_node* n) { return ScoredItem{score(n->element), n}; };
    auto after = [](const ScoredItem& a, const ScoredItem& b) { return a.score < b.score; };
    if (sort_through_arrays<ScoredItem>(list, make, after)) return;
    adopt_chain(list, sort_chain(list->first, element_after));
}
