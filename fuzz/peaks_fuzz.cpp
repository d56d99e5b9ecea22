// Fuzz target for peak detection, smoothing and the fall tests: the input gives the
// options, a range, a tolerance, a depth and then the samples (small values, -1 being a
// missing sample). Every result is compared with the index-by-index reference of the
// rules, field by field.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "peaks_reference.h"
#include "qktoolbox.h"

namespace {

namespace ref = peaks_reference;

constexpr size_t kHeader = 6;
constexpr size_t kMaxSamples = 96;

void check(bool condition) {
    if (!condition) __builtin_trap();
}

// Every field, kind included (the padding after `kind` is not compared).
void check_same(const _qk_peak& a, const _qk_peak& b) {
    check(a.kind == b.kind && a.first_index == b.first_index && a.last_index == b.last_index &&
          a.left_first_index == b.left_first_index && a.left_last_index == b.left_last_index &&
          a.right_first_index == b.right_first_index && a.right_last_index == b.right_last_index &&
          a.value == b.value && a.left_value == b.left_value && a.right_value == b.right_value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeader) return 0;
    const unsigned short options = static_cast<unsigned short>(data[0] << 8 | data[1]);
    ref::Signal signal;
    for (size_t i = kHeader; i < size && signal.size() < kMaxSamples; ++i)
        signal.push_back(data[i] % 9 - 3);
    const int n = ref::size(signal);
    const int from = data[2] % (n + 4) - 2;
    const int to = data[3] % (n + 5) - 2;
    const unsigned short tolerance = data[4] % 8;
    const int depth = data[5] % 16 - 2;

    const auto expected = ref::array_find(signal, from, to, options);
    _qk_peak_array* array = QKPeakArrayFind(signal.data(), n, from, to, options);
    check((array != nullptr) == expected.has_value());
    if (array) {
        check(array->peak_count == expected->size());
        for (size_t i = 0; i < expected->size(); ++i)
            check_same(array->peaks[i], (*expected)[i]);
    }
    QKPeakArrayFree(array);

    const auto first = ref::peak_find(signal, from, options);
    _qk_peak* found = QKPeakFind(signal.data(), n, from, options);
    check((found != nullptr) == first.has_value());
    if (found) {
        check_same(*found, *first);
        const auto next = ref::peak_find_next(signal, options, *first);
        _qk_peak* found_next = QKPeakFindNext(signal.data(), n, options, found);
        check((found_next != nullptr) == next.has_value());
        if (found_next) check_same(*found_next, *next);
        QKPeakFree(found_next);
    }
    QKPeakFree(found);

    if (from >= 0 && from < n) {
        check(IsAscentBeginPoint(signal.data(), n, from, depth) ==
              ref::falls(signal, from, depth, true));
        check(IsDescentEndPoint(signal.data(), n, from, depth) ==
              ref::falls(signal, from, depth, false));
    }

    ref::Signal smoothed = signal;
    ref::remove_small_peaks(smoothed, tolerance);
    QKArrayRemoveSmallPeak(signal.data(), n, tolerance);
    check(signal == smoothed);
    return 0;
}
