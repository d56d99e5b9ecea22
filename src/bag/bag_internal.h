#ifndef QK_BAG_INTERNAL_H
#define QK_BAG_INTERNAL_H

// The scores that order a bag's two lists, shared by the fill and its tests.

#include "qktoolbox.h"

// Scores of a _qk_rect element. Horizontal: width * ln(height + 1); vertical:
// height * ln(width + 1), the differences taken as integers. A list is sorted by
// descending score, equal scores keeping their order: the order of QKListSort with the
// compare function that gives 1 when score(a) < score(b), -1 when score(a) > score(b)
// and 0 otherwise.
double bag_horizontal_score(void* rect);
double bag_vertical_score(void* rect);

#endif
