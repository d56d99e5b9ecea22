// Finding extrema: every valley or peak of a range, and the walk one extremum at a time.

#include "frame/frame_internal.h"
#include "peaks/peaks_internal.h"

namespace qk_peaks {
namespace {

constexpr int kMaxPeakCount = 0xFFFF;  // what a peak array's 16-bit count can hold

Signal signal_of(const int* samples, int length) {
    if (!samples || length < 0) length = 0;
    return Signal{samples, length};
}

// Whether the single-index search takes index i of `run`.
bool accepted(Run run, int i, unsigned short options) {
    if (i == run.last) return true;
    if (i == run.first) return (options & QK_PEAK_ACCEPT_FIRST) != 0;
    return (options & QK_PEAK_ACCEPT_INSIDE) != 0;
}

// Right neighbours of extrema found at the last indices of their runs, from left to
// right. The scan from one run's end stops at the first missing sample or passing run
// start; a later extremum that ends before that stop meets the same stop, so the scan
// is reused and the signal is read once overall.
class RightCursor {
  public:
    RightCursor(const Signal& signal, unsigned short kind, bool strict)
        : signal_(signal), kind_(kind), strict_(strict) {}

    Neighbour right(int last) {
        const int start = last + 1;
        if (start >= signal_.length) return Neighbour{};
        if (start < scan_start_ || start > stop_) {
            scan_start_ = start;
            found_ = right_neighbour(signal_, kind_, strict_, last);
            stop_ = found_.first >= 0 ? found_.first : signal_.length;
        }
        return found_;
    }

  private:
    const Signal& signal_;
    unsigned short kind_;
    bool strict_;
    int scan_start_ = 0;
    int stop_ = -1;
    Neighbour found_;
};

// Calls visit(run) for each run passing the kind's test whose last index lies in
// [lo, hi), in increasing order, until visit returns false.
template <typename Visit>
void for_each_extremum(const Signal& signal, int lo, int hi, unsigned short kind, bool strict,
                       Visit visit) {
    for (int i = lo; i < hi;) {
        if (signal.missing(i)) {
            ++i;
            continue;
        }
        const Run run = signal.run_at(i);  // only the first may start before lo
        if (run.last < hi && signal.passes(run, kind, strict) && !visit(run)) return;
        i = run.last + 1;
    }
}

}  // namespace

int find_extremum_from(const Signal& signal, int from, unsigned short options, unsigned short* kind,
                       Run* found) {
    const bool valleys = (options & kValley) != 0;
    const bool peaks = (options & kPeak) != 0;
    if (!valleys && !peaks) return -1;
    const bool strict = (options & QK_PEAK_STRICT) != 0;
    // The acceptance of an index depends on its run only, and the valley is tried
    // before the peak at every index, so each run is tested once for both kinds.
    for (int i = from < 0 ? 0 : from; i < signal.length;) {
        if (signal.missing(i)) {
            ++i;
            continue;
        }
        const Run run = signal.run_at(i);
        unsigned short passing = 0;
        if (valleys && signal.passes(run, kValley, strict))
            passing = kValley;
        else if (peaks && signal.passes(run, kPeak, strict))
            passing = kPeak;
        if (passing) {
            int at = run.last;
            if (accepted(run, i, options))
                at = i;
            else if (i + 1 < run.last && accepted(run, i + 1, options))
                at = i + 1;
            *kind = passing;
            *found = run;
            return at;
        }
        i = run.last + 1;
    }
    return -1;
}

_qk_peak* extremum_at(const Signal& signal, int i, unsigned short options) {
    if (i < 0 || i >= signal.length || signal.missing(i)) return nullptr;
    const bool strict = (options & QK_PEAK_STRICT) != 0;
    const Run run = signal.run_at(i);
    if (!accepted(run, i, options)) return nullptr;
    unsigned short kind = 0;
    if ((options & kValley) && signal.passes(run, kValley, strict))
        kind = kValley;
    else if ((options & kPeak) && signal.passes(run, kPeak, strict))
        kind = kPeak;
    if (!kind) return nullptr;
    _qk_peak* peak = QKPeakAlloc();
    if (!peak) return nullptr;
    peak->last_index = i;
    if (kind == kValley)
        measure_valley(signal, strict, peak);
    else
        measure_peak(signal, strict, peak);
    return peak;
}

}  // namespace qk_peaks

using namespace qk_peaks;

_qk_peak_array* QKPeakArrayFind(int* signal, int length, int from, int to, unsigned short options) {
    unsigned short kind;
    if (options & kValley)
        kind = kValley;
    else if (options & kPeak)
        kind = kPeak;
    else
        return nullptr;
    const bool strict = (options & QK_PEAK_STRICT) != 0;
    const Signal s = signal_of(signal, length);
    const int lo = from < 0 ? 0 : from;
    const int hi = to > s.length ? s.length : to;

    // Counting first sizes the array exactly without a mark per sample.
    int count = 0;
    for_each_extremum(s, lo, hi, kind, strict, [&](Run) { return ++count < kMaxPeakCount; });
    _qk_peak_array* array = QKPeakArrayAlloc(static_cast<unsigned short>(count));
    if (!array) return nullptr;

    LeftSweep left(s, strict, kind);
    RightCursor right(s, kind, strict);
    int n = 0;
    for_each_extremum(s, lo, hi, kind, strict, [&](Run run) {
        fill_record(s, kind, run.last, run, left.left(kind, run.first), right.right(run.last),
                    &array->peaks[n]);
        return ++n < count;
    });
    return array;
}

_qk_peak* QKPeakFind(int* signal, int length, int from, unsigned short options) {
    const Signal s = signal_of(signal, length);
    options |= QK_PEAK_STRICT;
    unsigned short kind;
    Run run;
    const int at = find_extremum_from(s, from, options, &kind, &run);
    return at < 0 ? nullptr : extremum_at(s, at, options);
}

_qk_peak* QKPeakFindNext(int* signal, int length, unsigned short options, _qk_peak* peak) {
    if (!peak) return nullptr;
    const int start = peak->right_first_index;
    if (start == -1 || start >= length) return nullptr;
    return QKPeakFind(signal, length, start, options);
}
