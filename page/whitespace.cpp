#include "whitespace.h"

#include <algorithm>
#include <cmath>

namespace qkpage {
namespace {

// The grid: cells a fifth of the text height wide, bands a third of it high, fine enough
// for the narrowest separators and coarse enough to stay small.
constexpr float kCellShare = 0.2f;
constexpr float kBandShare = 0.34f;

using Word = std::uint64_t;
constexpr int kWordBits = 64;

// out[b] = AND (or OR) of in[b + k] for k in [0, length) (AND) or in [b - length + 1, b]
// (OR), over bands; positions outside [0, n) count as 0 for AND and OR alike. By
// doubling: windows of 1, 2, 4, ... bands, then two overlapping windows of the largest
// power of two give any length.
void window(const std::vector<Word>& in, int length, bool conjunction, std::vector<Word>& out) {
    const int n = static_cast<int>(in.size());
    std::vector<Word> power = in, next(n);
    int span = 1;
    while (span * 2 <= length) {
        for (int b = 0; b < n; ++b) {
            const int other = conjunction ? b + span : b - span;
            const Word w = other >= 0 && other < n ? power[other] : 0;
            next[b] = conjunction ? (power[b] & w) : (power[b] | w);
        }
        power.swap(next);
        span *= 2;
    }
    out.assign(n, 0);
    const int shift = length - span;
    for (int b = 0; b < n; ++b) {
        const int other = conjunction ? b + shift : b - shift;
        const Word w = other >= 0 && other < n ? power[other] : 0;
        out[b] = conjunction ? (power[b] & w) : (power[b] | w);
    }
}

}  // namespace

Separators::Separators(const std::vector<Piece>& pieces,
                       const std::vector<LevelBox>& vertical_rules, const TextScale& scale) {
    cell_ = std::max(1.0f, std::round(kCellShare * scale.height));
    band_ = std::max(1.0f, std::round(kBandShare * scale.height));
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    bool any = false;
    for (const Piece& piece : pieces) {
        if (piece.role == Role::kSpeck || piece.role == Role::kRule) continue;
        left = std::min(left, piece.level.left);
        top = std::min(top, piece.level.top);
        right = std::max(right, piece.level.right);
        bottom = std::max(bottom, piece.level.bottom);
        any = true;
    }
    if (!any) return;
    x_origin_ = left;
    y_origin_ = top;
    columns_ = static_cast<int>((right - left) / cell_) + 2;
    bands_ = static_cast<int>((bottom - top) / band_) + 2;
    const int words = (columns_ + kWordBits - 1) / kWordBits;
    // Occupied cells, band-major: a piece covers every cell it touches.
    std::vector<Word> occupied(static_cast<std::size_t>(bands_) * words, 0);
    for (const Piece& piece : pieces) {
        if (piece.role == Role::kSpeck || piece.role == Role::kRule) continue;
        const int c0 = static_cast<int>((piece.level.left - x_origin_) / cell_);
        const int c1 =
            std::min(columns_ - 1, static_cast<int>((piece.level.right - x_origin_) / cell_));
        const int b0 = static_cast<int>((piece.level.top - y_origin_) / band_);
        const int b1 =
            std::min(bands_ - 1, static_cast<int>((piece.level.bottom - y_origin_) / band_));
        for (int b = b0; b <= b1; ++b) {
            Word* row = &occupied[static_cast<std::size_t>(b) * words];
            for (int c = c0; c <= c1;) {
                const int bit = c % kWordBits;
                const int count = std::min(kWordBits - bit, c1 - c + 1);
                const Word mask = count == kWordBits ? ~Word{0} : ((Word{1} << count) - 1) << bit;
                row[c / kWordBits] |= mask;
                c += count;
            }
        }
    }
    // Clear cells whose column stays clear for the separator's height; the grid's bands
    // are the content's, so the margins above and below it do not count.
    const int length =
        std::max(1, static_cast<int>(std::ceil(kSeparatorHeights * scale.height / band_)));
    std::vector<Word> deep(occupied.size(), 0);
    std::vector<Word> column(bands_), runs, reach;
    for (int w = 0; w < words; ++w) {
        for (int b = 0; b < bands_; ++b)
            column[b] = ~occupied[static_cast<std::size_t>(b) * words + w];
        window(column, length, true, runs);
        window(runs, length, false, reach);
        for (int b = 0; b < bands_; ++b)
            deep[static_cast<std::size_t>(b) * words + w] = reach[b] & column[b];
    }
    // Each band's separators: stretches of deep cells at least the separator's width.
    min_cells_ = std::max(1, static_cast<int>(std::floor(kSeparatorWidths * scale.height / cell_)));
    band_start_.assign(bands_ + 1, 0);
    for (int b = 0; b < bands_; ++b) {
        band_start_[b] = static_cast<std::uint32_t>(runs_.size());
        const Word* row = &deep[static_cast<std::size_t>(b) * words];
        int start = -1;
        for (int c = 0; c <= columns_; ++c) {
            const bool set = c < columns_ && (row[c / kWordBits] >> (c % kWordBits) & 1);
            if (set && start < 0) start = c;
            if (!set && start >= 0) {
                if (c - start >= min_cells_) runs_.emplace_back(start, c);
                start = -1;
            }
        }
        // Vertical rules separate whatever their width.
        for (const LevelBox& rule : vertical_rules) {
            const int r0 = static_cast<int>((rule.top - y_origin_) / band_);
            const int r1 = static_cast<int>((rule.bottom - y_origin_) / band_);
            if (b < r0 || b > r1) continue;
            const int c0 = static_cast<int>((rule.left - x_origin_) / cell_);
            const int c1 = static_cast<int>((rule.right - x_origin_) / cell_) + 1;
            runs_.emplace_back(c0, std::max(c1, c0 + 1));
        }
        std::sort(runs_.begin() + band_start_[b], runs_.end());
    }
    band_start_[bands_] = static_cast<std::uint32_t>(runs_.size());
}

int Separators::band_of(float y) const {
    return static_cast<int>(std::floor((y - y_origin_) / band_));
}

bool Separators::between(float x0, float x1, float y) const {
    const int b = band_of(y);
    if (b < 0 || b >= bands_) return false;
    const float c0 = (x0 - x_origin_) / cell_, c1 = (x1 - x_origin_) / cell_;
    for (std::uint32_t i = band_start_[b]; i < band_start_[b + 1]; ++i) {
        const std::pair<int, int>& run = runs_[i];
        // Pieces cover the cells they touch, so a clear run lies within their gap give
        // or take a cell.
        if (run.first >= c0 - 1 && run.second <= c1 + 1) return true;
    }
    return false;
}

std::vector<LevelBox> Separators::strips() const {
    std::vector<LevelBox> boxes;
    for (int b = 0; b < bands_; ++b)
        for (std::uint32_t i = band_start_[b]; i < band_start_[b + 1]; ++i)
            boxes.push_back(LevelBox{x_origin_ + runs_[i].first * cell_, y_origin_ + b * band_,
                                     x_origin_ + runs_[i].second * cell_,
                                     y_origin_ + (b + 1) * band_});
    return boxes;
}

}  // namespace qkpage
