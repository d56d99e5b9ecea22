#ifndef QKPAGE_WHITESPACE_H
#define QKPAGE_WHITESPACE_H

// The tall clear strips of a page that separate columns and table cells, found in the
// level frame on a coarse grid of the page's pieces. Internal to the page analysis.

#include <cstdint>
#include <utility>
#include <vector>

#include "pieces.h"

namespace qkpage {

// A separator is at least this many text heights wide and its clear cells reach at least
// kSeparatorHeights text heights up and down within the page's content: a gutter or a
// gap between table columns, not the space between words, which is narrower, nor a
// wide gap in one loose line, which rows above and below close.
constexpr float kSeparatorWidths = 1.5f;
constexpr float kSeparatorHeights = 6.0f;

class Separators {
  public:
    // The strips that no mark, text or large piece covers; `vertical_rules` (level
    // boxes) separate where they are, whatever their width.
    Separators(const std::vector<Piece>& pieces, const std::vector<LevelBox>& vertical_rules,
               const TextScale& scale);

    // Whether a separator lies between x0 and x1 (x0 < x1) at the height y.
    bool between(float x0, float x1, float y) const;

    // The separators' stretches on the grid's bands, for pictures and tests: level
    // boxes, one per band and stretch.
    std::vector<LevelBox> strips() const;

  private:
    int band_of(float y) const;
    float cell_ = 1;
    float band_ = 1;
    float x_origin_ = 0;
    float y_origin_ = 0;
    int columns_ = 0;
    int bands_ = 0;
    int min_cells_ = 1;
    // For each band, the separators as cell ranges [first, end), left to right.
    std::vector<std::uint32_t> band_start_;
    std::vector<std::pair<int, int>> runs_;
};

}  // namespace qkpage

#endif
