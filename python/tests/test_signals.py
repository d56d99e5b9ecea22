"""Runs of profiles and the peaks of signals, against numpy and the C++ library."""

import numpy as np
import pytest
import qktoolbox as qk

PEAK, VALLEY, STRICT = 0x0800, 0x0400, 0x8000


def numpy_runs(values, above, threshold):
    inside = values > threshold if above else values <= threshold
    edges = np.diff(np.concatenate([[0], inside.astype(np.int8), [0]]))
    return np.stack([np.flatnonzero(edges == 1), np.flatnonzero(edges == -1)], axis=1)


@pytest.mark.parametrize("above", [True, False])
@pytest.mark.parametrize("threshold", [0, 2, 5])
def test_runs_of_a_profile(above, threshold):
    profile = np.random.default_rng(threshold).integers(0, 8, 200)
    found = qk.find_runs(profile, above=above, threshold=threshold)
    assert found.dtype == np.uint16
    assert np.array_equal(found, numpy_runs(profile, above, threshold))


def test_runs_closer_than_the_gap_are_joined():
    profile = [1, 0, 1, 1, 0, 0, 0, 1]
    assert qk.find_runs(profile, min_gap=2).tolist() == [[0, 4], [7, 8]]
    assert qk.merge_runs([[0, 1], [2, 4], [7, 8]], 2).tolist() == [[0, 4], [7, 8]]
    assert qk.find_runs([]).shape == (0, 2)


def signals():
    rng = np.random.default_rng(11)
    walk = np.cumsum(rng.integers(-3, 4, 300))
    walk[[40, 41, 120]] = -1  # missing samples
    return [
        [5, 3, 1, 3, 5, 2, 6, -1, 4],
        [1, 1, 1, 1],
        [0, 2, 2, 2, 0, 3, 3, 1],
        walk.tolist(),
    ]


@pytest.mark.parametrize("signal", signals(), ids=["small", "flat", "plateaus", "walk"])
@pytest.mark.parametrize(
    "kind, strict, options",
    [("peak", False, PEAK), ("valley", False, VALLEY), ("peak", True, PEAK | STRICT)],
)
def test_peaks_match_the_library(reference, signal, kind, strict, options):
    stdin = " ".join(map(str, signal))
    expected = reference.run("peaks", options, 0, len(signal), stdin=stdin, width=10)
    found = qk.find_peaks(signal, kind=kind, strict=strict)
    assert found.dtype == qk.PEAK_DTYPE
    table = np.array([list(record) for record in found.tolist()], dtype=np.int64).reshape(-1, 10)
    assert np.array_equal(table, expected)


def test_peak_walk_and_sorting():
    signal = [5, 3, 1, 3, 5, 2, 6, 0, 4]
    first = qk.find_peak(signal, kind="valley")
    assert (first["last_index"], first["value"]) == (2, 1)
    following = qk.find_next_peak(signal, first, kind="valley")
    assert following["last_index"] == 5
    peaks = qk.find_peaks(signal, kind="valley")
    assert qk.sort_peaks(peaks)["value"].tolist() == sorted(peaks["value"].tolist())
    assert qk.find_peak(signal, start=len(signal)) is None


def test_smoothing_and_scans():
    signal = np.array([0, 10, 9, 10, 0], np.int32)
    smoothed = qk.remove_small_peaks(signal, 1)
    assert smoothed.tolist() == [0, 10, 10, 10, 0]
    assert signal.tolist() == [0, 10, 9, 10, 0]  # the input is not changed
    assert qk.signal_extremes(signal) == (10, 1, 0, 0)
    assert qk.run_below([1, 1, 5, 1], 3) == 1
    assert qk.run_below([1, 5, 1, 1], 3, backward=True) == 2
    assert qk.is_ascent_begin([9, 5, 1, 0, 0], 0, 3) > 0
    assert qk.is_ascent_begin([0, 1, 2, 3, 4], 0, 3) == 0


@pytest.mark.parametrize(
    "call, error",
    [
        (lambda: qk.find_peaks([[1, 2], [3, 4]]), ValueError),
        (lambda: qk.find_peaks([1.5, 2.0]), TypeError),
        (lambda: qk.find_peaks([1, 2], kind="ridge"), ValueError),
        (lambda: qk.find_peaks([2**40]), ValueError),
        (lambda: qk.find_runs([-1, 3]), ValueError),
        (lambda: qk.merge_runs([1, 2, 3], 1), ValueError),
        (lambda: qk.signal_extremes([1, 2], 0, 5), ValueError),
    ],
    ids=["2-D", "floats", "kind", "too large", "negative profile", "not pairs", "range"],
)
def test_bad_signals_raise(call, error):
    with pytest.raises(error):
        call()
