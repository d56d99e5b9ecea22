#ifndef QKPAGE_MEASURES_H
#define QKPAGE_MEASURES_H

// What the library measures of a page directly: its components with exact pixel counts,
// the holes of its largest components and the peaks of its row profile. Internal to the
// page analysis.

#include <vector>

#include "analysis.h"
#include "qktoolbox.h"

namespace qkpage {

Box BoxOf(const _qk_rect& rect);

// The exact pixel count of a component: its run chain, or its row region once the chain
// has been given up for the regions.
long PixelsOf(const _qk_cc* cc);

// A vertical run of a component: rows [start, end) of one column.
struct ColumnRun {
    int column;
    int start;
    int end;
};

// The vertical runs of a component, column after column, each column's top to bottom:
// what its column region holds, found from its run chain while it has one (a column's
// run begins at a row that covers it under one that does not, and ends where no row
// covers it), so that the regions need not be built; else read from its column region.
std::vector<ColumnRun> ColumnRuns(_qk_cc* cc);

// The components of a list, in its order (none for a null list).
std::vector<Component> ComponentsOf(const _qk_cc_line* list);
std::vector<Component> ComponentsOf(const std::vector<_qk_cc*>& components);

// The components of a list in the order QKCCLineSort gives them with order code 80
// (QK_CC_ORDER_TOP_LEFT): top ascending, then left ascending, components equal in both
// in the reverse of their list order. Two stable counting sorts, by left and then by top,
// of the list reversed give exactly that order, without relinking the list (tested
// against QKCCLineSort).
std::vector<_qk_cc*> TopLeftOrder(_qk_cc_line* list);

// The holes of the kHoleComponents largest components by box area, largest first
// (components of equal area in their given order).
std::vector<ComponentHoles> HolesOfLargest(const std::vector<_qk_cc*>& components);

// The strict peaks of the page's row profile once its small wiggles are smoothed away.
std::vector<RowPeak> RowPeaks(_qk_image* image);

}  // namespace qkpage

#endif
