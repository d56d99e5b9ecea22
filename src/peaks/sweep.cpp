// The left-neighbour sweep: the nearest passing runs and missing samples seen so far.

#include "peaks/peaks_internal.h"

namespace qk_peaks {

void LeftSweep::advance_to(int end) {
    const Signal& signal = *signal_;
    while (pos_ < end) {
        if (signal.missing(pos_)) {
            if (first_missing_ < 0) first_missing_ = pos_;
            last_missing_ = pos_;
            ++pos_;
            continue;
        }
        const Run run = signal.run_at(pos_);
        const Neighbour as_neighbour{run.first, run.last, signal.samples[run.first]};
        if (track_valleys_ && signal.passes(run, kValley, strict_)) valley_ = as_neighbour;
        if (track_peaks_ && signal.passes(run, kPeak, strict_)) peak_ = as_neighbour;
        pos_ = run.last + 1;
    }
}

Neighbour LeftSweep::left(unsigned short kind, int first) {
    const Signal& signal = *signal_;
    if (first <= 0) return Neighbour{};
    if (signal.missing(first - 1)) return Neighbour{first - 1, first - 1, kMissing};
    advance_to(first);
    if (kind == kPeak) {
        // The backward scan of a peak stops at whichever comes first: a valley or a
        // missing sample.
        if (last_missing_ > valley_.last) return Neighbour{last_missing_, last_missing_, kMissing};
        return valley_;
    }
    // The backward scan of a valley passes missing samples; when it finds no peak the
    // leftmost missing sample remains.
    if (peak_.last >= 0) return peak_;
    if (first_missing_ >= 0) return Neighbour{first_missing_, first_missing_, kMissing};
    return Neighbour{};
}

}  // namespace qk_peaks
