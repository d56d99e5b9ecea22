// Filling a bag: the runs of a page rectangle stacked into rectangles, row by row for
// the horizontal list and column by column for the vertical one.
//
// The stacking rule walks the list's main chain from its first rectangle for every
// run: the first rectangle that the run continues takes it, and on the way the
// rectangles that no later line can continue are set aside. Here the rectangles live
// in arrays while a pass runs, in the order of the chain (which is the order they were
// made in: the chain only grows at its end and loses what is set aside), and a run
// that is not a single pixel finds what the walk would find without walking:
//  - the rectangle it continues is the one that took the run with its own span on the
//    line before (a rectangle's span along the lines never changes in a pass, and two
//    runs of a line never share one), so a walk through the line before's runs, which
//    are in order, finds it;
//  - the only rectangles such a walk sets aside are the stale ones (ended two lines
//    back or more) before the one it stops at, and a line's stale rectangles do not
//    change while it is read; so the walks of a line together set aside the stale ones
//    in front of the furthest place any of them reached, in chain order, and each line
//    goes over its chain once for that.
// A single pixel, whose rules also set rectangles aside by their other edge, is walked
// as the rule says. The lists are then made in their final order: the chain, then what
// was set aside in the reverse order, sorted by descending score, stably; every score
// of a rectangle made here is finite, so a stable radix sort of the scores gives the
// order of the list sort.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "bag/bag_internal.h"
#include "containers/containers_internal.h"
#include "frame/frame_internal.h"
#include "qktoolbox.h"

namespace {

constexpr int kNone = -1;
constexpr std::size_t kFar = ~std::size_t{0};

// The lists' element release function: QKRectFree in the list's own shape.
unsigned char release_rect(void* rect) {
    return QKRectFree(static_cast<_qk_rect*>(rect));
}

struct Box {
    unsigned short left, top, right, bottom;
};

// A run of a line and the rectangle that took it.
struct Taken {
    unsigned short start, end;
    int rect;
};

// The rectangles of one pass and the list's chains, in arrays: rectangle n is the n-th
// made; the main chain links the ones not set aside, in the order made.
class Stacking {
  public:
    // Room for `most` rectangles (one a run at most); false when memory runs out.
    bool reserve(std::size_t most) {
        boxes_ = qk_alloc<Box>(most + 1);
        next_ = qk_alloc<int>(most + 1);
        prev_ = qk_alloc<int>(most + 1);
        aside_ = qk_alloc<int>(most + 1);
        return boxes_ && next_ && prev_ && aside_;
    }
    ~Stacking() {
        qk_free(boxes_);
        qk_free(next_);
        qk_free(prev_);
        qk_free(aside_);
    }

    Box& box(int n) { return boxes_[n]; }
    int head() const { return head_; }
    int next(int n) const { return next_[n]; }
    bool in_chain(int n) const { return prev_[n] != kAsideMark; }
    int count() const { return count_; }
    int aside_count() const { return aside_count_; }
    int aside(int k) const { return aside_[k]; }

    int append(Box b) {
        const int n = count_++;
        boxes_[n] = b;
        next_[n] = kNone;
        prev_[n] = tail_;
        if (tail_ != kNone)
            next_[tail_] = n;
        else
            head_ = n;
        tail_ = n;
        return n;
    }

    void set_aside(int n) {
        const int p = prev_[n], q = next_[n];
        if (p != kNone)
            next_[p] = q;
        else
            head_ = q;
        if (q != kNone)
            prev_[q] = p;
        else
            tail_ = p;
        prev_[n] = kAsideMark;
        aside_[aside_count_++] = n;
    }

