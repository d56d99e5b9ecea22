// Row-by-row linking of horizontal runs into connected components.
//
// The result is defined by a walk over the open components for every run: the first
// open component, in creation order, that owns a touching run of the row above keeps
// the new run, and every other touching component is fused into it. Here each run of
// the row above knows its component instead (union-find over the runs, the older
// component always becoming the root), so a run costs only the runs it touches, and
// the keeper, the earliest created of the touching components, is simply the root
// with the smallest creation number. The same components, rectangles, pixel counts
// and order come out; the open list is walked only by the closing sweeps.
//
// About as many nodes as the region has runs (a guess from a sample of its rows) are
// made first, at once. Each row is then read straight into one array of runs and
// linked while it is still in the cache; no run region is built. Records are made at the end, when
// the final components are known, each given its stretch of the nodes, which are filled in raster
// order, so every chain is in (row, start) order without any merge of chains when components fuse.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "cc/cc_internal.h"
#include "cc/extract_internal.h"
#include "frame/frame_internal.h"
#include "runs/runs_internal.h"

namespace {

constexpr unsigned kNone = 0xFFFFFFFFu;

// Room reserved at first for components: at least kComponentsGuess, or one for every
// kRunsPerComponentGuess runs (text makes one for every ten to twenty runs, fused
// ones included), so that the array seldom has to grow and be copied.
constexpr std::size_t kComponentsGuess = 256;
constexpr std::size_t kRunsPerComponentGuess = 8;

// A run of the region and the component it was given (its creation number).
struct LabelledRun {
    unsigned short start;
    unsigned short end;
    unsigned label;
};

// What follows the runs of a row: it starts and ends past every run.
constexpr LabelledRun kEndMark{0xFFFF, 0xFFFF, kNone};

// A component while the runs are linked; indexed by creation number.
struct Component {
    unsigned parent;     // itself while alive, else the component it was fused into
    unsigned open_prev;  // neighbours in the open list (creation order)
    unsigned open_next;
    unsigned closed_next;  // the next one in the closed list (closed earlier)
    unsigned short left;
    unsigned short top;
    unsigned short right;
    unsigned short bottom;
    // The run count in the low 32 bits and the pixel count in the high ones, so that
    // a run adds to both at once; the pixel count is kept modulo 65536 in the end.
    std::uint64_t tally;

    unsigned run_count() const { return static_cast<unsigned>(tally); }
    unsigned short pixel_count() const { return static_cast<unsigned short>(tally >> 32); }
};

// What a run of `length` pixels adds to a component's tally.
inline std::uint64_t run_tally(unsigned length) {
    return (std::uint64_t{length} << 32) | 1u;
}

// An array from the library's allocator that doubles when it fills up. The blocks it
// outgrows are kept until the array goes: released in the middle of a pass, they
// could make the allocator hand memory back to the system just before the records
// need it. The blocks are not zero-filled.
template <typename T>
class GrowingArray {
  public:
    GrowingArray() = default;
    GrowingArray(const GrowingArray&) = delete;
    GrowingArray& operator=(const GrowingArray&) = delete;
    ~GrowingArray() {
        for (unsigned k = 0; k < retired_count_; ++k)
            qk_free(retired_[k]);
        qk_free(data_);
    }

    // Room for `wanted` elements (at first `first`, then twice as many each time, never
    // more than `limit`, which is at least `wanted`); false when memory runs out.
    bool reserve(std::size_t wanted, std::size_t first, std::size_t limit) {
        if (wanted <= capacity_) return true;
        std::size_t grown = capacity_ ? 2 * capacity_ : first;
        if (grown < wanted) grown = wanted;
        if (grown > limit) grown = limit;
        // A new block without zero fill (a reallocation of nothing).
        void* block =
            QKMemRealloc(qk_pool_id, nullptr, static_cast<unsigned long>(grown * sizeof(T)));
        if (!block) return false;
        if (data_) {
            std::memcpy(block, data_, capacity_ * sizeof(T));
            retired_[retired_count_++] = data_;
        }
        data_ = static_cast<T*>(block);
        capacity_ = grown;
        return true;
    }

    T* get() const { return data_; }

  private:
    // Each block at least doubles the one before, so a few dozen cover any size.
    static constexpr unsigned kMostBlocks = 8 * sizeof(std::size_t);

