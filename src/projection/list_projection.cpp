// Projection profiles of component lists, under three weightings of the components.

#include <algorithm>

#include "cc/cc_internal.h"
#include "projection/projection_internal.h"

namespace {

// A row profile runs across the rows a component spans and weighs it by its width; a
// column profile the other way round.
struct RowProfile {
    using Axis = CCAlongRows;
    static unsigned short box_weight(const _qk_cc& cc) { return cc.width; }
};

struct ColumnProfile {
    using Axis = CCAlongColumns;
    static unsigned short box_weight(const _qk_cc& cc) { return cc.height; }
};

// The sum is cut back to 16 bits, so it wraps past 65535: 65530 plus 10 leaves 4.
inline void add_to(unsigned short& value, unsigned int amount) {
    value = static_cast<unsigned short>(value + amount);
}

// Walks the linked components once and adds each to the entries its box crosses. Entries are added
// to, not set, so the caller must clear the array first unless it wants to accumulate.
template <typename Profile>
bool add_list_profile(_qk_cc_line* list, int flags, unsigned short* values) {
    using Axis = typename Profile::Axis;
    if (!list || !values) return true;
    const unsigned int base = Axis::cross_lo(list->rect);
    const unsigned int limit = Axis::cross_hi(list->rect);
    // Counting and extent both override the pixel weighting when their bits are set with it.
    const bool pixels = !(flags & (QK_PROJ_COUNT | QK_PROJ_EXTENT)) && (flags & QK_PROJ_PIXELS);
    bool complete = true;
    for (_qk_cc* cc = list->head; cc; cc = cc->next) {
        const unsigned int first = Axis::cross_lo(cc->rect);
        if (pixels) {
            const _qk_run_region* region = QKCCRunRegionGet(cc, Axis::kRegion);
            // A component keeps no row region only when its regions could not be built.
            if (!cc->row_region) complete = false;
            const unsigned int count = region && region->lines ? region->line_count : 0;
            // Line i of the region belongs to position first + i. Each is tested against the
            // list's rectangle before the subtraction, which is unsigned and would wrap for
            // positions before base.
            for (unsigned int i = 0; i < count; ++i)
                if (first + i >= base && first + i < limit)
                    add_to(values[first + i - base], region->lines[i].run_length);
            continue;
        }
        const unsigned int weight = (flags & QK_PROJ_COUNT) ? 1 : Profile::box_weight(*cc);
        // Clips the box to the list's rectangle. With base 10, limit 20 and a box over 8 to 13,
        // values[0] to values[2] gain the weight; a box wholly outside gives from >= to and adds
        // nothing.
        const unsigned int from = std::max(first, base);
        const unsigned int to = std::min<unsigned int>(Axis::cross_hi(cc->rect), limit);
        for (unsigned int p = from; p < to; ++p)
            add_to(values[p - base], weight);
    }
    return complete;
}

}  // namespace

bool cc_line_row_profile(_qk_cc_line* list, int flags, unsigned short* values) {
    return add_list_profile<RowProfile>(list, flags, values);
}

bool cc_line_column_profile(_qk_cc_line* list, int flags, unsigned short* values) {
    return add_list_profile<ColumnProfile>(list, flags, values);
}

unsigned short cc_line_profile_length(const _qk_cc_line& list, bool rows) {
    const unsigned short from = rows ? list.rect.top : list.rect.left;
    const unsigned short to = rows ? list.rect.bottom : list.rect.right;
    return to > from ? static_cast<unsigned short>(to - from) : 0;
}

// Rows win when both direction bits are set, and with neither the array stays untouched. The
// completeness result is dropped here; profile_cuts calls the two halves directly because it needs
// it.
void QKCCLineProjection(_qk_cc_line* cc_line, int flags, unsigned short* values) {
    if (flags & QK_PROJ_ROWS)
        cc_line_row_profile(cc_line, flags, values);
    else if (flags & QK_PROJ_COLUMNS)
        cc_line_column_profile(cc_line, flags, values);
}
