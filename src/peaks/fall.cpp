// The fall tests: whether a signal falls away from a point to its right or its left.

#include "qktoolbox.h"

namespace {

constexpr long long kSteepDepth = 6;  // depths up to this also accept one or two steep steps
constexpr int kMaxRises = 2;
constexpr int kMaxInterruptions = 4;  // rises and flat steps together

// Examines the falls d_j = sample(index + step * j) - sample(index + step * (j + 1)) for
// j = 0 to steps - 1. 64-bit throughout, so that large samples or depths cannot overflow.
int falls_away(const int* signal, long long index, long long steps, int step, int depth) {
    long long d1 = 0, d2 = 0, d3 = 0;  // the three previous falls, 0 before step 0
    long long total = 0;
    int rises = 0;
    int flats = 0;
    long long j = 0;
    for (; j < steps; ++j) {
        const long long at = index + step * j;
        const long long d = static_cast<long long>(signal[at]) - signal[at + step];
        if (j == 0 && d <= 0) return 0;
        if (depth <= kSteepDepth && (d > 2 || (d + d1 >= 3 && d + d1 + d2 > 3)))
            return static_cast<int>(j + 1);
        if (d + d1 + d2 + d3 > 3) return static_cast<int>(j + 1);
        if (d < 0 && ++rises > kMaxRises) return 0;
        if (d == 0) ++flats;
        if (rises + flats > kMaxInterruptions) return 0;
        total += d;
        if (total >= depth) return static_cast<int>(j + 1);
        d3 = d2;
        d2 = d1;
        d1 = d;
    }
    return total < depth ? 0 : static_cast<int>(j + 1);
}

}  // namespace

int IsAscentBeginPoint(int* signal, int length, int index, int depth) {
    long long steps = 0;
    if (signal && index >= 0) {
        // Steps are taken while index + j < min(length - 1, index + 2 * depth).
        long long end = static_cast<long long>(index) + 2LL * depth;
        if (end > static_cast<long long>(length) - 1) end = static_cast<long long>(length) - 1;
        if (end > index) steps = end - index;
    }
    return falls_away(signal, index, steps, 1, depth);
}

int IsDescentEndPoint(int* signal, int /*length*/, int index, int depth) {
    long long steps = 0;
    if (signal) {
        // Steps are taken while index - j > max(0, index - depth - depth / 2).
        long long start = static_cast<long long>(index) - depth - depth / 2;
        if (start < 0) start = 0;
        if (index > start) steps = index - start;
    }
    return falls_away(signal, index, steps, -1, depth);
}
