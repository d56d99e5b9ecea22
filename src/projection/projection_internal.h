#ifndef QK_PROJECTION_INTERNAL_H
#define QK_PROJECTION_INTERNAL_H

// The two halves of the component-list projection, shared with the projection cuts.

#include "qktoolbox.h"

// Adds the horizontal profile of the list to values[y - list.top] for the rows y of
// the list's rectangle: each component adds 1 (QK_PROJ_COUNT), its width
// (QK_PROJ_EXTENT, or neither weighting bit), or its pixels on the row
// (QK_PROJ_PIXELS, read from its row region, which is built when missing) on every row
// of its box. Rows outside the list's rectangle are not written. A null list or array
// does nothing. False when a component's regions could not be built for lack of
// memory; that component then adds nothing.
bool cc_line_row_profile(_qk_cc_line* list, int flags, unsigned short* values);

// The same per column x of the list's rectangle, at values[x - list.left], with the
// component's height and its column region.
bool cc_line_column_profile(_qk_cc_line* list, int flags, unsigned short* values);

// The number of rows, or of columns, of a list's rectangle: 0 when its far edge lies
// before its near one (the empty rectangle of a list without components).
unsigned short cc_line_profile_length(const _qk_cc_line& list, bool rows);

#endif
