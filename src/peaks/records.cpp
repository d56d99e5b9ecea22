// Peak records and peak arrays: allocation, attribute access, copying and sorting.

#include "frame/frame_internal.h"
#include "qktoolbox.h"

namespace {

void make_fresh(_qk_peak& peak) {
    peak.first_index = -1;
    peak.last_index = -1;
}

// The field that an attribute number names, or null for an unknown number.
int* attribute_field(_qk_peak& peak, int attribute) {
    switch (attribute) {
        case QK_PEAK_FIRST_INDEX:
            return &peak.first_index;
        case QK_PEAK_LAST_INDEX:
            return &peak.last_index;
        case QK_PEAK_VALUE:
            return &peak.value;
        case QK_PEAK_LEFT_FIRST_INDEX:
            return &peak.left_first_index;
        case QK_PEAK_LEFT_LAST_INDEX:
            return &peak.left_last_index;
        case QK_PEAK_LEFT_VALUE:
            return &peak.left_value;
        case QK_PEAK_RIGHT_FIRST_INDEX:
            return &peak.right_first_index;
        case QK_PEAK_RIGHT_LAST_INDEX:
            return &peak.right_last_index;
        case QK_PEAK_RIGHT_VALUE:
            return &peak.right_value;
        default:
            return nullptr;
    }
}

_qk_peak* record_of(_qk_peak_array* array, int index) {
    if (!array || index < 0 || index >= array->peak_count) return nullptr;
    return &array->peaks[index];
}

}  // namespace

_qk_peak_array* QKPeakArrayAlloc(unsigned short count) {
    _qk_peak_array* array = qk_alloc<_qk_peak_array>();
    if (!array) return nullptr;
    // An empty array still gets a (minimal) block, so every array has the same shape.
    array->peaks = qk_alloc<_qk_peak>(count ? count : 1);
    if (!array->peaks) {
        qk_free(array);
        return nullptr;
    }
    array->peak_count = count;
    for (unsigned short i = 0; i < count; ++i)
        make_fresh(array->peaks[i]);
    return array;
}

void QKPeakArrayFree(_qk_peak_array* array) {
    if (!array) return;
    qk_free(array->peaks);
    qk_free(array);
}

int QKPeakArrayGetPeakNumber(_qk_peak_array* array) {
    return array ? array->peak_count : 0;
}

_qk_peak* QKPeakArrayGetPeak(_qk_peak_array* array, int index) {
    return record_of(array, index);
}

int QKPeakArrayGetPeakAttribute(_qk_peak_array* array, int index, int attribute) {
    return QKPeakGetAttribute(record_of(array, index), attribute);
}

void QKPeakArraySetPeakAttribute(_qk_peak_array* array, int index, int value, int attribute) {
    _qk_peak* peak = record_of(array, index);
    if (!peak) return;
    if (int* field = attribute_field(*peak, attribute)) *field = value;
}

void QKPeakArrayAssignPeak(_qk_peak_array* target, int target_index, _qk_peak_array* source,
                           int source_index) {
    _qk_peak* to = record_of(target, target_index);
    const _qk_peak* from = record_of(source, source_index);
    if (to && from && to != from) *to = *from;
}

_qk_peak* QKPeakAlloc() {
    _qk_peak* peak = qk_alloc<_qk_peak>();
    if (peak) make_fresh(*peak);
    return peak;
}

void QKPeakFree(_qk_peak* peak) {
    qk_free(peak);
}

int QKPeakGetAttribute(_qk_peak* peak, int attribute) {
    if (!peak) return 0;
    const int* field = attribute_field(*peak, attribute);
    return field ? *field : 0;
}

void QKPeakArraySort(_qk_peak_array* array) {
    if (!array) return;
    const int n = array->peak_count;
    _qk_peak* peaks = array->peaks;
    // The exchange order is part of the contract: it decides where records of equal
    // value end up, so it is kept as it stands rather than replaced by a faster sort.
    for (int i = 0; i + 1 < n; ++i) {
        for (int k = i + 1; k < n; ++k) {
            if (peaks[k].value < peaks[i].value) {
                const _qk_peak displaced = peaks[i];
                peaks[i] = peaks[k];
                peaks[k] = displaced;
            }
        }
    }
}
