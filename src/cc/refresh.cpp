// The summary statistics of a component list: rectangle, count, maxima and the
// rounded means of its typical components.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "cc/cc_internal.h"
#include "frame/frame_internal.h"
#include "geometry/geometry_internal.h"

namespace {

// The mean rounded half up: (2 * sum / n + 1) / 2 in integer division.
unsigned short rounded_mean(std::int64_t sum, std::int64_t n) {
    return static_cast<unsigned short>((2 * sum / n + 1) / 2);
}

// The rectangle merge of the geometry subsystem, inlined for the walk over a whole
// list: a target without extent in either direction starts again from the empty
// value.
void merge_rect(_qk_rect& target, const _qk_rect& source) {
    if (target.top == target.bottom && target.left == target.right) target = qk_empty_rect();
    target.top = std::min(target.top, source.top);
    target.bottom = std::max(target.bottom, source.bottom);
    target.left = std::min(target.left, source.left);
    target.right = std::max(target.right, source.right);
}

// What the typical test needs of one component.
struct Entry {
    unsigned short left;
    unsigned short right;
    unsigned short height;
    unsigned short width;
    bool small;  // both sizes at most a third of the tallest
};

// Answers "how many listed closed spans [left, right] contain column p" for a set of
// spans with left <= right (the others contain no column): the spans started at or
// before p minus those ended before p. With few distinct columns against many spans
// the counts come from cumulative tables over the columns, otherwise from binary
// searches in the sorted edges.
class SpanCounter {
  public:
    // Spans are added first, then `prepare` is called once before any count.
    SpanCounter(std::size_t capacity, unsigned columns)
        : tables_(columns <= kTableColumnsPerSpan * capacity + kTableColumnsFree),
          columns_(columns),
          lefts_(tables_ ? columns + std::size_t{1} : capacity),
          rights_(tables_ ? columns + std::size_t{1} : capacity) {}

    bool ok() const { return lefts_.ok() && rights_.ok(); }

    void add(unsigned short left, unsigned short right) {
        if (tables_) {
            ++lefts_[left];
            ++rights_[right];
        } else {
            lefts_[spans_] = left;
            rights_[spans_] = right;
        }
        ++spans_;
    }

    void prepare() {
        if (tables_) {
            for (unsigned v = 1; v < columns_; ++v) {
                lefts_[v] += lefts_[v - 1];
                rights_[v] += rights_[v - 1];
            }
        } else {
            std::sort(lefts_.get(), lefts_.get() + spans_);
            std::sort(rights_.get(), rights_.get() + spans_);
        }
    }

    std::size_t containing(unsigned short p) const {
        if (tables_) {
            if (p >= columns_) return 0;  // beyond every right edge
            return lefts_[p] - (p ? rights_[p - 1] : 0);
        }
        const std::size_t started = static_cast<std::size_t>(
            std::upper_bound(lefts_.get(), lefts_.get() + spans_, p) - lefts_.get());
        const std::size_t ended = static_cast<std::size_t>(
            std::lower_bound(rights_.get(), rights_.get() + spans_, p) - rights_.get());
        return started - ended;
    }

  private:
    // Tables are used while they are not much larger than the spans themselves.
    static constexpr std::size_t kTableColumnsPerSpan = 8;
    static constexpr std::size_t kTableColumnsFree = 4096;

