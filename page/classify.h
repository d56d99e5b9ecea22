#ifndef QKPAGE_CLASSIFY_H
#define QKPAGE_CLASSIFY_H

// What each component of a page is taken for (speck, mark, text, large), from the
// sizes of the page's own text. Internal to the page analysis.

#include <vector>

#include "pieces.h"

namespace qkpage {

// The page's text sizes: `stroke` is the library's stroke width of the page; the height
// is the median height of the components that are neither specks nor marks by their
// size alone (more than two strokes tall, or for solid letters more than one, and at
// least four pixels). A page without such components gets the stroke's height and no
// text: all its components are specks.
TextScale MeasureText(const std::vector<Piece>& pieces, int stroke);

// Sets the role of every piece from its page size: specks (no side longer than the
// stroke), marks (no side as long as half the text height), large (taller than
// kLargeHeights text heights) and text.
void Classify(std::vector<Piece>& pieces, const TextScale& scale);

// Components more than this many text heights tall are not letters of running text:
// display brackets, figures, frames.
constexpr float kLargeHeights = 3.0f;

}  // namespace qkpage

#endif
