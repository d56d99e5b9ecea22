#ifndef QK_CONTAINERS_INTERNAL_H
#define QK_CONTAINERS_INTERNAL_H

// Operations on the containers shared by their source files and by the bag.

#include "qktoolbox.h"

// Moves `node` out of the main chain of `list` (fixing first and last) to the front of
// the side chain, so that walks of the main chain no longer visit it. element_number
// still counts it. `node` must be in the main chain.
void list_set_aside(_qk_list* list, _qk_list_node* node);

// Appends the side chain after the last node of the main chain (nodes set aside in
// the order P, Q, R come back as R, Q, P), moves `last` to its end and empties the
// side chain, so that a later list_set_aside starts a fresh one. element_number is not
// changed. Nothing happens when the side chain is empty.
void list_restore_aside(_qk_list* list);

// Sorts `list` by descending score, stably: the order QKListSort gives with a compare
// function that is positive when score(a) < score(b) (and makes the same comparisons
// in the same order), but with every element scored once instead of at every
// comparison. A null list is ignored; it never fails.
void list_sort_by_descending_score(_qk_list* list, double (*score)(void*));

#endif
