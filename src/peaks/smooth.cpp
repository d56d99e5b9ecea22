// Smoothing a signal: flattening, one at a time, the extrema that stand out from their
// right neighbour by no more than a tolerance.

#include <cstring>

#include "frame/frame_internal.h"
#include "peaks/peaks_internal.h"

namespace qk_peaks {

int flatten_extremum(int* signal, int length, const _qk_peak& peak) {
    if (length <= 0) return -1;
    const int from = peak.left_last_index;
    int to = peak.right_first_index;
    if (to == -1) to = length;
    if (to < from) return -1;
    // Where a side has no neighbour, the other side's level (or the signal's end) serves.
    const int a = from >= 0 ? signal[from] : to < length ? signal[to] : signal[0];
    const int b = to < length ? signal[to] : from >= 0 ? signal[from] : signal[length - 1];
    const int lo = from > 0 ? from : 0;
    const int hi = to < length - 1 ? to : length - 1;
    int first_changed = -1;
    if (peak.kind == kPeak) {
        const int level = a > b ? a : b;
        for (int i = lo; i <= hi; ++i) {
            if (signal[i] != kMissing && signal[i] > level) {
                signal[i] = level;
                if (first_changed < 0) first_changed = i;
            }
        }
    } else if (peak.kind == kValley) {
        // A missing neighbour gives no level to fill up to.
        const int level = a == kMissing ? b : b == kMissing ? a : a < b ? a : b;
        for (int i = lo; i <= hi; ++i) {
            if (signal[i] != kMissing && signal[i] < level) {
                signal[i] = level;
                if (first_changed < 0) first_changed = i;
            }
        }
    }
    return first_changed;
}

namespace {

constexpr unsigned short kSmoothOptions = kValley | kPeak | QK_PEAK_STRICT;
// Extrema walked between two saved walk states: a flattening mostly changes the samples
// next to where the walk is, so close states save re-walking more than they cost.
constexpr int kCheckpointSpacing = 2;

// The first strict extremum of either kind ending at or after `from`, measured.
bool find_measured(const Signal& signal, int from, LeftSweep& sweep, _qk_peak* peak) {
    unsigned short kind;
    Run run;
    const int at = find_extremum_from(signal, from, kSmoothOptions, &kind, &run);
    if (at < 0) return false;
    fill_record(signal, kind, at, run, sweep.left(kind, run.first),
                right_neighbour(signal, kind, true, at), peak);
    return true;
}

int width(const _qk_peak& peak) {
    return peak.last_index - peak.first_index;
}

// A state of the walk: about to look at the successor of `q`. Everything it holds was
// computed from the samples up to `reads_up_to`, so as long as those are unchanged a
// walk started again from index 0 passes through exactly this state.
struct Checkpoint {
    _qk_peak q;
    LeftSweep sweep;
    int reads_up_to;
};

// The saved states of the current walk, in increasing `reads_up_to`.
class CheckpointStack {
  public:
    ~CheckpointStack() { qk_free(entries_); }

    bool empty() const { return size_ == 0; }
    const Checkpoint& top() const { return entries_[size_ - 1]; }

    // Checkpoints are only a shortcut: when memory runs out one is simply not kept.
    void push(const Checkpoint& entry) {
        if (size_ == capacity_) {
            const int capacity = capacity_ ? capacity_ * 2 : 64;
            void* grown = QKMemRealloc(qk_pool_id, entries_,
                                       static_cast<unsigned long>(sizeof(Checkpoint) * capacity));
            if (!grown) return;
            entries_ = static_cast<Checkpoint*>(grown);
            capacity_ = capacity;
        }
        std::memcpy(static_cast<void*>(&entries_[size_++]), &entry, sizeof entry);
    }

    // Drops the states that read a sample at or after `changed`.
    void invalidate_from(int changed) {
        while (size_ > 0 && entries_[size_ - 1].reads_up_to >= changed)
            --size_;
    }

  private:
    Checkpoint* entries_ = nullptr;
    int size_ = 0;
    int capacity_ = 0;
};

// The last sample that finding and measuring `q` read: the sample after its right
// neighbour, or the signal's end when it has none.
int reads_up_to(const _qk_peak& q, int length) {
    if (q.right_first_index < 0 || q.right_last_index + 1 >= length) return length - 1;
    return q.right_last_index + 1;
}

}  // namespace

}  // namespace qk_peaks

using namespace qk_peaks;

void QKArrayRemoveSmallPeak(int* signal, int length, unsigned short tolerance) {
    if (!signal || length <= 0) return;
    const Signal s{signal, length};
    // Every flattening starts the walk again from index 0. The walk up to the last
    // saved state that read no changed sample would find the same extrema again, so
    // it resumes there instead: the result is that of the full restart.
    CheckpointStack saved;
    for (;;) {
        LeftSweep sweep(s, true, kValley | kPeak);
        _qk_peak q;
        int walked = 0;
        if (!saved.empty()) {
            q = saved.top().q;
            sweep = saved.top().sweep;
            walked = 1;
        } else if (!find_measured(s, 0, sweep, &q)) {
            return;
        }
        for (;; ++walked) {
            if (walked % kCheckpointSpacing == 0)
                saved.push(Checkpoint{q, sweep, reads_up_to(q, length)});
            _qk_peak r;
            const bool has_r = q.right_first_index != -1 && q.right_first_index < length &&
                               find_measured(s, q.right_first_index, sweep, &r);
            long long difference = static_cast<long long>(q.value) - q.right_value;
            if (difference < 0) difference = -difference;
            const bool small =
                static_cast<unsigned short>(difference) <= tolerance && q.right_value != kMissing;
            // A small extremum always has a successor: its right neighbour is a run.
            if (small && has_r) {
                const _qk_peak* flattened = &r;
                if (q.left_value != kMissing) {
                    if (width(q) < width(r)) flattened = &q;
                } else {
                    const long long w =
                        static_cast<long long>(width(r)) * (r.right_value != kMissing ? 2 : 1);
                    if (width(q) < w) flattened = &q;
                }
                // A flattening that changed nothing would send every later walk round
                // the same way for ever. It cannot happen here (a small extremum and its
                // neighbour always stand out from their boundary levels), but should it,
                // the walk goes on as if the extremum were not small.
                const int changed = flatten_extremum(signal, length, *flattened);
                if (changed >= 0) {
                    saved.invalidate_from(changed);
                    break;
                }
            }
            if (!has_r) return;
            q = r;
        }
    }
}
