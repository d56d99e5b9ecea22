// 1-D signals: the runs of profiles, and the valleys and peaks of integer signals.

#include <algorithm>

#include "common.h"

namespace qkpy {

namespace {

using PeakArray = Owned<_qk_peak_array, QKPeakArrayFree>;

// A 1-D integer array checked to hold values of T's range, as a contiguous T array.
template <typename T>
py::array_t<T> integer_array(py::handle values, const char* what, int dimensions = 1) {
    py::module_ numpy = py::module_::import("numpy");
    // Lists and arrays are both accepted. An argument that is already a contiguous array of T
    // comes through this and the last step without a copy, so the result can share the caller's
    // memory and must not be written to unless it is copied first.
    py::array array = numpy.attr("asarray")(values);
    if (array.ndim() != dimensions)
        throw py::value_error(std::string(what) + " must be a " + std::to_string(dimensions) +
                              "-D array, got a " + std::to_string(array.ndim()) + "-D array");
    char kind = array.dtype().kind();
    if (array.size() == 0 && kind == 'f') kind = 'i';  // numpy makes [] a float array
    // Booleans pass and become 0 and 1. Floats are refused here because the forced cast at the end
    // would silently drop their fractions.
    if (kind != 'b' && kind != 'i' && kind != 'u')
        throw py::type_error(std::string(what) + " must hold integers, not " +
                             std::string(py::str(array.dtype())));
    // numpy raises an error for the minimum or maximum of an empty array, so an empty one skips
    // the range check.
    if (array.size() > 0) {
        long long low = array.attr("min")().cast<long long>();
        // The maximum of a 64-bit unsigned array may not fit a long long, so it is read unsigned
        // and capped at 2^62. The cap still lies above the range of uint16 and int, so a value
        // such as 2^63 is reported as out of range below.
        long long high = kind == 'u' && array.dtype().itemsize() == 8
                             ? static_cast<long long>(std::min<unsigned long long>(
                                   array.attr("max")().cast<unsigned long long>(), 1ull << 62))
                             : array.attr("max")().cast<long long>();
        // The check has to come before the conversion, which would wrap instead of failing: 65536
        // would turn into 0 as a uint16.
        if (low < std::numeric_limits<T>::min() || high > std::numeric_limits<T>::max())
            throw py::value_error(std::string(what) + " holds values outside " +
                                  std::to_string(std::numeric_limits<T>::min()) + " to " +
                                  std::to_string(std::numeric_limits<T>::max()));
    }
    return py::array_t<T, py::array::c_style | py::array::forcecast>::ensure(array);
}

// Copies runs stored as start, end, start, end into an array of shape (count, 2). `count` is a
// number of pairs, so `runs` must hold at least 2 * count values; what lies beyond them is
// ignored. A count of 0 gives an empty array of shape (0, 2).
py::array_t<std::uint16_t> run_pairs(const std::vector<unsigned short>& runs, std::size_t count) {
    py::array_t<std::uint16_t> result({static_cast<py::ssize_t>(count), py::ssize_t{2}});
    std::copy(runs.begin(), runs.begin() + 2 * count, result.mutable_data());
    return result;
}

py::array_t<std::uint16_t> find_runs(py::handle profile, bool above, int threshold, int min_gap) {
    py::array_t<std::uint16_t> values = integer_array<std::uint16_t>(profile, "profile");
    // The length is passed on as an unsigned short, so a longer profile would be cut to its length
    // modulo 65536.
    if (values.size() > 65535) throw py::value_error("a profile holds at most 65535 values");
    unsigned short length = static_cast<unsigned short>(values.size());
    // Two runs have at least one value between them, so n values hold at most (n + 1) / 2 runs of
    // two numbers each. Five values give 3 runs, 6 numbers and 2 spare. The sum is done in int, so
    // a length of 65535 does not overflow, and the spare pair keeps the buffer non-empty for an
    // empty profile.
    std::vector<unsigned short> runs(2 * ((length + 1) / 2) + 2);
    unsigned short count =
        QKRunsGet(values.mutable_data(), length, runs.data(), above ? 1 : 0,
                  coordinate(threshold, "threshold"), coordinate(min_gap, "min_gap"));
    return run_pairs(runs, count);
}

py::array_t<std::uint16_t> merge_runs(py::handle runs, int min_gap) {
    // Two dimensions are required even when there is nothing to merge: a plain [] has one
    // dimension and is refused, while an array of shape (0, 2) is accepted.
    py::array_t<std::uint16_t> pairs = integer_array<std::uint16_t>(runs, "runs", 2);
    if (pairs.shape(1) != 2) throw py::value_error("runs must have shape (n, 2): start, end");
    if (pairs.shape(0) > 65535) throw py::value_error("at most 65535 runs are merged at once");
    // The merge reads from and writes to the same buffer, so it works on a private copy; `pairs`
    // may be the caller's own array. Merging cannot need more room than the input took.
    std::vector<unsigned short> merged(pairs.data(), pairs.data() + pairs.size());
    int count = QKRunsMerge(merged.data(), static_cast<unsigned short>(pairs.shape(0)),
                            coordinate(min_gap, "min_gap"), merged.data());
    return run_pairs(merged, static_cast<std::size_t>(count));
}

// Turns the Python name of a kind into the library's option bits. 'both' sets the two bits
// together and is accepted only if `allow_both` is true; otherwise it ends in the error, whose
// text then leaves 'both' out of the choices.
unsigned short kinds(const std::string& kind, bool allow_both) {
    if (kind == "peak") return QK_PEAK_PEAK;
    if (kind == "valley") return QK_PEAK_VALLEY;
    if (allow_both && kind == "both") return QK_PEAK_PEAK | QK_PEAK_VALLEY;
    throw py::value_error("kind is 'peak', 'valley'" + std::string(allow_both ? " or 'both'" : "") +
                          ", got '" + kind + "'");
}

// Samples together with their count as an int, the type in which the library calls take it.
// Holding the array here keeps the memory behind its data pointer alive for as long as the Signal
// exists.
struct Signal {
    py::array_t<int> samples;
    int length;
};

Signal signal_argument(py::handle values) {
    py::array_t<int> samples = integer_array<int>(values, "signal");
    if (samples.size() > std::numeric_limits<int>::max())
        throw py::value_error("the signal is too long");
    return {samples, static_cast<int>(samples.size())};
}

// None means the end of the signal. Other values are taken literally: -1 stays -1 and does not
// count from the end as a Python slice would. The range is not checked here; callers that need
// that use check_index_range().
int stop_argument(py::object stop, int length) {
    return stop.is_none() ? length : stop.cast<int>();
}

// Copies the records into memory owned by numpy, so the caller can release the library's array
// right after the call. A count of 0 gives an empty array that still has the record's fields.
py::array peak_records(const _qk_peak* peaks, std::size_t count) {
    py::array_t<_qk_peak> result(static_cast<py::ssize_t>(count));
    std::copy(peaks, peaks + count, result.mutable_data());
    return std::move(result);
}

py::array find_peaks(py::handle values, const std::string& kind, int start, py::object stop,
                     bool strict) {
    Signal signal = signal_argument(values);
    // Option and stop parsing can raise Python errors and handle Python objects, so both are done
    // while the interpreter lock is still held.
    unsigned short options = kinds(kind, false) | (strict ? QK_PEAK_STRICT : 0);
    int to = stop_argument(stop, signal.length);
    // Declared outside the block so that the result outlives it: the lock is taken back at the
    // closing brace, before any numpy array is made.
    _qk_peak_array* found;
    {
        py::gil_scoped_release unlocked;
        found = QKPeakArrayFind(signal.samples.mutable_data(), signal.length, start, to, options);
    }
    // Takes over the found array, so it is released on leaving the function, also when making the
    // numpy copy throws. `found` stays usable until then.
    PeakArray owned(found);
    return peak_records(found->peaks, found->peak_count);
}

unsigned short single_search_options(const std::string& kind, bool accept_first,
                                     bool accept_inside) {
    return kinds(kind, true) | (accept_first ? QK_PEAK_ACCEPT_FIRST : 0) |
           (accept_inside ? QK_PEAK_ACCEPT_INSIDE : 0);
}

// One record as a numpy structured scalar, or None for no extremum.
py::object single_peak(_qk_peak* peak) {
    if (!peak) return py::none();
    // The owner releases the library's record when the function returns. By then its fields have
    // been copied into a one-element array, and indexing that with 0 gives the scalar.
    Owned<_qk_peak, QKPeakFree> owned(peak);
    return peak_records(peak, 1)[py::int_(0)];
}

py::object find_peak(py::handle values, int start, const std::string& kind, bool accept_first,
                     bool accept_inside) {
    Signal signal = signal_argument(values);
    return single_peak(QKPeakFind(signal.samples.mutable_data(), signal.length, start,
                                  single_search_options(kind, accept_first, accept_inside)));
}

py::object find_next_peak(py::handle values, py::handle peak, const std::string& kind,
                          bool accept_first, bool accept_inside) {
    Signal signal = signal_argument(values);
    py::array record = py::module_::import("numpy").attr("asarray")(peak);
    // A scalar record becomes an array of no dimensions and size 1, so it passes just like a
    // one-element array. A failed conversion gives a null array instead of an exception, which is
    // why that is tested before the size.
    auto previous = py::array_t<_qk_peak, py::array::forcecast>::ensure(record);
    if (!previous || previous.size() != 1)
        throw py::type_error("peak must be one record of find_peak() or find_peaks()");
    // The search takes a pointer to a modifiable record, so it gets a local copy and the caller's
    // record cannot change.
    _qk_peak copy = *previous.data();
    return single_peak(QKPeakFindNext(signal.samples.mutable_data(), signal.length,
                                      single_search_options(kind, accept_first, accept_inside),
                                      &copy));
}

py::array_t<int> remove_small_peaks(py::handle values, int tolerance) {
    Signal signal = signal_argument(values);
    py::array_t<int> smoothed(signal.length);
    // The smoothing works in place, and `signal.samples` may be the caller's own memory, so the
    // samples are first copied into the array that is returned.
    std::copy(signal.samples.data(), signal.samples.data() + signal.length,
              smoothed.mutable_data());
    int* samples = smoothed.mutable_data();
    // The tolerance is converted before the lock is released, because a refused value is raised as
    // a Python error. The block below then needs only a raw pointer and plain numbers.
    unsigned short limit = coordinate(tolerance, "tolerance");
    {
        py::gil_scoped_release unlocked;
        QKArrayRemoveSmallPeak(samples, signal.length, limit);
    }
    return smoothed;
}

py::array sort_peaks(py::handle peaks) {
    py::array records = py::module_::import("numpy").attr("asarray")(peaks);
    auto source = py::array_t<_qk_peak, py::array::forcecast>::ensure(records);
    // Unlike find_next_peak(), this refuses a single scalar record, as it has no dimension to sort
    // along.
    if (!source || source.ndim() != 1)
        throw py::type_error("peaks must be an array of records of find_peaks()");
    if (source.size() > 65535) throw py::value_error("at most 65535 peaks are sorted at once");
    // The count is an unsigned short here, hence the limit above. Sorting happens inside this
    // separate array, so the caller's records keep their order, and the sorted ones are copied out
    // before it is released.
    PeakArray array(QKPeakArrayAlloc(static_cast<unsigned short>(source.size())));
    std::copy(source.data(), source.data() + source.size(), array.get()->peaks);
    QKPeakArraySort(array.get());
    return peak_records(array.get()->peaks, array.get()->peak_count);
}

// Checks a half-open range, so `stop` may equal the length and an empty range is allowed. With 5
// samples, 2 to 5 and 5 to 5 pass, while 0 to 6 and 3 to 2 throw. A negative `stop` fails too,
// since `start` would be negative or larger than it.
void check_index_range(const Signal& signal, int start, int stop) {
    if (start < 0 || stop > signal.length || start > stop)
        throw py::value_error("the range " + std::to_string(start) + " to " + std::to_string(stop) +
                              " does not lie within the signal");
}

}  // namespace

void bind_signals(py::module_& module) {
    // Registers the record's layout with numpy. This must run before PEAK_DTYPE is made below and
    // before any function here builds or converts an array of records. The member names given here
    // become the field names seen from Python.
    PYBIND11_NUMPY_DTYPE(_qk_peak, kind, first_index, last_index, left_first_index, left_last_index,
                         right_first_index, right_last_index, value, left_value, right_value);
    module.attr("PEAK_VALLEY") = QK_PEAK_VALLEY;
    module.attr("PEAK_PEAK") = QK_PEAK_PEAK;
    module.attr("PEAK_DTYPE") = py::dtype::of<_qk_peak>();

    module.def("find_runs", &find_runs, py::arg("profile"), py::arg("above") = true,
               py::arg("threshold") = 0, py::arg("min_gap") = 0, R"doc(
The runs of a 1-D profile of values 0 to 65535 (at most 65535 of them): the maximal
stretches of values greater than `threshold` (above=True) or at most `threshold`
(above=False); runs closer than `min_gap` are joined. A uint16 array of shape (n, 2):
start and end (exclusive) of each run.
)doc");
    module.def("merge_runs", &merge_runs, py::arg("runs"), py::arg("min_gap"), R"doc(
Joins runs (an (n, 2) array of start, end) whose gap to the run before is less than
`min_gap`; a new (m, 2) uint16 array.
)doc");
    module.def("find_peaks", &find_peaks, py::arg("signal"), py::arg("kind") = "peak",
               py::arg("start") = 0, py::arg("stop") = py::none(), py::arg("strict") = false,
               R"doc(
Every peak (kind='peak') or valley (kind='valley') of a 1-D integer signal (-1 marks
a missing sample) whose run of equal samples ends at an index in start to stop - 1,
with its nearest opposite extremum on each side, in increasing order. A structured
array of PEAK_DTYPE: kind, first_index, last_index, left_first_index,
left_last_index, right_first_index, right_last_index, value, left_value,
right_value; an index of -1 means none. strict=True keeps only strict extrema.
)doc");
    module.def("find_peak", &find_peak, py::arg("signal"), py::arg("start") = 0,
               py::arg("kind") = "both", py::arg("accept_first") = false,
               py::arg("accept_inside") = false, R"doc(
The first strict extremum of `kind` ('peak', 'valley' or 'both', valleys tried first)
found at an index from `start` on: at the last index of its run, or also at the
first (accept_first) or inside it (accept_inside). One record of PEAK_DTYPE, or None.
)doc");
    module.def("find_next_peak", &find_next_peak, py::arg("signal"), py::arg("peak"),
               py::arg("kind") = "both", py::arg("accept_first") = false,
               py::arg("accept_inside") = false,
               "find_peak() from the first index of the right neighbour of `peak`; None "
               "when it has none inside the signal.");
    module.def("remove_small_peaks", &remove_small_peaks, py::arg("signal"), py::arg("tolerance"),
               R"doc(
A smoothed copy of the signal (int32): repeatedly the first strict extremum that
differs from its right neighbour by at most `tolerance` is flattened, until none is
left. Missing samples (-1) are never changed.
)doc");
    module.def("sort_peaks", &sort_peaks, py::arg("peaks"),
               "The records ordered by value, smallest first, exactly as the library's "
               "exchange sort leaves them (equal values need not keep their order).");
    module.def(
        "is_ascent_begin",
        [](py::handle values, int index, int depth) {
            Signal signal = signal_argument(values);
            // The step count is returned unchanged, so Python can use it as a truth value or as a
            // distance.
            return IsAscentBeginPoint(signal.samples.mutable_data(), signal.length, index, depth);
        },
        py::arg("signal"), py::arg("index"), py::arg("depth"), R"doc(
Whether the signal falls away to the right of `index`, steeply or by at least
`depth` within 2 * depth steps: the number of steps that decided it, 0 when it does
not fall.
)doc");
    module.def(
        "is_descent_end",
        [](py::handle values, int index, int depth) {
            Signal signal = signal_argument(values);
            // An index equal to the length is refused as well, so with an empty signal even index
            // 0 raises an error.
            if (index >= signal.length) throw py::value_error("index lies past the signal");
            return IsDescentEndPoint(signal.samples.mutable_data(), signal.length, index, depth);
        },
        py::arg("signal"), py::arg("index"), py::arg("depth"),
        "is_ascent_begin() looking to the left of `index`, within depth + depth // 2 steps.");
    module.def(
        "run_below",
        [](py::handle values, int limit, int start, py::object stop, bool backward) {
            Signal signal = signal_argument(values);
            int to = stop_argument(stop, signal.length);
            // `stop` has to be resolved first, since None only becomes a number there. Checking
            // before the call keeps the scan within the samples.
            check_index_range(signal, start, to);
            // With samples 1, 2, 9 and a limit of 5, the forward search from 0 gives 1. The
            // backward search gives 3, the stop itself, because the last sample already reaches
            // the limit.
            return QKSignalLessThanValue(signal.samples.mutable_data(),
                                         backward ? QK_SIGNAL_BACKWARD : QK_SIGNAL_FORWARD, start,
                                         to, limit);
        },
        py::arg("signal"), py::arg("limit"), py::arg("start") = 0, py::arg("stop") = py::none(),
        py::arg("backward") = false, R"doc(
The end of the run of samples below `limit` at one end of start to stop - 1. Forward:
the last index of the run starting at `start` (start - 1 when that sample reaches the
limit). Backward: the first index of the run ending at stop - 1 (`stop` when that
sample reaches the limit).
)doc");
    module.def(
        "signal_extremes",
        [](py::handle values, int start, py::object stop) {
            Signal signal = signal_argument(values);
            int to = stop_argument(stop, signal.length);
            // An empty range passes this check. No sample then replaces the starting values, and
            // the result is (-32767, -1, 32767, -1), so callers should test an index for -1 before
            // using its value.
            check_index_range(signal, start, to);
            int max_value, max_index, min_value, min_index;
            QKSignalMinMaxValue(signal.samples.mutable_data(), start, to, &max_value, &max_index,
                                &min_value, &min_index);
            return py::make_tuple(max_value, max_index, min_value, min_index);
        },
        py::arg("signal"), py::arg("start") = 0, py::arg("stop") = py::none(), R"doc(
(max_value, max_index, min_value, min_index) of start to stop - 1, first indices. The
search starts from -32767 and 32767 at index -1: only samples beyond them count.
)doc");
}

}  // namespace qkpy