    bool tables_;
    unsigned columns_;  // one past the largest right edge
    QkScratch<std::uint32_t> lefts_;
    QkScratch<std::uint32_t> rights_;
    std::size_t spans_ = 0;
};

bool span_contains(unsigned short left, unsigned short right, unsigned short p) {
    return left <= p && p <= right;
}

// The typical test with the sorted spans: one of the component's vertical edges lies
// within the span of another component (its own span is taken off the count).
bool edge_under_another(const Entry& e, const SpanCounter& spans) {
    for (unsigned short p : {e.left, e.right}) {
        std::size_t count = spans.containing(p);
        if (span_contains(e.left, e.right, p)) --count;
        if (count > 0) return true;
    }
    return false;
}

// The same rule comparing the component with every other one; only used when the
// scratch memory of the fast form cannot be had.
bool edge_under_another_slow(const _qk_cc* self, const _qk_cc* head) {
    for (const _qk_cc* o = head; o; o = o->next) {
        if (o == self) continue;
        if (span_contains(o->rect.left, o->rect.right, self->rect.left) ||
            span_contains(o->rect.left, o->rect.right, self->rect.right))
            return true;
    }
    return false;
}

// Sums over the typical components.
struct TypicalSums {
    std::int64_t count = 0;
    std::int64_t heights = 0;
    std::int64_t widths = 0;
    void add(unsigned short height, unsigned short width) {
        ++count;
        heights += height;
        widths += width;
    }
};

// The typical sums through the scratch arrays; false when they cannot be allocated.
bool typical_sums_fast(const _qk_cc_line* list, std::size_t total, unsigned short threshold,
                       unsigned columns, TypicalSums& sums) {
    QkScratch<Entry> entries(total);
    SpanCounter spans(total, columns);
    if (!entries.ok() || !spans.ok()) return false;
    std::size_t i = 0;
    for (const _qk_cc* cc = list->head; cc; cc = cc->next, ++i) {
        entries[i] = Entry{cc->rect.left, cc->rect.right, cc->height, cc->width,
                           cc->width <= threshold && cc->height <= threshold};
        if (cc->rect.left <= cc->rect.right) spans.add(cc->rect.left, cc->rect.right);
    }
    spans.prepare();
    for (std::size_t k = 0; k < total; ++k) {
        const Entry& e = entries[k];
        if (!e.small || edge_under_another(e, spans)) sums.add(e.height, e.width);
    }
    return true;
}

TypicalSums typical_sums_slow(const _qk_cc_line* list, unsigned short threshold) {
    TypicalSums sums;
    for (const _qk_cc* cc = list->head; cc; cc = cc->next) {
        const bool small = cc->width <= threshold && cc->height <= threshold;
        if (!small || edge_under_another_slow(cc, list->head)) sums.add(cc->height, cc->width);
    }
    return sums;
}

}  // namespace

void cc_line_refresh(_qk_cc_line* list) {
    if (!list) return;
    list->rect = qk_empty_rect();
    list->cc_count = 0;
    list->max_height = 0;
    list->mean_height = 0;
    list->max_width = 0;
    list->mean_width = 0;
    if (!list->head) return;

    // Sums are kept wide so that huge lists cannot overflow them.
    std::int64_t all_heights = 0, all_widths = 0;
    std::size_t total = 0;
    unsigned columns = 0;  // one past the largest right edge of a span
    for (_qk_cc* cc = list->head; cc; cc = cc->next) {
        merge_rect(list->rect, cc->rect);
        list->max_height = std::max(list->max_height, cc->height);
        list->max_width = std::max(list->max_width, cc->width);
        if (list->cc_count < kCCCountCap) ++list->cc_count;
        all_heights += cc->height;
        all_widths += cc->width;
        ++total;
        if (cc->rect.left <= cc->rect.right) columns = std::max(columns, cc->rect.right + 1u);
    }

    // A component is typical when one of its sizes exceeds a third of the largest
    // height, or, when small, when one of its vertical edges falls within the columns
    // of another component. The edge test counts the spans over each edge instead of
    // comparing each small component with every other one.
    const unsigned short threshold = static_cast<unsigned short>(list->max_height / 3);
    TypicalSums sums;
    if (!typical_sums_fast(list, total, threshold, columns, sums))
        sums = typical_sums_slow(list, threshold);

    if (sums.count > 0) {
        list->mean_height = rounded_mean(sums.heights, sums.count);
        list->mean_width = rounded_mean(sums.widths, sums.count);
    } else {
        // Only possible when every component has no extent at all.
        list->mean_height = rounded_mean(all_heights, list->cc_count);
        list->mean_width = rounded_mean(all_widths, list->cc_count);
    }
}
