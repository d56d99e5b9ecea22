#ifndef QKPAGE_SKEW_H
#define QKPAGE_SKEW_H

// The skew of a page: the angle by which its text lines are turned from the horizontal.
// Internal to the page analysis.

#include <vector>

#include "pieces.h"

namespace qkpage {

// The largest skew looked for, in degrees either way.
constexpr double kMaxSkewDegrees = 8.0;

// The angle, in degrees, by which the text lines of the page are turned clockwise (their
// right ends lower), from the bottoms of its text pieces: the angle at which the bottoms,
// sheared level, pile up most sharply on few rows (the largest sum of squared counts of
// a row histogram), searched coarse to fine. 0 when the page has fewer than
// kMinSkewPieces text pieces. `height` is the page's height in pixels.
double EstimateSkew(const std::vector<Piece>& pieces, const TextScale& scale, int height);

// Fewer text pieces than this say too little about the skew.
constexpr int kMinSkewPieces = 20;

}  // namespace qkpage

#endif
