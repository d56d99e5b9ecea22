"""Bags: the same rectangles as the C++ library, and worked pages."""

import numpy as np
import pytest
import qktoolbox as qk
from conftest import random_page, write_pbm


@pytest.mark.parametrize("black", [False, True])
def test_rectangles_match_the_library(tmp_path, reference, black):
    page = random_page(12, density=0.1)
    write_pbm(tmp_path / "page.pbm", page)
    expected = reference.run("bag", tmp_path / "page.pbm", int(black), width=5)
    for side, rects in enumerate(qk.bag(page, black=black)):
        assert rects.tolist() == [tuple(r) for r in expected[expected[:, 0] == side][:, 1:].tolist()]


def test_runs_stack_and_the_largest_come_first():
    page = np.zeros((10, 12), bool)
    page[4, :] = True  # a line across: two bands of background
    page[0:4, 6] = True
    horizontal, vertical = qk.bag(page)
    assert horizontal[0].tolist() == (0, 5, 12, 10)  # the widest and tallest band
    assert set(horizontal.tolist()) >= {(0, 0, 6, 4), (7, 0, 12, 4)}
    assert vertical[0].tolist() == (0, 5, 12, 10)
    only_rows, none = qk.bag(page, vertical=False)
    assert none is None and only_rows.tolist() == horizontal.tolist()
    long_only, _ = qk.bag(page, min_length=(7, 0))
    assert long_only.tolist() == [(0, 5, 12, 10)]


def test_bad_arguments_raise():
    with pytest.raises(ValueError):
        qk.bag(np.zeros((4, 4), bool), horizontal=False, vertical=False)
    with pytest.raises(ValueError):
        qk.bag(np.zeros((4, 4), bool), rect=(0, 0, 5, 5))