    // The rule, walked as it is written, for the run [l, r) x [t, b): the rectangle
    // that took it, one continued (the walk stopped there) or made at the chain's end
    // (`made` set: the walk went over the whole chain).
    int walk(int l, int t, int r, int b, bool& made) {
        made = false;
        const bool one_row = b == t + 1;
        const bool one_column = r == l + 1;
        if (one_row || one_column) {
            for (int n = head_; n != kNone;) {
                const int following = next_[n];
                Box& e = boxes_[n];
                // The one-column rule comes first, for a single pixel too.
                if (one_column) {
                    if (e.top == t && e.bottom == b && e.right == l) {
                        e.right = static_cast<unsigned short>(l + 1);
                        return n;
                    }
                    if (l - e.right > 1) {
                        set_aside(n);
                        n = following;
                        continue;
                    }
                    if (!one_row) {
                        n = following;
                        continue;
                    }
                }
                if (e.left == l && e.right == r && e.bottom == t) {
                    e.bottom = static_cast<unsigned short>(t + 1);
                    return n;
                }
                if (t - e.bottom > 1) set_aside(n);
                n = following;
            }
        }
        made = true;
        return append(Box{static_cast<unsigned short>(l), static_cast<unsigned short>(t),
                          static_cast<unsigned short>(r), static_cast<unsigned short>(b)});
    }

  private:
    static constexpr int kAsideMark = -2;

