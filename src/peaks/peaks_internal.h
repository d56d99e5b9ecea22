#ifndef QK_PEAKS_INTERNAL_H
#define QK_PEAKS_INTERNAL_H

// Operations on signals shared by the peak search, measuring and smoothing files.

#include "qktoolbox.h"

namespace qk_peaks {

constexpr int kMissing = QK_SIGNAL_MISSING;
constexpr unsigned short kValley = QK_PEAK_VALLEY;
constexpr unsigned short kPeak = QK_PEAK_PEAK;

// A run of equal samples, both ends included.
struct Run {
    int first;
    int last;
};

// A neighbour of an extremum as stored in a record: all -1 when there is none.
struct Neighbour {
    int first = -1;
    int last = -1;
    int value = -1;
};

// The signal as the peak operations read it: never indexed outside 0 to length - 1.
struct Signal {
    const int* samples;
    int length;

    bool missing(int i) const { return samples[i] == kMissing; }

    // The run of the non-missing sample at i.
    Run run_at(int i) const {
        const int v = samples[i];
        int first = i;
        while (first > 0 && samples[first - 1] == v)
            --first;
        int last = i;
        while (last + 1 < length && samples[last + 1] == v)
            ++last;
        return Run{first, last};
    }

    // Whether the run passes the test of `kind`; `strict` drops flat steps on slopes.
    bool passes(Run run, unsigned short kind, bool strict) const {
        // 64-bit so that the stand-in v + 1 of a valley cannot overflow.
        const long long v = samples[run.first];
        bool before;
        bool after;
        if (kind == kValley) {
            // The signal's ends and missing neighbours count as higher than a valley.
            before = run.first == 0 || missing(run.first - 1) || v < samples[run.first - 1];
            after = run.last + 1 >= length || missing(run.last + 1) || v < samples[run.last + 1];
        } else {
            // The signal's ends count as -1 for a peak, the value of a missing sample.
            before = v > (run.first == 0 ? kMissing : samples[run.first - 1]);
            after = v > (run.last + 1 >= length ? kMissing : samples[run.last + 1]);
        }
        if (before && after) return true;
        return !strict && run.first < run.last && (before || after);
    }
};

inline unsigned short opposite_kind(unsigned short kind) {
    return kind == kValley ? kPeak : kValley;
}

// The nearest extremum of the opposite kind left of the run starting at `first`, or
// the missing sample that stands for it, as the measuring of a `kind` record finds it.
Neighbour left_neighbour(const Signal& signal, unsigned short kind, bool strict, int first);

// The same to the right of index `c`, which may lie inside its run.
Neighbour right_neighbour(const Signal& signal, unsigned short kind, bool strict, int c);

// Completes `peak`, whose last_index holds the index where a valley (peak) was found:
// kind, its run, its value and both neighbours.
void measure_valley(const Signal& signal, bool strict, _qk_peak* peak);
void measure_peak(const Signal& signal, bool strict, _qk_peak* peak);

// Left neighbours of a series of extrema met from left to right (each `first` at or
// after the previous one): one sweep over the signal gives what left_neighbour finds
// by scanning back from every extremum. A plain value: a copy is a checkpoint that
// stays valid while the samples up to its position are unchanged.
class LeftSweep {
  public:
    // `kinds`: the kinds of the extrema that will be asked about (QK_PEAK_VALLEY,
    // QK_PEAK_PEAK or both); only their opposite tests are run.
    LeftSweep(const Signal& signal, bool strict, unsigned short kinds)
        : signal_(&signal),
          strict_(strict),
          track_valleys_((kinds & kPeak) != 0),
          track_peaks_((kinds & kValley) != 0) {}
    Neighbour left(unsigned short kind, int first);

  private:
    void advance_to(int end);

    const Signal* signal_;
    bool strict_;
    bool track_valleys_;
    bool track_peaks_;
    int pos_ = 0;       // runs and missing samples below pos_ have been taken in
    Neighbour valley_;  // the last run before pos_ passing the valley test
    Neighbour peak_;    // the same for the peak test
    int last_missing_ = -1;
    int first_missing_ = -1;
};

// Fills `peak` for an extremum found at c in `run`, with neighbours already known.
void fill_record(const Signal& signal, unsigned short kind, int c, Run run, Neighbour left,
                 Neighbour right, _qk_peak* peak);

// The single-index search: a new record for the extremum accepted at index i under
// `options`, valleys tried first, or null (none, or memory exhausted).
_qk_peak* extremum_at(const Signal& signal, int i, unsigned short options);

// The first index from `from` on where the single-index search accepts an extremum,
// with the kind accepted there; -1 when there is none. Walks run by run.
int find_extremum_from(const Signal& signal, int from, unsigned short options, unsigned short* kind,
                       Run* run);

// Flattens the extremum `peak` between its neighbours (the smoothing step): a peak is
// cut down to the higher of its two boundary levels, a valley filled up to the lower.
// Returns the first index whose sample changed, or -1 when none did.
int flatten_extremum(int* signal, int length, const _qk_peak& peak);

}  // namespace qk_peaks

#endif