    T* data_ = nullptr;
    std::size_t capacity_ = 0;
    void* retired_[kMostBlocks] = {};
    unsigned retired_count_ = 0;
};

struct LinkState {
    GrowingArray<Component> components;
    std::size_t component_limit = 0;  // at most one component per run
    std::size_t component_guess = kComponentsGuess;
    unsigned count = 0;  // components created
    unsigned open_head = kNone;
    unsigned open_tail = kNone;
    unsigned closed_head = kNone;

    Component* parts() const { return components.get(); }

    // The live component that `id` now belongs to (path halving; parents are older).
    unsigned root(unsigned id) {
        Component* p = parts();
        while (p[id].parent != id) {
            unsigned up = p[p[id].parent].parent;
            p[id].parent = up;
            id = up;
        }
        return id;
    }

    void unlink_open(unsigned id) {
        Component* p = parts();
        Component& c = p[id];
        if (c.open_prev != kNone)
            p[c.open_prev].open_next = c.open_next;
        else
            open_head = c.open_next;
        if (c.open_next != kNone)
            p[c.open_next].open_prev = c.open_prev;
        else
            open_tail = c.open_prev;
    }

    // A new open component holding the run [start, end) of `row` (its first run);
    // kNone when memory runs out.
    unsigned open_new(unsigned short row, unsigned short start, unsigned short end) {
        if (!components.reserve(count + 1u, component_guess, component_limit)) return kNone;
        unsigned id = count++;
        Component* p = parts();
        Component& c = p[id];
        c.parent = id;
        c.open_prev = open_tail;
        c.open_next = kNone;
        c.closed_next = kNone;
        c.left = start;
        c.right = end;
        c.top = row;
        c.bottom = static_cast<unsigned short>(row + 1);
        c.tally = run_tally(end - start);
        if (open_tail != kNone)
            p[open_tail].open_next = id;
        else
            open_head = id;
        open_tail = id;
        return id;
    }

    // Fuses the younger component `gone` into the older `keeper`.
    void fuse(unsigned keeper, unsigned gone) {
        Component& k = parts()[keeper];
        Component& g = parts()[gone];
        unlink_open(gone);
        g.parent = keeper;
        if (g.left < k.left) k.left = g.left;
        if (g.top < k.top) k.top = g.top;
        if (g.right > k.right) k.right = g.right;
        if (g.bottom > k.bottom) k.bottom = g.bottom;
        k.tally += g.tally;
    }

    // An empty row: the whole open list goes in front of the closed list, keeping its
    // order.
    void close_all() {
        if (open_head == kNone) return;
        Component* p = parts();
        for (unsigned id = open_head; id != open_tail; id = p[id].open_next)
            p[id].closed_next = p[id].open_next;
        p[open_tail].closed_next = closed_head;
        closed_head = open_head;
        open_head = open_tail = kNone;
    }

    // The sweep: every open component that received no run in the row above `row`
    // goes to the front of the closed list, one after the other in open-list order.
    void sweep(unsigned short row) {
        Component* p = parts();
        unsigned id = open_head;
        while (id != kNone) {
            unsigned next = p[id].open_next;
            if (p[id].bottom < row) {
                unlink_open(id);
                p[id].closed_next = closed_head;
                closed_head = id;
            }
            id = next;
        }
    }
};

// The run nodes of a pass, made first as one chain, about one node per run of the
// region, before any large working array is asked for: a large request makes the
// allocator first gather every small block released since the last one (those of the
// previous list above all) and then carve the nodes anew, while small requests alone
// are served straight from the blocks just released. The nodes a short guess left
// out are made at the end, at the chain's end; the chain is then cut into the
// components' chains, and it releases the nodes left over, and all of them until then. Every
// kMarkEvery-th node is noted on the way, in blocks small enough not to be a large
// request, so that any node is reached in fewer than kMarkEvery steps instead of a
// walk down the whole chain.
class NodeChain {
  public:
    NodeChain() = default;
    NodeChain(const NodeChain&) = delete;
    NodeChain& operator=(const NodeChain&) = delete;
    ~NodeChain() {
        cc_run_chain_free(head_);
        qk_free(directory_);
        while (first_block_) {
            MarkBlock* next = first_block_->next;
            qk_free(first_block_);
            first_block_ = next;
        }
    }