    Box* boxes_ = nullptr;
    int* next_ = nullptr;
    int* prev_ = nullptr;   // kAsideMark once set aside
    int* aside_ = nullptr;  // in the order set aside
    int head_ = kNone;
    int tail_ = kNone;
    int count_ = 0;
    int aside_count_ = 0;
};

// The two passes differ only in which edge grows along the lines.
struct AlongRows {
    // The run [s, e) of line `at` as a box.
    static Box run_box(unsigned short at, unsigned short s, unsigned short e) {
        return Box{s, at, e, static_cast<unsigned short>(at + 1)};
    }
    // The box's edge that follows the lines, one past its last line.
    static unsigned short& reach(Box& b) { return b.bottom; }
    // The box's span across the lines.
    static unsigned short from(const Box& b) { return b.left; }
    static unsigned short to(const Box& b) { return b.right; }
};

struct AlongColumns {
    static Box run_box(unsigned short at, unsigned short s, unsigned short e) {
        return Box{at, s, static_cast<unsigned short>(at + 1), e};
    }
    static unsigned short& reach(Box& b) { return b.right; }
    static unsigned short from(const Box& b) { return b.top; }
    static unsigned short to(const Box& b) { return b.bottom; }
};

// Stacks the runs of the region's lines (at least `min_length` long) as the rule
// does; false when memory runs out.
template <typename Along>
bool stack_runs(const _qk_run_region& region, int min_length, Stacking& stacking) {
    unsigned int widest = 0;  // the most runs of one line
    std::size_t total = 0;
    for (unsigned int i = 0; i < region.line_count; ++i) {
        widest = std::max<unsigned int>(widest, region.lines[i].run_count);
        total += region.lines[i].run_count;
    }
    QkScratch<Taken> taken(2 * (std::size_t{widest} + 1));
    if (!taken.ok() || !stacking.reserve(total)) return false;
    Taken* before = taken.get();  // the runs of the line before and what took them
    Taken* now = before + widest + 1;
    unsigned int before_count = 0;
    for (unsigned int i = 0; i < region.line_count; ++i) {
        const _qk_run_line& line = region.lines[i];
        const int at = line.position;
        // Every rectangle in the chain before `reached` is known not to be stale, and
        // `next_unseen` is the first one in the chain at or after it (kNone: none).
        std::size_t reached = 0;
        int next_unseen = stacking.head();
        auto stale = [&](int n) { return at - Along::reach(stacking.box(n)) > 1; };
        unsigned int look = 0;  // into `before`
        unsigned int now_count = 0;
        for (unsigned int k = 0; k < line.run_count; ++k) {
            const int start = line.runs[k].start;
            const int end = line.runs[k].end;
            if (end - start < min_length) continue;
            int took;
            if (end - start == 1) {
                const Box b = Along::run_box(static_cast<unsigned short>(at),
                                             static_cast<unsigned short>(start),
                                             static_cast<unsigned short>(end));
                bool made = false;
                took = stacking.walk(b.left, b.top, b.right, b.bottom, made);
                // The walk went over the chain up to `took`, or all of it, setting aside
                // what was stale on the way.
                if (made) {
                    reached = kFar;
                    next_unseen = kNone;
                } else if (reached != kFar && static_cast<std::size_t>(took) > reached) {
                    reached = static_cast<std::size_t>(took);
                    next_unseen = took;
                }
            } else {
                // The rectangle that took this span on the line before, if it is
                // still in the chain and can take it.
                while (look < before_count && before[look].start < start)
                    ++look;
                int keeper = kNone;
                if (look < before_count && before[look].start == start && before[look].end == end) {
                    const int n = before[look].rect;
                    Box& e = stacking.box(n);
                    if (stacking.in_chain(n) && Along::reach(e) == at && Along::from(e) == start &&
                        Along::to(e) == end)
                        keeper = n;
                }
                const std::size_t stop = keeper == kNone ? kFar : static_cast<std::size_t>(keeper);
                if (reached != kFar && stop > reached) {
                    for (int n = next_unseen; n != kNone && n != keeper;) {
                        const int following = stacking.next(n);
                        if (stale(n)) stacking.set_aside(n);
                        n = following;
                    }
                    reached = stop;
                    next_unseen = keeper;
                }
                if (keeper != kNone) {
                    Along::reach(stacking.box(keeper)) = static_cast<unsigned short>(at + 1);
                    took = keeper;
                } else {
                    took = stacking.append(Along::run_box(static_cast<unsigned short>(at),
                                                          static_cast<unsigned short>(start),
                                                          static_cast<unsigned short>(end)));
                }
            }
            now[now_count++] =
                Taken{static_cast<unsigned short>(start), static_cast<unsigned short>(end), took};
        }
        std::swap(before, now);
        before_count = now_count;
    }
    return true;
}

// The order the rule leaves the rectangles in: the main chain, then those set aside,
// the last set aside first.
void restored_order(const Stacking& stacking, int* order) {
    int k = 0;
    for (int n = stacking.head(); n != kNone; n = stacking.next(n))
        order[k++] = n;
    for (int a = stacking.aside_count(); a-- > 0;)
        order[k++] = stacking.aside(a);
}

// Sorts `order` (`count` rectangles) by descending `score`, stably. Every score is a
// finite non-negative number (of a rectangle made from runs), whose bit pattern orders
// like the number itself, so a stable radix sort of the complemented patterns gives
// the descending order with equal scores kept in their order: the order of the list
// sort with the bag's compare functions. False when memory runs out.
bool sort_by_descending_score(int* order, std::size_t count, const double* scores) {
    if (count < 2) return true;
    constexpr unsigned int kDigitBits = 11;
    constexpr unsigned int kBuckets = 1u << kDigitBits;
    QkScratch<std::uint64_t> keys(2 * count);
    QkScratch<int> spare(count);
    QkScratch<std::size_t> buckets(kBuckets);
    if (!keys.ok() || !spare.ok() || !buckets.ok()) return false;
    std::uint64_t* key = keys.get();
    std::uint64_t* key_out = key + count;
    int* item = order;
    int* item_out = spare.get();
    for (std::size_t k = 0; k < count; ++k) {
        std::uint64_t bits;
        std::memcpy(&bits, &scores[item[k]], sizeof bits);
        key[k] = ~bits;
    }
    for (unsigned int shift = 0; shift < 64; shift += kDigitBits) {
        std::size_t* bucket = buckets.get();
        std::fill(bucket, bucket + kBuckets, 0);
        for (std::size_t k = 0; k < count; ++k)
            ++bucket[(key[k] >> shift) & (kBuckets - 1)];
        // A digit that every key shares leaves the order as it is.
        if (bucket[(key[0] >> shift) & (kBuckets - 1)] == count) continue;
        std::size_t sum = 0;
        for (unsigned int d = 0; d < kBuckets; ++d) {
            const std::size_t here = bucket[d];
            bucket[d] = sum;
            sum += here;
        }
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t place = bucket[(key[k] >> shift) & (kBuckets - 1)]++;
            key_out[place] = key[k];
            item_out[place] = item[k];
        }
        std::swap(key, key_out);
        std::swap(item, item_out);
    }
    if (item != order) std::memcpy(order, item, count * sizeof(int));
    return true;
}

