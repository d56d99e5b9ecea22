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

// The components of a list, in its order (none for a null list).
std::vector<Component> ComponentsOf(const _qk_cc_line* list);

// The holes of the kHoleComponents largest components by box area, largest first.
std::vector<ComponentHoles> HolesOfLargest(_qk_cc_line* list);

// The strict peaks of the page's row profile once its small wiggles are smoothed away.
std::vector<RowPeak> RowPeaks(_qk_image* image);

}  // namespace qkpage

#endif
