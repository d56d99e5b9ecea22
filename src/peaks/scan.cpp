// Signal scans: the end of a run below a limit, and the extremes of a range.

#include "qktoolbox.h"

namespace {

// The start values of the extremes: not the limits of the sample type, so samples
// beyond them are needed to move them.
constexpr int kMaxStart = -32767;
constexpr int kMinStart = 32767;

}  // namespace

int QKSignalLessThanValue(int* signal, int mode, int from, int to, int limit) {
    if (!signal) return -1;
    if (mode & QK_SIGNAL_FORWARD) {
        for (int i = from; i < to; ++i)
            if (signal[i] >= limit) return i - 1;
        return to - 1;
    }
    if (mode & QK_SIGNAL_BACKWARD) {
        for (int i = to - 1; i >= from; --i)
            if (signal[i] >= limit) return i + 1;
        return from;
    }
    return -1;
}

void QKSignalMinMaxValue(int* signal, int from, int to, int* max_value, int* max_index,
                         int* min_value, int* min_index) {
    int max = kMaxStart, max_at = -1;
    int min = kMinStart, min_at = -1;
    if (!signal) to = from;  // nothing to read: the start values stand
    for (int i = from; i < to; ++i) {
        if (signal[i] > max) {
            max = signal[i];
            max_at = i;
        }
        if (signal[i] < min) {
            min = signal[i];
            min_at = i;
        }
    }
    if (max_value) *max_value = max;
    if (max_index) *max_index = max_at;
    if (min_value) *min_value = min;
    if (min_index) *min_index = min_at;
}
