// Fuzz target for component list editing: random sequences of ordered insertions,
// removals (released or handed back), sorts, appends (of a list into itself too),
// splits by a rectangle, copies and refreshes over a few lists. After every step each
// list's chain must be consistent (head, tail and every link both ways) and hold exactly
// the components a plain model says, in the model's order; the recorded counts follow
// the documented rules. Components are never lost or released twice (the sanitizers and
// the leak check watch that).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cc/cc_internal.h"
#include "cc_order_reference.h"
#include "frame/frame_internal.h"
#include "fuzz_input.h"
#include "qktoolbox.h"

namespace {

namespace ref = cc_order_reference;

struct ModelList {
    _qk_cc_line* list;
    std::vector<_qk_cc*> order;
    unsigned short count;  // the cc_count the list should record
};

_qk_cc* new_cc(FuzzInput& in) {
    _qk_cc* cc = qk_alloc<_qk_cc>();
    check(cc != nullptr);
    const auto left = static_cast<unsigned short>(in.in(0, 12)),
               top = static_cast<unsigned short>(in.in(0, 12));
    cc->rect = {left, top, static_cast<unsigned short>(left + in.in(0, 6)),
                static_cast<unsigned short>(top + in.in(0, 6))};
    cc->height = static_cast<unsigned short>(cc->rect.bottom - cc->rect.top);
    cc->width = static_cast<unsigned short>(cc->rect.right - cc->rect.left);
    cc->pixel_count = static_cast<unsigned short>(in.in(0, 9));
    return cc;
}

unsigned short refreshed(const std::vector<_qk_cc*>& order) {
    return static_cast<unsigned short>(order.size() < kCCCountCap ? order.size() : kCCCountCap);
}

void check_chain(const ModelList& m) {
    const _qk_cc_line* list = m.list;
    const _qk_cc* prev = nullptr;
    size_t i = 0;
    for (const _qk_cc* cc = list->head; cc; prev = cc, cc = cc->next, ++i) {
        check(i < m.order.size() && cc == m.order[i]);
        check(cc->prev == prev);
    }
    check(i == m.order.size() && list->tail == prev);
    check(list->cc_count == m.count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    std::vector<ModelList> lists;
    std::vector<_qk_cc*> loose;  // components handed back by a removal
    for (int i = 0; i < 2; ++i)
        lists.push_back({QKCCLineNew(nullptr), {}, 0});

    for (int step = 0; step < 40 && !in.empty(); ++step) {
        ModelList& m = lists[in.byte() % lists.size()];
        const int code = in.byte() % 4 == 0 ? in.byte() : 100 + in.in(0, 12);
        switch (in.byte() % 8) {
            case 0: {  // insert a new or a loose component
                _qk_cc* cc;
                if (!loose.empty() && in.byte() & 1) {
                    cc = loose.back();
                    loose.pop_back();
                } else {
                    cc = new_cc(in);
                }
                const bool refresh = in.byte() & 1;
                QKCCLineInsertCC(m.list, cc, static_cast<unsigned char>(code), refresh);
                ref::TranscribedInsert(m.order, cc, code);
                if (refresh) m.count = refreshed(m.order);
                break;
            }
            case 1: {  // remove one, released or handed back
                if (m.order.empty()) break;
                const size_t k = in.byte() % m.order.size();
                _qk_cc* cc = m.order[k];
                const bool release = in.byte() & 1, refresh = in.byte() & 1;
                QKCCLineRemoveCC(m.list, cc, release, refresh);
                m.order.erase(m.order.begin() + static_cast<std::ptrdiff_t>(k));
                if (!release) {
                    check(cc->prev == nullptr && cc->next == nullptr);
                    loose.push_back(cc);
                }
                if (refresh) m.count = refreshed(m.order);
                break;
            }
            case 2: {  // sort
                QKCCLineSort(m.list, static_cast<unsigned char>(code));
                if (code != 0 && m.count >= 2) {
                    m.order = ref::TranscribedSort(m.order, code);
                    m.count = refreshed(m.order);
                }
                break;
            }
            case 3: {  // append another list (or the list itself)
                ModelList& other = lists[in.byte() % lists.size()];
                QKCCLineMerge(m.list, other.list, static_cast<unsigned char>(code));
                if (&other == &m || other.order.empty()) break;
                m.count = static_cast<unsigned short>(m.order.empty() ? other.count
                                                                      : m.count + other.count);
                m.order.insert(m.order.end(), other.order.begin(), other.order.end());
                other.order.clear();
                other.count = 0;
                if (code != 0 && m.count >= 2) {
                    m.order = ref::TranscribedSort(m.order, code);
                    m.count = refreshed(m.order);
                }
                break;
            }
            case 4: {  // split by a rectangle
                _qk_rect rect{static_cast<unsigned short>(in.in(0, 14)),
                              static_cast<unsigned short>(in.in(0, 14)),
                              static_cast<unsigned short>(in.in(0, 20)),
                              static_cast<unsigned short>(in.in(0, 20))};
                _qk_cc_line* moved = QKCCLineBreak(m.list, &rect);
                std::vector<_qk_cc*> kept, taken;
                for (_qk_cc* cc : m.order)
                    (QKRectIn(&cc->rect, &rect, 3) ? taken : kept).push_back(cc);
                m.order = kept;
                m.count = refreshed(kept);
                check((moved != nullptr) == !taken.empty());
                if (moved) {
                    std::vector<_qk_cc*> reversed(taken.rbegin(), taken.rend());
                    lists.push_back({moved, reversed, refreshed(reversed)});
                }
                break;
            }
            case 5: {  // copies keep the order, the rectangles and the summary
                _qk_cc_line* copy = QKCCLineCopy(m.list, in.byte() & 1);
                check(copy != nullptr && copy->cc_count == m.list->cc_count);
                const _qk_cc* cc = copy->head;
                for (const _qk_cc* original : m.order) {
                    check(cc && QKRectEqu(const_cast<_qk_rect*>(&cc->rect),
                                          const_cast<_qk_rect*>(&original->rect)));
                    cc = cc->next;
                }
                check(cc == nullptr);
                QKCCLineFree(copy);
                break;
            }
            case 6:
                cc_line_refresh(m.list);
                m.count = refreshed(m.order);
                break;
            default:  // a list released and replaced by a new one
                if (lists.size() > 2 && in.byte() & 1) {
                    QKCCLineFree(m.list);
                    m = lists.back();
                    lists.pop_back();
                }
        }
        for (const ModelList& each : lists)
            check_chain(each);
    }
    for (ModelList& m : lists)
        QKCCLineFree(m.list);
    for (_qk_cc* cc : loose)
        QKCCFree(cc);
    return 0;
}
