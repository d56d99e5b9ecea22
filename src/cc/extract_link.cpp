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
// Run nodes are made at the end, walking the runs in raster order and appending each
// to its final component, so every chain is in (row, start) order without any merge
// of chains when components fuse.

#include "cc/extract_internal.h"
#include "frame/frame_internal.h"

namespace {

constexpr unsigned kNone = 0xFFFFFFFFu;

// Runs per component expected at first; a text page has some 20 to 30.
constexpr std::size_t kRunsPerComponentGuess = 16;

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
    unsigned short pixel_count;
};

struct LinkState {
    Component* parts = nullptr;  // `capacity` records, grown on demand
    std::size_t capacity = 0;
    unsigned count = 0;  // components created
    unsigned open_head = kNone;
    unsigned open_tail = kNone;
    unsigned closed_head = kNone;

    LinkState() = default;
    LinkState(const LinkState&) = delete;
    LinkState& operator=(const LinkState&) = delete;
    ~LinkState() { qk_free(parts); }

    // Room for `wanted` records (never more than `limit`, the number of runs); a page
    // of text has far fewer components than runs, so the array starts small and
    // doubles. False when memory runs out.
    bool reserve(std::size_t wanted, std::size_t limit) {
        if (wanted <= capacity) return true;
        std::size_t grown = capacity ? 2 * capacity : wanted;
        if (grown < wanted) grown = wanted;
        if (grown > limit) grown = limit;
        void* block =
            QKMemRealloc(qk_pool_id, parts, static_cast<unsigned long>(grown * sizeof(Component)));
        if (!block) return false;
        parts = static_cast<Component*>(block);
        capacity = grown;
        return true;
    }

    // The live component that `id` now belongs to (path halving; parents are older).
    unsigned root(unsigned id) {
        while (parts[id].parent != id) {
            unsigned up = parts[parts[id].parent].parent;
            parts[id].parent = up;
            id = up;
        }
        return id;
    }

    void unlink_open(unsigned id) {
        Component& c = parts[id];
        if (c.open_prev != kNone)
            parts[c.open_prev].open_next = c.open_next;
        else
            open_head = c.open_next;
        if (c.open_next != kNone)
            parts[c.open_next].open_prev = c.open_prev;
        else
            open_tail = c.open_prev;
    }

    unsigned open_new(unsigned short row, unsigned short start, unsigned short end) {
        unsigned id = count++;
        Component& c = parts[id];
        c.parent = id;
        c.open_prev = open_tail;
        c.open_next = kNone;
        c.closed_next = kNone;
        c.left = start;
        c.right = end;
        c.top = row;
        c.bottom = static_cast<unsigned short>(row + 1);
        c.pixel_count = 0;
        if (open_tail != kNone)
            parts[open_tail].open_next = id;
        else
            open_head = id;
        open_tail = id;
        return id;
    }

    // Fuses the younger component `gone` into the older `keeper`.
    void fuse(unsigned keeper, unsigned gone) {
        Component& k = parts[keeper];
        Component& g = parts[gone];
        unlink_open(gone);
        g.parent = keeper;
        if (g.left < k.left) k.left = g.left;
        if (g.top < k.top) k.top = g.top;
        if (g.right > k.right) k.right = g.right;
        if (g.bottom > k.bottom) k.bottom = g.bottom;
        k.pixel_count = static_cast<unsigned short>(k.pixel_count + g.pixel_count);
    }

    // An empty row: the whole open list goes in front of the closed list, keeping its
    // order.
    void close_all() {
        if (open_head == kNone) return;
        for (unsigned id = open_head; id != open_tail; id = parts[id].open_next)
            parts[id].closed_next = parts[id].open_next;
        parts[open_tail].closed_next = closed_head;
        closed_head = open_head;
        open_head = open_tail = kNone;
    }

    // The sweep: every open component that received no run in the row above `row`
    // goes to the front of the closed list, one after the other in open-list order.
    void sweep(unsigned short row) {
        unsigned id = open_head;
        while (id != kNone) {
            unsigned next = parts[id].open_next;
            if (parts[id].bottom < row) {
                unlink_open(id);
                parts[id].closed_next = closed_head;
                closed_head = id;
            }
            id = next;
        }
    }
};

