// Projection cuts of component lists: the runs of their row and column profiles as
// arrays of runs.

#include "frame/frame_internal.h"
#include "projection/projection_internal.h"

namespace {

// The release function of the arrays' elements, in the shape the array calls.
unsigned char release_run(void* run) {
    return QKRunFree(static_cast<_qk_run*>(run));
}

// The runs of the list's row (or column) profile, in page coordinates, each a new run
// in an array that owns them; null when memory runs out (nothing is kept).
_qk_array* profile_cuts(_qk_cc_line* list, int flags, bool rows) {
    const unsigned short length = cc_line_profile_length(*list, rows);
    QkScratch<unsigned short> profile(length);
    QkScratch<unsigned short> found(length + 1u);  // (length + 1) / 2 runs at most
    if (!profile.ok() || !found.ok()) return nullptr;
    const bool complete = rows ? cc_line_row_profile(list, flags, profile.get())
                               : cc_line_column_profile(list, flags, profile.get());
    if (!complete) return nullptr;
    const unsigned char above = (flags & QK_PROJ_CUT_EMPTY) ? 0 : 1;
    const unsigned short count = QKRunsGet(profile.get(), length, found.get(), above, 0, 0);
    const unsigned short offset = rows ? list->rect.top : list->rect.left;

    _qk_array* cuts = QKArrayInit(count);
    if (!cuts) return nullptr;
    if (QKArrayGetSize(cuts) != count) {  // the slots could not be had
        QKArrayDestroy(cuts);
        return nullptr;
    }
    QKArraySetElementFreeFunction(cuts, release_run);
    for (unsigned int i = 0; i < count; ++i) {
        _qk_run* run = QKRunNew(found[2 * i] + offset, found[2 * i + 1] + offset);
        if (!run) {
            QKArrayDestroy(cuts);
            return nullptr;
        }
        QKArraySetElement(cuts, run, static_cast<int>(i));
    }
    return cuts;
}

}  // namespace

void QKCCLineGetProjectionCuts(_qk_cc_line* cc_line, int flags, _qk_array** row_cuts,
                               _qk_array** column_cuts) {
    if (row_cuts) *row_cuts = cc_line ? profile_cuts(cc_line, flags, true) : nullptr;
    if (column_cuts) *column_cuts = cc_line ? profile_cuts(cc_line, flags, false) : nullptr;
}
