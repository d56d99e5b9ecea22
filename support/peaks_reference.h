/*
 * Defines valleys and peaks of an integer signal by looking at whole runs of equal samples, then
 * finds, measures and removes them. passes decides whether a run is an extremum, and measure fills
 * its record with the nearest opposite extremum on each side. array_find collects extrema over a
 * range, while extremum_at tests one index and serves peak_find, peak_find_next and
 * remove_small_peaks. flatten relies on the neighbours that measure recorded, so a record goes
 * stale once its signal changes. falls and random_signal work on signals without any records.
 */
#ifndef QK_SUPPORT_PEAKS_REFERENCE_H
#define QK_SUPPORT_PEAKS_REFERENCE_H

// A plain, index-by-index statement of how extrema are defined, found and measured,
// written for clarity rather than speed. The library's run-by-run and sweeping code
// is checked against it field by field.

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <random>
#include <vector>

#include "qktoolbox.h"

namespace peaks_reference {

using Signal = std::vector<int>;
// The same -1 that marks a missing sample also stands in a record for a side with no neighbour or
// no value.
constexpr int kMissing = -1;
// kValley and kPeak serve both as request bits in the options and as the kind stored in a record.
constexpr unsigned short kValley = 0x400;
constexpr unsigned short kPeak = 0x800;
constexpr unsigned short kAcceptFirst = 0x1000;
constexpr unsigned short kAcceptInside = 0x4000;
constexpr unsigned short kStrict = 0x8000;

inline int size(const Signal& s) {
    return static_cast<int>(s.size());
}

// The run of the sample at i: the longest stretch of equal samples around it.
inline int run_first(const Signal& s, int i) {
    int first = i;
    while (first > 0 && s[first - 1] == s[i])
        --first;
    return first;
}
inline int run_last(const Signal& s, int i) {
    int last = i;
    while (last + 1 < size(s) && s[last + 1] == s[i])
        ++last;
    return last;
}

// The value standing in for the neighbour at index n of a run of value v.
inline long long outer_value(const Signal& s, int n, long long v, unsigned short kind) {
    const bool outside = n < 0 || n >= size(s);
    // A border or a gap counts as one higher than the run, so a valley may lie against either. For
    // a peak the border counts as -1, the same as a gap, so a value below -1 does not stand above
    // it.
    if (kind == kValley) return outside || s[n] == kMissing ? v + 1 : s[n];
    return outside ? -1 : s[n];
}

// Whether the run at index i passes the valley or the peak test.
inline bool passes(const Signal& s, int i, unsigned short kind, bool strict) {
    if (s[i] == kMissing) return false;
    const int first = run_first(s, i);
    const int last = run_last(s, i);
    const long long v = s[i];
    const long long before = outer_value(s, first - 1, v, kind);
    const long long after = outer_value(s, last + 1, v, kind);
    const bool b = kind == kValley ? v < before : v > before;
    const bool a = kind == kValley ? v < after : v > after;
    if (a && b) return true;
    // Without strictness a run of two or more samples needs only one good side. In {1, 4, 4, 6}
    // the run of 4s passes as a peak because of the 1 and also as a valley because of the 6; with
    // strictness it is neither.
    return !strict && first < last && (a || b);
}

inline _qk_peak fresh_record() {
    _qk_peak p{};
    p.first_index = -1;
    p.last_index = -1;
    return p;
}

// Completes a record whose last_index holds the index where the extremum was found.
inline void measure(const Signal& s, unsigned short kind, bool strict, _qk_peak& p) {
    const unsigned short opposite = kind == kValley ? kPeak : kValley;
    // The right-hand search starts just after this index, which is the run's last only if the
    // caller found the extremum there.
    const int c = p.last_index;
    const int n = size(s);
    p.kind = kind;
    p.left_first_index = p.left_last_index = p.left_value = -1;
    p.right_first_index = p.right_last_index = p.right_value = -1;
    const int first = run_first(s, c);
    p.first_index = first;
    p.value = s[c];
    if (first > 0) {
        if (s[first - 1] == kMissing) {
            p.left_first_index = p.left_last_index = first - 1;
            p.left_value = -1;
        } else {
            bool last_found = false;
            bool first_found = false;
            // Walking left meets the opposite run's near end first, so left_last_index is settled
            // before left_first_index; a run of one sample settles both at once.
            for (int j = first - 1; j >= 0; --j) {
                if (!last_found && passes(s, j, opposite, strict) && j == run_last(s, j)) {
                    p.left_last_index = j;
                    p.left_value = s[j];
                    last_found = true;
                }
                if (!first_found && passes(s, j, opposite, strict) && j == run_first(s, j)) {
                    p.left_first_index = j;
                    p.left_value = s[j];
                    first_found = true;
                }
                if (last_found && first_found) break;
                if (s[j] == kMissing) {
                    p.left_first_index = p.left_last_index = j;
                    p.left_value = -1;
                    // For a valley the gap is only provisional, and an opposite extremum further
                    // left replaces it. In {6, -1, 1, 3, 3, 5} without strictness, the valley of
                    // 3s first records the gap at index 1, then ends with the 6 at index 0. A peak
                    // stops at the gap.
                    if (kind == kPeak) break;
                }
            }
        }
    }
    if (c + 1 < n) {
        if (s[c + 1] == kMissing) {
            p.right_first_index = p.right_last_index = c + 1;
            p.right_value = -1;
        } else {
            bool first_found = false;
            bool last_found = false;
            // Mirrors the left walk, except that a gap ends it for both kinds.
            for (int j = c + 1; j < n; ++j) {
                if (!first_found && passes(s, j, opposite, strict) && j == run_first(s, j)) {
                    p.right_first_index = j;
                    p.right_value = s[j];
                    first_found = true;
                }
                if (!last_found && passes(s, j, opposite, strict) && j == run_last(s, j)) {
                    p.right_last_index = j;
                    p.right_value = s[j];
                    last_found = true;
                }
                if (first_found && last_found) break;
                if (s[j] == kMissing) {
                    p.right_first_index = p.right_last_index = j;
                    p.right_value = -1;
                    break;
                }
            }
        }
    }
}

// Every extremum of the kind whose run ends in [from, to), with a mark per sample.
// Empty optional: no kind asked for.
inline std::optional<std::vector<_qk_peak>> array_find(const Signal& s, int from, int to,
                                                       unsigned short options) {
    unsigned short kind;
    // The valley bit wins when both are set, so one call returns one kind.
    if (options & kValley)
        kind = kValley;
    else if (options & kPeak)
        kind = kPeak;
    else
        return std::nullopt;
    const bool strict = (options & kStrict) != 0;
    std::vector<bool> marks(s.size(), false);
    for (int i = from; i < to; ++i) {
        if (i < 0 || i >= size(s) || s[i] == kMissing) continue;
        // Marking only the last sample of a run gives one record per run, however long it is.
        if (i == run_last(s, i) && passes(s, i, kind, strict)) marks[i] = true;
    }
    std::vector<_qk_peak> found;
    for (int i = 0; i < size(s); ++i) {
        if (!marks[i]) continue;
        _qk_peak p = fresh_record();
        p.last_index = i;
        // Neighbours are looked for in the whole signal, so they may lie outside [from, to).
        measure(s, kind, strict, p);
        found.push_back(p);
    }
    return found;
}

// The single-index search.
inline std::optional<_qk_peak> extremum_at(const Signal& s, int i, unsigned short options) {
    const bool strict = (options & kStrict) != 0;
    // Valleys are tried first, so a plateau that passes both tests is reported as a valley.
    for (unsigned short kind : {kValley, kPeak}) {
        if (!(options & kind) || i < 0 || i >= size(s) || s[i] == kMissing) continue;
        if (!passes(s, i, kind, strict)) continue;
        const int first = run_first(s, i);
        const int last = run_last(s, i);
        // By default a run is accepted only at its last index, so a forward scan meets it once.
        // The accept bits add its first index and the ones strictly inside.
        const bool accepted = i == last || (i == first && (options & kAcceptFirst)) ||
                              (first < i && i < last && (options & kAcceptInside));
        if (!accepted) continue;
        _qk_peak p = fresh_record();
        // The record keeps i as last_index even when i is not the end of the run.
        p.last_index = i;
        measure(s, kind, strict, p);
        return p;
    }
    return std::nullopt;
}

inline std::optional<_qk_peak> peak_find(const Signal& s, int from, unsigned short options) {
    // kStrict is added whatever the caller asked for, so one-sided plateaus are not reported here.
    for (int i = from; i < size(s); ++i)
        if (auto p = extremum_at(s, i, options | kStrict)) return p;
    return std::nullopt;
}

inline std::optional<_qk_peak> peak_find_next(const Signal& s, unsigned short options,
                                              const _qk_peak& peak) {
    // The search resumes at the opposite extremum, not just after the old one. For peaks in {1, 5,
    // 2, 6, 0}, the peak at index 1 has its right neighbour at 2, and the scan from there finds
    // the peak at 3. A value of -1 means nothing lies to the right.
    const int start = peak.right_first_index;
    if (start == -1 || start >= size(s)) return std::nullopt;
    return peak_find(s, start, options);
}

inline void flatten(Signal& s, const _qk_peak& p) {
    const int n = size(s);
    int from = p.left_last_index;
    int to = p.right_first_index;
    if (to == -1) to = n;
    if (to < from) return;
    // A side without a neighbour borrows the other side's value; with neither, the signal's own
    // end samples are used.
    const int a = from >= 0 ? s[from] : to < n ? s[to] : s[0];
    const int b = to < n ? s[to] : from >= 0 ? s[from] : s[n - 1];
    const int lo = std::max(from, 0);
    const int hi = std::min(to, n - 1);
    if (p.kind == kPeak) {
        // A peak is cut to the higher of its two neighbours: {2, 9, 4} becomes {2, 4, 4}. A valley
        // is filled to the lower one: {9, 2, 6} becomes {9, 6, 6}.
        const int level = std::max(a, b);
        for (int i = lo; i <= hi; ++i)
            if (s[i] != kMissing && s[i] > level) s[i] = level;
    } else if (p.kind == kValley) {
        int level = std::min(a, b);
        // A gap's -1 would otherwise win the minimum and leave the valley unfilled, so the other
        // side sets the level.
        if (a == -1) level = b;
        if (b == -1) level = a;
        for (int i = lo; i <= hi; ++i)
            if (s[i] != kMissing && s[i] < level) s[i] = level;
    }
}

// The smoothing walk, restarted from index 0 after every flattening. A flattening that
// changes nothing would make the walk repeat itself for ever; such an extremum is
// passed over as if it were not small. `stuck` tells whether that happened.
inline void remove_small_peaks(Signal& s, unsigned short tolerance, bool* stuck = nullptr) {
    if (stuck) *stuck = false;
    const int n = size(s);
    if (n <= 0) return;
    const unsigned short options = kValley | kPeak | kStrict;
    for (;;) {
        std::optional<_qk_peak> q;
        for (int i = 0; i < n && !q; ++i)
            q = extremum_at(s, i, options);
        if (!q) return;
        bool restart = false;
        while (!restart) {
            std::optional<_qk_peak> r;
            if (q->right_first_index != -1 && q->right_first_index < n) {
                for (int i = q->right_first_index; i < n && !r; ++i)
                    r = extremum_at(s, i, options);
            }
            const unsigned short d =
                static_cast<unsigned short>(std::llabs(1LL * q->value - q->right_value));
            // A right_value of -1 means a gap or the border, which gives no height to compare. Any
            // other value belongs to a strict extremum, so the scan above has found it and r holds
            // a record.
            const bool small = d <= tolerance && q->right_value != -1;
            if (small) {
                const int q_width = q->last_index - q->first_index;
                const int r_width = r.value().last_index - r->first_index;
                const _qk_peak* target;
                if (q->left_value != -1) {
                    // The narrower of the two goes, and a tie removes r.
                    target = q_width < r_width ? &*q : &*r;
                } else {
                    // With nothing usable to the left of q, r's width counts double if r has a
                    // right neighbour, which favours removing q. Two widths of 2 would remove r in
                    // the branch above, but here 2 < 4 removes q.
                    const long long w = r->right_value != -1 ? 2LL * r_width : r_width;
                    target = q_width < w ? &*q : &*r;
                }
                const Signal before = s;
                flatten(s, *target);
                // Any change may alter earlier extrema and outdates q and r, so the walk starts
                // over.
                if (s != before) {
                    restart = true;
                    continue;
                }
                if (stuck) *stuck = true;
            }
            if (!r) return;
            q = r;
        }
    }
}

// The fall tests, step by step.
inline int falls(const Signal& s, int index, int depth, bool to_the_right) {
    long long total = 0;
    int rises = 0;
    int flats = 0;
    std::vector<long long> d;
    auto fall = [&](int k) { return k < 0 ? 0LL : d[k]; };
    // The walk reaches further to the right than to the left: with a depth of 5, at most 10 steps
    // right but 7 left. The ends of the signal shorten both.
    const long long end = std::min<long long>(size(s) - 1, 1LL * index + 2LL * depth);
    const long long start = std::max<long long>(0, 1LL * index - depth - depth / 2);
    int j = 0;
    for (;; ++j) {
        if (to_the_right ? !(index + j < end) : !(index - j > start)) break;
        // Positive when the signal drops in the direction of the walk. The result of falls is the
        // number of such steps taken, or 0 for no fall.
        d.push_back(to_the_right ? 1LL * s[index + j] - s[index + j + 1]
                                 : 1LL * s[index - j] - s[index - j - 1]);
        const long long dj = d[j];
        if (j == 0 && dj <= 0) return 0;
        // A steep start is accepted before the full depth is reached. With a depth of 6, {9, 7, 5}
        // gives drops of 2 and 2; their sum of 4 passes both limits, so the result is 2 steps.
        if (depth <= 6 && (dj > 2 || (dj + fall(j - 1) >= 3 && dj + fall(j - 1) + fall(j - 2) > 3)))
            return j + 1;
        if (dj + fall(j - 1) + fall(j - 2) + fall(j - 3) > 3) return j + 1;
        if (dj < 0) ++rises;
        if (rises > 2) return 0;
        if (dj == 0) ++flats;
        if (rises + flats > 4) return 0;
        // Rises are subtracted here, so up to two are tolerated but must be made good. With a
        // depth of 3, {9, 8, 7, 7, 6} drops 1, 1, 0, 1 and succeeds after 4 steps.
        total += dj;
        if (total >= depth) return j + 1;
    }
    return total < depth ? 0 : j + 1;
}

// A short random signal with runs, missing samples and negative values.
inline Signal random_signal(std::mt19937& rng, int max_length) {
    std::uniform_int_distribution<int> length_of(0, max_length);
    std::uniform_int_distribution<int> pick(0, 99);
    const int length = length_of(rng);
    Signal s;
    while (size(s) < length) {
        const int p = pick(rng);
        int v;
        if (p < 12)
            v = kMissing;
        else if (p < 18)
            v = -3 + p % 2;  // -3 or -2: below the missing mark
        else
            v = p % 6;
        // About three in ten picks are repeated up to four times, to make plateaus; equal
        // neighbouring picks can join into longer ones.
        const int repeat = pick(rng) < 30 ? 1 + pick(rng) % 4 : 1;
        for (int k = 0; k < repeat && size(s) < length; ++k)
            s.push_back(v);
    }
    return s;
}

}  // namespace peaks_reference

#endif