    // False when memory runs out (the nodes made so far stay in the chain).
    bool make(std::size_t count) {
        _qk_cc_run**& link = link_;
        if (!link) link = &head_;
        MarkBlock*& block = last_block_;
        unsigned& used = used_;
        for (std::size_t n = 0; n < count; ++n) {
            _qk_cc_run* node = qk_alloc<_qk_cc_run>();
            if (!node) return false;
            *link = node;
            link = &node->next;
            if (made_++ % kMarkEvery != 0) continue;
            if (used == kMarksPerBlock) {
                MarkBlock* fresh = qk_alloc<MarkBlock>();
                if (!fresh) return false;
                if (block)
                    block->next = fresh;
                else
                    first_block_ = fresh;
                block = fresh;
                ++blocks_;
                used = 0;
            }
            block->marks[used++] = node;
        }
        return true;
    }

    // Lists the blocks of marks, once every node is made; false when memory runs out.
    bool index() {
        directory_ = qk_alloc<MarkBlock*>(blocks_);
        if (blocks_ && !directory_) return false;
        std::size_t b = 0;
        for (MarkBlock* block = first_block_; block; block = block->next)
            directory_[b++] = block;
        return true;
    }

    // Node number k of the chain (after index(), before any link is cut).
    _qk_cc_run* at(std::size_t k) const {
        const std::size_t mark = k / kMarkEvery;
        _qk_cc_run* node = directory_[mark / kMarksPerBlock]->marks[mark % kMarksPerBlock];
        for (std::size_t step = k % kMarkEvery; step > 0; --step)
            node = node->next;
        return node;
    }

    // Node number k, which is `steps` nodes after `from`: walked from there when that
    // is shorter than from the mark before it.
    _qk_cc_run* after(_qk_cc_run* from, std::size_t steps, std::size_t k) const {
        if (steps >= kMarkEvery) return at(k);
        for (; steps > 0; --steps)
            from = from->next;
        return from;
    }

    // Hands the first `used` nodes over to the caller; the others are released with
    // the chain.
    void release(std::size_t used) { head_ = used < made_ ? at(used) : nullptr; }
    std::size_t made() const { return made_; }

  private:
    static constexpr unsigned kMarkEvery = 8;
    // A block of marks stays below the size at which the allocator treats a request as
    // large (1024 bytes with glibc).
    static constexpr unsigned kMarksPerBlock = 120;
    struct MarkBlock {
        _qk_cc_run* marks[kMarksPerBlock];
        MarkBlock* next;
    };

