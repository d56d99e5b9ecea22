"""Profiles, compact rectangles and cuts: against numpy and the C++ library."""

import numpy as np
import pytest
import qktoolbox as qk
from conftest import CORPUS, corpus_pages, random_page, write_pbm
from test_signals import numpy_runs

ROWS, COLUMNS, CUT_EMPTY = 0x1, 0x2, 0x80
WEIGHTS = {"count": 0x100, "extent": 0x200, "pixels": 0x400}


@pytest.mark.parametrize("direction, axis", [(qk.ROWS, 1), (qk.COLUMNS, 0)])
def test_image_profiles_count_the_set_pixels(direction, axis):
    page = random_page(1)
    rect = (5, 3, 120, 90)
    profile = qk.projection(page, rect=rect, direction=direction)
    assert profile.dtype == np.uint16
    assert np.array_equal(profile, page[3:90, 5:120].sum(axis=axis))
    region = qk.run_region(page, rect=rect, direction=qk.COLUMNS)
    assert np.array_equal(region.projection(direction), profile)
    doubled = 2 * profile
    assert qk.projection(page, rect=rect, direction=direction, out=profile) is profile
    assert np.array_equal(profile, doubled)


@pytest.mark.parametrize("weight", sorted(WEIGHTS))
@pytest.mark.parametrize("direction, flag", [(qk.ROWS, ROWS), (qk.COLUMNS, COLUMNS)])
def test_list_profiles_and_cuts_match_the_library(tmp_path, reference, weight, direction, flag):
    page = random_page(2)
    write_pbm(tmp_path / "page.pbm", page)
    found = qk.components(page)
    expected = reference.run("list-profile", tmp_path / "page.pbm", flag | WEIGHTS[weight])
    assert np.array_equal(found.projection(direction, weight=weight), expected[:, 0])
    for empty in (False, True):
        flags = WEIGHTS[weight] | (CUT_EMPTY if empty else 0)
        cuts = reference.run("list-cuts", tmp_path / "page.pbm", flags, width=3)
        side = cuts[cuts[:, 0] == (direction == qk.COLUMNS)][:, 1:]
        assert np.array_equal(found.cuts(direction, weight=weight, empty=empty), side)


@pytest.mark.parametrize("page", corpus_pages(), ids=lambda p: p and p["file"])
def test_corpus_profiles_match_the_library(reference, page_cache, page):
    pixels = page_cache(page["file"])
    for direction, flag, axis in [(qk.ROWS, ROWS, 1), (qk.COLUMNS, COLUMNS, 0)]:
        expected = reference.run("profile", CORPUS / page["file"], flag)[:, 0]
        profile = qk.projection(pixels, direction=direction)
        assert np.array_equal(profile, expected)
        assert np.array_equal(profile, pixels.sum(axis=axis) % 65536)


def test_cut_points_are_the_runs_of_the_profile():
    page = random_page(3, density=0.08)
    rows = page.sum(axis=1)
    for above, threshold in [(True, 0), (True, 3), (False, 0)]:
        cuts = qk.cut_points(page, above=above, threshold=threshold)
        assert np.array_equal(cuts, numpy_runs(rows, above, threshold))
    assert np.array_equal(qk.cut_points(page, direction=qk.COLUMNS), numpy_runs(page.sum(axis=0), True, 0))


def test_compact_rect_is_the_bounding_box_of_the_set_pixels():
    page = np.zeros((30, 40), bool)
    page[7, 11] = page[20, 30] = True
    assert qk.compact_rect(page) == (11, 7, 31, 21)
    assert qk.compact_rect(page, rows=False) == (11, 0, 31, 30)
    assert qk.compact_rect(page, rect=(0, 0, 10, 10)) == (0, 0, 10, 10)  # nothing set there


@pytest.mark.parametrize(
    "call",
    [
        lambda page: qk.projection(page, direction=45),
        lambda page: qk.projection(page, rect=(0, 0, 50, 5)),
        lambda page: qk.projection(page, out=np.zeros(3, np.uint16)),
        lambda page: qk.projection(page, out=np.zeros(10, np.int32)),
        lambda page: qk.components(page).projection(weight="mass"),
    ],
    ids=["direction", "rect", "out length", "out dtype", "weight"],
)
def test_bad_arguments_raise(call):
    with pytest.raises(ValueError):
        call(np.ones((10, 20), bool))