// A new list of the stacked runs of the bag's rectangle in one direction (0 rows, 90
// columns), sorted; null when the rectangle cannot be encoded or memory runs out.
template <typename Along>
_qk_list* stacked_list(const _qk_bag* bag, unsigned short direction, int min_length,
                       double (*score)(const Box&, const double* logs)) {
    _qk_rect area = bag->rect;
    _qk_run_region* region = QKRunRegionGet(bag->image, &area, bag->color, direction);
    if (!region) return nullptr;
    Stacking stacking;
    const bool stacked = stack_runs<Along>(*region, min_length, stacking);
    QKRunRegionFree(region);
    if (!stacked) return nullptr;

    const std::size_t count = static_cast<std::size_t>(stacking.count());
    // The logarithms that the scores take, of every size a rectangle can have.
    const unsigned int sizes = 1u + std::max(area.right - area.left, area.bottom - area.top);
    QkScratch<double> logs(sizes + 1u);
    QkScratch<double> scores(count);
    QkScratch<int> order(count);
    if (!logs.ok() || !scores.ok() || !order.ok()) return nullptr;
    for (unsigned int size = 0; size <= sizes; ++size)
        logs[size] = std::log(static_cast<double>(size + 1));
    for (std::size_t n = 0; n < count; ++n)
        scores[n] = score(stacking.box(static_cast<int>(n)), logs.get());
    restored_order(stacking, order.get());
    if (!sort_by_descending_score(order.get(), count, scores.get())) return nullptr;

    _qk_list* list = QKListInit();
    if (!list) return nullptr;
    QKListSetElementFreeFunction(list, release_rect);
    for (std::size_t k = 0; k < count; ++k) {
        const Box& b = stacking.box(order[k]);
        _qk_rect* rect = qk_alloc<_qk_rect>();
        _qk_list_node* node = rect ? qk_alloc<_qk_list_node>() : nullptr;
        if (!node) {
            QKRectFree(rect);
            QKListDestroy(list);
            return nullptr;
        }
        *rect = _qk_rect{b.left, b.top, b.right, b.bottom};
        node->element = rect;
        node->prev = list->last;
        if (list->last)
            list->last->next = node;
        else
            list->first = node;
        list->last = node;
        ++list->element_number;
    }
    return list;
}

// The scores of bag_internal.h, with the logarithm of each size looked up.
double horizontal_score(const Box& b, const double* logs) {
    return static_cast<double>(b.right - b.left) * logs[b.bottom - b.top];
}
double vertical_score(const Box& b, const double* logs) {
    return static_cast<double>(b.bottom - b.top) * logs[b.right - b.left];
}

}  // namespace

void QKBagGet(_qk_bag* bag, _qk_image* image, _qk_rect* rect) {
    if (!bag) return;
    bag->rect = rect ? *rect : _qk_rect{0, 0, QKImageWidthGet(image), QKImageHeightGet(image)};
    bag->image = image;
    // An earlier list is released first: a fill never holds two of one direction. The
    // lists made here come sorted; one from an earlier call is sorted again.
    if (bag->direction & QK_BAG_HORIZONTAL) {
        QKListDestroy(bag->h_list);
        bag->h_list =
            stacked_list<AlongRows>(bag, QK_RUNS_HORIZONTAL, bag->min_h_length, horizontal_score);
    } else {
        list_sort_by_descending_score(bag->h_list, bag_horizontal_score);
    }
    if (bag->direction & QK_BAG_VERTICAL) {
        QKListDestroy(bag->v_list);
        bag->v_list =
            stacked_list<AlongColumns>(bag, QK_RUNS_VERTICAL, bag->min_v_length, vertical_score);
    } else {
        list_sort_by_descending_score(bag->v_list, bag_vertical_score);
    }
}