    _qk_cc_run* head_ = nullptr;
    MarkBlock* first_block_ = nullptr;
    MarkBlock* last_block_ = nullptr;
    std::size_t blocks_ = 0;
    MarkBlock** directory_ = nullptr;
    _qk_cc_run** link_ = nullptr;
    std::size_t made_ = 0;
    unsigned used_ = kMarksPerBlock;
};

// Makes the list from the linked state. Every component gets its record, in result
// order, and then a stretch of the node chain as its own chain, as many nodes as it
// has runs, so that the allocator's blocks lie component after component, each chain
// in the order it is walked and released. The nodes are then filled in raster order
// (which is chain order), each component's next node at hand. `row_first[i]` is the
// index of the first run of region row i, whose runs end one place before the first
// of the next row (row_first[rows] one past the last end mark). With `drop`, the
// components touching one of its sides get neither record nor nodes, and the nodes of
// the others are made here; the rest of the list is what it would have been. Null
// (all released) when memory runs out.
_qk_cc_line* build_list(LinkState& state, const LabelledRun* runs, const unsigned* row_first,
                        unsigned short top, unsigned rows, NodeChain& nodes, const _qk_rect* drop) {
    _qk_cc_line* list = QKCCLineNew(nullptr);
    if (!list) return nullptr;
    if (state.count == 0) return list;
    QkScratch<unsigned> order(state.count);         // creation numbers in result order
    QkScratch<_qk_cc_run*> next_node(state.count);  // by creation number: its next node
    if (!order.ok() || !next_node.ok()) {
        QKCCLineFree(list);
        return nullptr;
    }
    Component* parts = state.parts();
    // The result order: the open components in creation order, then the closed ones.
    unsigned finals = 0;
    for (unsigned id = state.open_head; id != kNone; id = parts[id].open_next)
        order[finals++] = id;
    for (unsigned id = state.closed_head; id != kNone; id = parts[id].closed_next)
        order[finals++] = id;
    if (drop) {
        unsigned kept = 0;
        std::size_t kept_runs = 0;
        for (unsigned n = 0; n < finals; ++n) {
            const Component& c = parts[order[n]];
            if (cc_box_touches_side(c.left, c.top, c.right, c.bottom, *drop)) continue;
            order[kept++] = order[n];
            kept_runs += c.run_count();
        }
        finals = kept;
        if (!nodes.make(kept_runs)) {
            QKCCLineFree(list);
            return nullptr;
        }
    }
    // The nodes that the guess fell short of.
    std::size_t needed = 0;
    for (unsigned n = 0; n < finals; ++n)
        needed += parts[order[n]].run_count();
    if (needed > nodes.made() && !nodes.make(needed - nodes.made())) {
        QKCCLineFree(list);
        return nullptr;
    }
    if (!nodes.index()) {
        QKCCLineFree(list);
        return nullptr;
    }
    _qk_cc* previous = nullptr;
    for (unsigned n = 0; n < finals; ++n) {
        _qk_cc* cc = qk_alloc<_qk_cc>();
        if (!cc) {
            QKCCLineFree(list);
            return nullptr;
        }
        const Component& c = parts[order[n]];
        cc->rect = _qk_rect{c.left, c.top, c.right, c.bottom};
        cc->pixel_count = c.pixel_count();
        cc->prev = previous;
        if (previous)
            previous->next = cc;
        else
            list->head = cc;
        previous = cc;
    }
    list->tail = previous;
    // Each component's first and last node, found before any chain is cut off: the
    // first is the node after the last of the component before.
    std::size_t number = 0;
    _qk_cc_run* first = finals ? nodes.at(0) : nullptr;
    _qk_cc* cc = list->head;
    for (unsigned n = 0; n < finals; ++n, cc = cc->next) {
        const unsigned count = parts[order[n]].run_count();
        cc->first_run = first;
        next_node[order[n]] = first;
        number += count;
        cc->last_run = nodes.after(first, count - 1, number - 1);
        first = cc->last_run->next;
    }
    nodes.release(number);
    for (cc = list->head; cc; cc = cc->next)
        cc->last_run->next = nullptr;
    // Parents are older than their children, so one pass in creation order points
    // every component straight at its root.
    for (unsigned id = 0; id < state.count; ++id)
        parts[id].parent = parts[parts[id].parent].parent;
    for (unsigned i = 0; i < rows; ++i) {
        const unsigned short row = static_cast<unsigned short>(top + i);
        for (unsigned index = row_first[i]; index + 1 < row_first[i + 1]; ++index) {
            const LabelledRun& run = runs[index];
            _qk_cc_run*& slot = next_node[parts[run.label].parent];
            _qk_cc_run* filled = slot;
            if (!filled) continue;  // a dropped component's run
            filled->start = run.start;
            filled->end = run.end;
            filled->row = row;
            slot = filled->next;
            // The component's next node is written next time: start loading it.
            __builtin_prefetch(slot, 1);
        }
    }
    return list;
}

}  // namespace

