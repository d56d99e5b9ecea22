// Searches of a list for the component at an edge of a rectangle that touches a
// point, and the rectangle distance from a rectangle to the nearest components.

#include <algorithm>

#include "cc/cc_internal.h"

namespace {

// The last component of `list` that starts at the low edge of `rect` along the axis
// (kFromLow), or ends at its high edge, without reaching the opposite edge, and whose
// line `across` has a run ending (kFromLow) or starting at `along`. Only components
// that pass the box tests get their regions built.
template <typename Axis, bool kFromLow>
_qk_cc* find_edge_cc(unsigned short along, unsigned short across, const _qk_rect* rect,
                     _qk_cc_line* list) {
    if (!rect || !list) return nullptr;
    const unsigned short edge = kFromLow ? Axis::lo(*rect) : Axis::hi(*rect);
    const unsigned short opposite = kFromLow ? Axis::hi(*rect) : Axis::lo(*rect);
    if (along == edge) return nullptr;
    _qk_cc* found = nullptr;
    for (_qk_cc* cc = list->head; cc; cc = cc->next) {
        const _qk_rect& box = cc->rect;
        if ((kFromLow ? Axis::lo(box) : Axis::hi(box)) != edge) continue;
        if (across < Axis::cross_lo(box) || across >= Axis::cross_hi(box)) continue;
        if ((kFromLow ? Axis::hi(box) : Axis::lo(box)) == opposite) continue;
        const _qk_run_line& line =
            cc_region_line(QKCCRunRegionGet(cc, Axis::kRegion), across - Axis::cross_lo(box));
        const auto touches = [&](const _qk_run& run) {
            return (kFromLow ? run.end : run.start) == along;
        };
        if (std::any_of(line.runs, line.runs + line.run_count, touches)) found = cc;
    }
    return found;
}

}  // namespace

_qk_cc* QKFindTopCC(unsigned short x, unsigned short y, _qk_rect* rect, _qk_cc_line* list) {
    return find_edge_cc<CCAlongColumns, true>(y, x, rect, list);
}

_qk_cc* QKFindBottomCC(unsigned short x, unsigned short y, _qk_rect* rect, _qk_cc_line* list) {
    return find_edge_cc<CCAlongColumns, false>(y, x, rect, list);
}

_qk_cc* QKFindLeftCC(unsigned short x, unsigned short y, _qk_rect* rect, _qk_cc_line* list) {
    return find_edge_cc<CCAlongRows, true>(x, y, rect, list);
}

_qk_cc* QKFindRightCC(unsigned short x, unsigned short y, _qk_rect* rect, _qk_cc_line* list) {
    return find_edge_cc<CCAlongRows, false>(x, y, rect, list);
}

int QKCCLineDistanceFromRect(_qk_cc_line* list, _qk_rect* rect, int position_mask,
                             int distance_mode) {
    int nearest = kCCNoDistance;
    if (!list || !rect) return nearest;
    for (_qk_cc* cc = list->head; cc; cc = cc->next)
        if ((QKRectPosition(&cc->rect, rect) & position_mask) == position_mask)
            nearest = std::min(nearest, QKRectDistance(&cc->rect, rect, distance_mode));
    return nearest;
}
