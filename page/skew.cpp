#include "skew.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qkpage {
namespace {

constexpr double kPi = 3.14159265358979323846;

// One pass of the search: angles from `centre` - `reach` to `centre` + `reach` in steps
// of `step` degrees, bottoms counted in rows of `bin` pixels.
struct Pass {
    double reach;
    double step;
    float bin_heights;  // the bin in text heights
};

// Coarse to fine: each pass searches around the best angle of the one before, with
// bins narrow enough for its steps (a bin of b pixels blurs a line of L pixels over
// b / L radians).
constexpr Pass kPasses[] = {
    {kMaxSkewDegrees, 0.5, 0.5f},
    {0.5, 0.1, 0.2f},
    {0.1, 0.02, 0.1f},
};

// The coarse pass looks at no more than this many bottoms, spread over the page, the
// fine ones at no more than kFinePoints: a page's lines are well sampled by them.
constexpr std::size_t kCoarsePoints = 1500;
constexpr std::size_t kFinePoints = 3000;

struct Bottom {
    float x;
    float y;
};

// How sharply the bottoms pile up on rows when sheared by `degrees`.
std::uint64_t sharpness(const std::vector<Bottom>& bottoms, std::size_t stride, double degrees,
                        float bin, float reach_y, std::vector<std::uint32_t>& counts) {
    const float slope = static_cast<float>(std::tan(degrees * kPi / 180));
    std::fill(counts.begin(), counts.end(), 0);
    const float inverse = 1 / bin;
    for (std::size_t i = 0; i < bottoms.size(); i += stride) {
        const float y = bottoms[i].y - slope * bottoms[i].x + reach_y;
        const std::size_t row = static_cast<std::size_t>(std::max(y, 0.0f) * inverse);
        if (row < counts.size()) ++counts[row];
    }
    std::uint64_t sum = 0;
    for (const std::uint32_t count : counts)
        sum += std::uint64_t{count} * count;
    return sum;
}

}  // namespace

double EstimateSkew(const std::vector<Piece>& pieces, const TextScale& scale, int height) {
    std::vector<Bottom> bottoms;
    float widest = 0;
    for (const Piece& piece : pieces)
        if (piece.role == Role::kText) {
            bottoms.push_back(Bottom{(piece.box.left + piece.box.right) / 2.0f,
                                     static_cast<float>(piece.box.bottom)});
            widest = std::max(widest, bottoms.back().x);
        }
    if (bottoms.size() < static_cast<std::size_t>(kMinSkewPieces)) return 0;
    // Sheared bottoms stay within this many rows of the page.
    const float reach_y = widest * static_cast<float>(std::tan(kMaxSkewDegrees * kPi / 180)) + 1;
    std::vector<std::uint32_t> counts;
    double best = 0;
    for (std::size_t pass = 0; pass < sizeof kPasses / sizeof kPasses[0]; ++pass) {
        const Pass& p = kPasses[pass];
        const float bin = std::max(1.0f, p.bin_heights * scale.height);
        counts.assign(static_cast<std::size_t>((height + 2 * reach_y) / bin) + 2, 0);
        const std::size_t stride =
            std::max<std::size_t>(1, bottoms.size() / (pass == 0 ? kCoarsePoints : kFinePoints));
        const double centre = best;
        const int steps = static_cast<int>(std::lround(p.reach / p.step));
        std::uint64_t top = 0;
        for (int k = -steps; k <= steps; ++k) {
            const double degrees = centre + k * p.step;
            const std::uint64_t s = sharpness(bottoms, stride, degrees, bin, reach_y, counts);
            // Ties keep the angle nearest the centre, then the smaller one.
            if (s > top || (s == top && std::abs(degrees - centre) < std::abs(best - centre))) {
                top = s;
                best = degrees;
            }
        }
    }
    return best;
}

}  // namespace qkpage
