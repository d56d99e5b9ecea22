#ifndef QK_CC_INTERNAL_H
#define QK_CC_INTERNAL_H

// Operations on component lists shared by the files of the component subsystem and
// by the subsystems built on it.

#include "qktoolbox.h"

// Largest value that a refresh counts `cc_count` up to.
inline constexpr unsigned short kCCCountCap = 30000;

// Recomputes the six summary fields of `list` (rectangle, count, maxima and the means
// of the typical components) from its chain. A null list is ignored. It takes up to
// three scratch blocks from the allocator; when one cannot be had it reaches the same
// result by a slower method, so it never fails (an allocation-failure sweep of a
// caller sees those allocations fail without any effect on the result).
void cc_line_refresh(_qk_cc_line* list);

// Unlinks `cc` from the chain of `list` without touching its own links or the
// summary fields. When the list's head equals its tail the list simply becomes
// empty. `cc` must be in `list`; both must be non-null.
void cc_line_unlink(_qk_cc_line* list, _qk_cc* cc);

// Links a free component in at the head, or at the tail, of the chain of `list`.
// The summary fields are not touched.
void cc_line_push_head(_qk_cc_line* list, _qk_cc* cc);
void cc_line_push_tail(_qk_cc_line* list, _qk_cc* cc);

// Releases a run chain node by node, starting at `first` (null allowed).
void cc_run_chain_free(_qk_cc_run* first);

// The first component from `first` on that does not come strictly before `cc` under
// `sort_mode` (null when all do): where an ordered insertion puts `cc`. For a code
// that is no order, `first` itself.
_qk_cc* cc_order_place(_qk_cc* first, const _qk_cc* cc, unsigned char sort_mode);

// Re-orders the chain of `list` exactly as re-inserting its components one by one,
// in chain order, under `sort_mode` would (equal components end in the reverse of
// their old order; a code that is no order reverses the chain), in O(n log n) time.
// It sorts through scratch arrays and falls back to a merge sort of the chain itself
// when they cannot be had, so it never fails. Nothing else of the list changes.
void cc_line_reorder(_qk_cc_line* list, unsigned char sort_mode);

#endif
