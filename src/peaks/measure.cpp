// Measuring an extremum's neighbours by scanning the signal run by run.

#include "peaks/peaks_internal.h"

namespace qk_peaks {

Neighbour left_neighbour(const Signal& signal, unsigned short kind, bool strict, int first) {
    Neighbour found;
    if (first <= 0) return found;
    if (signal.missing(first - 1)) return Neighbour{first - 1, first - 1, kMissing};
    const unsigned short wanted = opposite_kind(kind);
    // Every run is met at its last index first, so a whole run is taken or passed at once.
    for (int j = first - 1; j >= 0;) {
        if (signal.missing(j)) {
            found = Neighbour{j, j, kMissing};
            // A valley looks past missing samples for a peak; a peak stops at them.
            if (kind == kPeak) return found;
            --j;
            continue;
        }
        const Run run = signal.run_at(j);
        if (signal.passes(run, wanted, strict))
            return Neighbour{run.first, run.last, signal.samples[run.last]};
        j = run.first - 1;
    }
    return found;
}

Neighbour right_neighbour(const Signal& signal, unsigned short kind, bool strict, int c) {
    Neighbour found;
    if (c + 1 >= signal.length) return found;
    if (signal.missing(c + 1)) return Neighbour{c + 1, c + 1, kMissing};
    const unsigned short wanted = opposite_kind(kind);
    bool first_found = false;
    bool last_found = false;
    for (int j = c + 1; j < signal.length;) {
        if (signal.missing(j)) return Neighbour{j, j, kMissing};
        // The first run met may be c's own, entered after its first index: it can then
        // only give the last index, and a later run gives the first.
        const Run run = signal.run_at(j);
        if (signal.passes(run, wanted, strict)) {
            const int v = signal.samples[j];
            if (!first_found && j == run.first) {
                found.first = j;
                found.value = v;
                first_found = true;
            }
            if (first_found && last_found) return found;
            if (!last_found) {
                found.last = run.last;
                found.value = v;
                last_found = true;
            }
            if (first_found && last_found) return found;
        }
        j = run.last + 1;
    }
    return found;
}

void fill_record(const Signal& signal, unsigned short kind, int c, Run run, Neighbour left,
                 Neighbour right, _qk_peak* peak) {
    peak->kind = kind;
    peak->first_index = run.first;
    peak->last_index = c;
    peak->value = signal.samples[c];
    peak->left_first_index = left.first;
    peak->left_last_index = left.last;
    peak->left_value = left.value;
    peak->right_first_index = right.first;
    peak->right_last_index = right.last;
    peak->right_value = right.value;
}

namespace {

void measure(const Signal& signal, unsigned short kind, bool strict, _qk_peak* peak) {
    const int c = peak->last_index;
    const Run run = signal.run_at(c);
    fill_record(signal, kind, c, run, left_neighbour(signal, kind, strict, run.first),
                right_neighbour(signal, kind, strict, c), peak);
}

}  // namespace

void measure_valley(const Signal& signal, bool strict, _qk_peak* peak) {
    measure(signal, kValley, strict, peak);
}

void measure_peak(const Signal& signal, bool strict, _qk_peak* peak) {
    measure(signal, kPeak, strict, peak);
}

}  // namespace qk_peaks