// Makes the list from the linked state: one record per final component in result
// order, then one node per run in raster order. Null (all released) when memory runs
// out.
_qk_cc_line* build_list(LinkState& state, _qk_run_region* runs, const unsigned* labels) {
    _qk_cc_line* list = QKCCLineNew(nullptr);
    if (!list) return nullptr;
    if (state.count == 0) return list;
    // Per component, by creation number: its root, its record, the last node of its
    // chain so far (dense arrays, so that appending does not visit the records).
    QkScratch<unsigned> root_of(state.count);
    QkScratch<_qk_cc*> record_of(state.count);
    QkScratch<_qk_cc_run*> tail_of(state.count);
    if (!root_of.ok() || !record_of.ok() || !tail_of.ok()) {
        QKCCLineFree(list);
        return nullptr;
    }
    Component* parts = state.parts;
    auto add_record = [&](unsigned id) {
        _qk_cc* cc = qk_alloc<_qk_cc>();
        if (!cc) return false;
        const Component& c = parts[id];
        QKRectAssign(&cc->rect, c.left, c.top, c.right, c.bottom);
        cc->pixel_count = c.pixel_count;
        cc->prev = list->tail;
        if (list->tail)
            list->tail->next = cc;
        else
            list->head = cc;
        list->tail = cc;
        record_of[id] = cc;
        return true;
    };
    for (unsigned id = state.open_head; id != kNone; id = parts[id].open_next)
        if (!add_record(id)) {
            QKCCLineFree(list);
            return nullptr;
        }
    for (unsigned id = state.closed_head; id != kNone; id = parts[id].closed_next)
        if (!add_record(id)) {
            QKCCLineFree(list);
            return nullptr;
        }
    // Parents are older than their children, so one pass in creation order finds
    // every component's root.
    for (unsigned id = 0; id < state.count; ++id) {
        const unsigned parent = parts[id].parent;
        root_of[id] = parent == id ? id : root_of[parent];
    }

    bool complete = true;
    std::size_t index = 0;
    for (unsigned i = 0; i < runs->line_count && complete; ++i) {
        const _qk_run_line& line = runs->lines[i];
        const unsigned short row = static_cast<unsigned short>(runs->rect.top + i);
        for (unsigned k = 0; k < line.run_count; ++k, ++index) {
            _qk_cc_run* node = qk_alloc<_qk_cc_run>();
            if (!node) {
                complete = false;
                break;
            }
            node->start = line.runs[k].start;
            node->end = line.runs[k].end;
            node->row = row;
            const unsigned id = root_of[labels[index]];
            if (tail_of[id])
                tail_of[id]->next = node;
            else
                record_of[id]->first_run = node;
            tail_of[id] = node;
        }
    }
    // The chains are linked from their records (also when incomplete, so that the
    // release below finds every node).
    for (unsigned id = 0; id < state.count; ++id)
        if (record_of[id]) record_of[id]->last_run = tail_of[id];
    if (!complete) {
        QKCCLineFree(list);
        return nullptr;
    }
    return list;
}

}  // namespace

_qk_cc_line* link_runs(_qk_run_region* runs, bool diagonal) {
    std::size_t total = 0;
    for (unsigned i = 0; i < runs->line_count; ++i)
        total += runs->lines[i].run_count;
    if (total == 0) return QKCCLineNew(nullptr);

    QkScratch<unsigned> labels(total);  // the component each run was given
    LinkState state;
    if (!labels.ok() || !state.reserve(total / kRunsPerComponentGuess + 64, total)) return nullptr;

    const unsigned slack = diagonal ? 1 : 0;
    const _qk_run* above = nullptr;  // the runs of the row above and their labels
    const unsigned* above_labels = nullptr;
    unsigned above_count = 0;
    unsigned sweep_mark = 0;
    std::size_t offset = 0;
    for (unsigned i = 0; i < runs->line_count; ++i) {
        const _qk_run_line& line = runs->lines[i];
        const unsigned short row = static_cast<unsigned short>(runs->rect.top + i);
        if (line.run_count == 0) {
            state.close_all();
            sweep_mark = i;
            above_count = 0;
            continue;
        }
        if (i - sweep_mark == kClosingSweepRows) {
            state.sweep(row);
            sweep_mark = i;
        }
        unsigned* line_labels = labels.get() + offset;
        unsigned first_touch = 0;  // first run above that may touch the current run
        for (unsigned k = 0; k < line.run_count; ++k) {
            const unsigned u = line.runs[k].start;
            const unsigned v = line.runs[k].end;
            // Runs above touch [u, v) when a < v + slack and u < b + slack.
            while (first_touch < above_count && above[first_touch].end + slack <= u)
                ++first_touch;
            unsigned keeper = kNone;
            for (unsigned m = first_touch; m < above_count && above[m].start < v + slack; ++m) {
                unsigned owner = state.root(above_labels[m]);
                if (keeper == kNone) {
                    keeper = owner;
                } else if (owner != keeper) {
                    if (owner < keeper) {
                        state.fuse(owner, keeper);
                        keeper = owner;
                    } else {
                        state.fuse(keeper, owner);
                    }
                }
            }
            if (keeper == kNone) {
                if (state.count == state.capacity && !state.reserve(state.count + 1, total))
                    return nullptr;
                keeper = state.open_new(row, line.runs[k].start, line.runs[k].end);
            } else {
                Component& c = state.parts[keeper];
                if (line.runs[k].start < c.left) c.left = line.runs[k].start;
                if (line.runs[k].end > c.right) c.right = line.runs[k].end;
                c.bottom = static_cast<unsigned short>(row + 1);
            }
            state.parts[keeper].pixel_count =
                static_cast<unsigned short>(state.parts[keeper].pixel_count + (v - u));
            line_labels[k] = keeper;
        }
        above = line.runs;
        above_labels = line_labels;
        above_count = line.run_count;
        offset += line.run_count;
    }
    return build_list(state, runs, labels.get());
}