_qk_cc_line* link_image_rows(_qk_image* image, const _qk_rect& region, unsigned char color,
                             bool diagonal, const _qk_rect* drop_touching) {
    // The same rectangles as the run encoder accepts, so that the same images are
    // refused.
    if (!qk_rect_inside_image(image, &region)) return nullptr;
    if (region.left == region.right || region.top == region.bottom) return QKCCLineNew(nullptr);
    const unsigned rows = static_cast<unsigned>(region.bottom - region.top);
    const unsigned width = static_cast<unsigned>(region.right - region.left);
    const bool set_pixels = color != 0;
    // Without components to drop every run gets its node, about as many made now as
    // there are runs; with them only the runs of the components kept, made once they
    // are known.
    const std::size_t run_guess = extract_region_run_estimate(image, region, set_pixels);
    NodeChain nodes;
    if (!drop_touching && !nodes.make(run_guess)) return nullptr;

    // The boundaries of one row (at most one per pixel and one at the end), the index
    // of the first run of every row, and the runs of the whole region with their
    // components, each row's followed by an end mark, one more before the first row.
    QkScratch<unsigned short> boundaries(width + 1u + kBoundarySlack);
    QkScratch<unsigned> row_first(rows + 1u);
    GrowingArray<LabelledRun> runs;
    LinkState state;
    // At most one run in two pixels of a row, and a component for each run.
    const std::size_t most_runs = std::size_t{rows} * ((width + 1) / 2);
    state.component_limit = most_runs;
    state.component_guess = std::max(kComponentsGuess, run_guess / kRunsPerComponentGuess);
    // The runs' array grows, should the guess fall short, before a row that would not
    // fit: room for the row's runs, its end mark, and the end mark before the first row.
    const std::size_t most_slots = most_runs + rows + 1;
    const std::size_t slots = std::min(most_slots, run_guess + rows + 1 + width);
    if (!boundaries.ok() || !row_first.ok() || !runs.reserve(slots, slots, most_slots))
        return nullptr;

    unsigned short* const bounds_end = boundaries.get() + boundaries.size();
    const unsigned slack = diagonal ? 1 : 0;
    LabelledRun* above = runs.get();  // the runs of the row above, up to their end mark
    *above = kEndMark;
    LabelledRun* line = above + 1;  // where the runs of the current row go
    unsigned sweep_mark = 0;
    for (unsigned i = 0; i < rows; ++i) {
        const unsigned short row = static_cast<unsigned short>(region.top + i);
        if (i + 1 < rows)
            extract_row_prefetch(image->line_table[row + 1], region.left, region.right);
        const unsigned short* bounds = extract_row_runs(image->line_table[row], region.left,
                                                        region.right, set_pixels, bounds_end);
        const unsigned run_count = static_cast<unsigned>(bounds_end - bounds) / 2;
        {
            const LabelledRun* base = runs.get();
            const std::size_t used = static_cast<std::size_t>(line - base);
            if (!runs.reserve(used + run_count + 1, slots, most_slots)) return nullptr;
            above = runs.get() + (above - base);
            line = runs.get() + used;
        }
        row_first[i] = static_cast<unsigned>(line - runs.get());
        if (run_count == 0) {
            state.close_all();
            sweep_mark = i;
        } else if (i - sweep_mark == kClosingSweepRows) {
            state.sweep(row);
            sweep_mark = i;
        }
        const LabelledRun* touch = above;  // the first run above that may touch
        for (unsigned k = 0; k < run_count; ++k) {
            const unsigned short u = bounds[2 * k];
            const unsigned short v = bounds[2 * k + 1];
            // A run [a, b) above touches [u, v) when a < v + slack and u < b + slack.
            // The end mark stops both walks: its end is past every u, and its start
            // at or past every limit, which is cut to it so as to stay below it (no
            // run starts there).
            const unsigned limit = std::min<unsigned>(v + slack, kEndMark.start);
            while (touch->end + slack <= u)
                ++touch;
            unsigned keeper;
            if (touch->start < limit) {
                // The first touching run's component, then any other one fused with
                // it, the older one kept.
                keeper = state.root(touch->label);
                for (const LabelledRun* other = touch + 1; other->start < limit; ++other) {
                    const unsigned owner = state.root(other->label);
                    if (owner == keeper) continue;
                    if (owner < keeper) {
                        state.fuse(owner, keeper);
                        keeper = owner;
                    } else {
                        state.fuse(keeper, owner);
                    }
                }
                Component& c = state.parts()[keeper];
                c.left = std::min(c.left, u);
                c.right = std::max(c.right, v);
                c.bottom = static_cast<unsigned short>(row + 1);
                c.tally += run_tally(v - u);
            } else {
                keeper = state.open_new(row, u, v);
                if (keeper == kNone) return nullptr;
            }
            line[k] = LabelledRun{u, v, keeper};
        }
        line[run_count] = kEndMark;
        above = line;
        line += run_count + 1;
    }
    row_first[rows] = static_cast<unsigned>(line - runs.get());
    return build_list(state, runs.get(), row_first.get(), region.top, rows, nodes, drop_touching);
}
