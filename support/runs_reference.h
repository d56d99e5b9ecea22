#ifndef QK_SUPPORT_RUNS_REFERENCE_H
#define QK_SUPPORT_RUNS_REFERENCE_H

// Plain, position-by-position statements of the run rules, used as the reference the
// library's word-at-a-time code must match exactly; and random test images.

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "handles.h"
#include "qktoolbox.h"
#include "random_image.h"

using RunList = std::vector<std::pair<int, int>>;

// Runs of a profile: collect every maximal stretch, then merge while copying.
inline RunList RefRunsGet(const std::vector<unsigned short>& values, bool above,
                          unsigned short threshold, unsigned short min_gap) {
    RunList found;
    const int length = static_cast<int>(values.size());
    int i = 0;
    auto belongs = [&](int p) { return above ? values[p] > threshold : values[p] <= threshold; };
    while (true) {
        while (i < length && !belongs(i))
            ++i;
        if (i >= length) break;
        const int start = i;
        while (i < length && belongs(i))
            ++i;
        found.emplace_back(start, i);
    }
    if (min_gap == 0 || found.empty()) return found;
    RunList merged{found[0]};
    for (size_t k = 1; k < found.size(); ++k) {
        if (found[k].first - merged.back().second < min_gap)
            merged.back().second = found[k].second;
        else
            merged.push_back(found[k]);
    }
    return merged;
}

inline bool RefPixel(_qk_image* image, int x, int y) {
    const unsigned char* row = QKImageLineNGet(image, static_cast<unsigned short>(y));
    return (row[x / 8] >> (7 - x % 8)) & 1;
}

inline std::vector<unsigned short> RefRowProfile(_qk_image* image, const _qk_rect& r) {
    std::vector<unsigned short> out(r.bottom - r.top, 0);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            out[y - r.top] = static_cast<unsigned short>(out[y - r.top] + RefPixel(image, x, y));
    return out;
}

inline std::vector<unsigned short> RefColumnProfile(_qk_image* image, const _qk_rect& r) {
    std::vector<unsigned short> out(r.right - r.left, 0);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            out[x - r.left] = static_cast<unsigned short>(out[x - r.left] + RefPixel(image, x, y));
    return out;
}

struct RefLine {
    int position;
    RunList runs;
};

// A region as the one-pixel strips define it: the profile of a strip of one row
// (direction 0) or one column (direction 90), runs above 0 (colour set) or not
// above 0 (colour clear), shifted to absolute coordinates.
inline std::vector<RefLine> RefRegion(_qk_image* image, const _qk_rect& r, bool color,
                                      int direction) {
    std::vector<RefLine> lines;
    if (direction == 0) {
        for (int y = r.top; y < r.bottom; ++y) {
            RunList runs =
                RefRunsGet(RefColumnProfile(image, {r.left, static_cast<unsigned short>(y), r.right,
                                                    static_cast<unsigned short>(y + 1)}),
                           color, 0, 0);
            for (auto& run : runs)
                run = {run.first + r.left, run.second + r.left};
            lines.push_back({y, runs});
        }
    } else {
        for (int x = r.left; x < r.right; ++x) {
            RunList runs =
                RefRunsGet(RefRowProfile(image, {static_cast<unsigned short>(x), r.top,
                                                 static_cast<unsigned short>(x + 1), r.bottom}),
                           color, 0, 0);
            for (auto& run : runs)
                run = {run.first + r.top, run.second + r.top};
            lines.push_back({x, runs});
        }
    }
    return lines;
}

// A binary image whose pixels are set with probability `density`; the padding bits
// past the width are random too, so code that reads them shows up.
inline ImagePtr RandomImage(unsigned short width, unsigned short height, double density,
                            std::mt19937& rng) {
    return RandomBinaryImage(rng, width, height, density, Padding::kRandom);
}

// A random rectangle inside a width x height image (possibly empty).
inline _qk_rect RandomRect(int width, int height, std::mt19937& rng) {
    std::uniform_int_distribution<int> xs(0, width), ys(0, height);
    int a = xs(rng), b = xs(rng), c = ys(rng), d = ys(rng);
    if (a > b) std::swap(a, b);
    if (c > d) std::swap(c, d);
    return _qk_rect{static_cast<unsigned short>(a), static_cast<unsigned short>(c),
                    static_cast<unsigned short>(b), static_cast<unsigned short>(d)};
}

#endif
