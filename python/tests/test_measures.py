"""Measures of components: against the C++ library and worked shapes."""

import numpy as np
import pytest
import qktoolbox as qk
from conftest import random_page, write_pbm


@pytest.fixture(scope="module")
def page_file(tmp_path_factory):
    page = random_page(9, height=120, width=160)
    page[100, 5:60] = page[101, 5:60] = True  # a horizontal rule
    page[10:70, 150] = True  # a vertical rule
    path = tmp_path_factory.mktemp("measures") / "page.pbm"
    write_pbm(path, page)
    return page, path


def test_component_measures_match_the_library(reference, page_file):
    page, path = page_file
    found = qk.components(page)
    expected = reference.run("measures", path)
    rows = []
    for a, b in zip(found, list(found)[1:] + [None]):
        pair = (a.left_of(b), a.above(b), a.distance(b), a.distance(b, vertical=True)) if b else (0, 0, 0, 0)
        rows.append((a.aspect_ratio(), a.density(), len(a.holes()), *pair))
    assert np.array_equal(np.array(rows), expected)


@pytest.mark.parametrize("rows, columns, flags", [(True, False, 1), (False, True, 2), (True, True, 3)])
def test_stroke_width_matches_the_library(reference, page_file, rows, columns, flags):
    page, path = page_file
    expected = reference.run("stroke", path, flags)[0, 0]
    assert qk.components(page).stroke_width(rows=rows, columns=columns) == expected


def test_rules_and_holes_match_the_library(reference, page_file):
    page, path = page_file
    found = qk.components(page)
    rules = reference.run("rules", path, width=6)
    for side, lines in [(0, found.horizontal_lines()), (1, found.vertical_lines())]:
        assert lines.boxes.tolist() == [tuple(r) for r in rules[rules[:, 0] == side][:, 1:].tolist()]
    for black in (0, 1):
        expected = reference.run("image-holes", path, black, width=5)
        assert qk.holes(page, black=bool(black)).boxes.tolist() == [tuple(r) for r in expected.tolist()]


def two_squares(second_top=0):
    page = np.zeros((30, 20), bool)
    page[0:5, 0:5] = True
    page[second_top : second_top + 5, 10:15] = True
    a, b = qk.components(page, order=qk.ORDER_LEFT_TOP)
    return a, b


def test_distances_follow_the_shapes():
    a, b = two_squares()
    assert (a.left_of(b), a.distance(b), b.distance(a), a.distance(b, vertical=True)) == (0, 5, 5, 0)
    a, b = two_squares(second_top=20)
    assert (a.distance(b), a.distance(b, vertical=True)) == (15, 25)


def test_regions_ratios_and_holes_of_a_ring():
    page = np.zeros((12, 12), bool)
    page[1:11, 1:11] = True
    page[2:10, 2:10] = False
    ring = qk.components(page)[0]
    assert (ring.aspect_ratio(), ring.density()) == (100, 36)
    holes = ring.holes()
    assert holes.boxes.tolist() == [(2, 2, 10, 10, 64)]
    assert np.array_equal(ring.row_region.projection(qk.ROWS), page[1:11, 1:11].sum(axis=1))
    assert ring.column_region.rect == ring.rect and len(ring.column_region) == 10
    # The runs now come from the row region; they still rebuild the ring.
    rebuilt = np.zeros_like(page)
    for run in ring.runs():
        rebuilt[run["row"], run["start"] : run["end"]] = True
    assert np.array_equal(rebuilt, page)


def test_searches_in_a_list():
    page = np.zeros((20, 20), bool)
    page[0:5, 2:6] = True  # hangs from the top edge
    page[12:20, 10:14] = True  # stands on the bottom edge
    found = qk.components(page, order=qk.ORDER_TOP_LEFT)
    top, bottom = found
    rect = (0, 0, 20, 20)
    assert found.at_edge("top", 3, 5, rect).rect == top.rect
    assert found.at_edge("bottom", 11, 12, rect).rect == bottom.rect
    assert found.at_edge("top", 3, 0, rect) is None
    assert found.distance_to(top) == 0
    assert found[:1].distance_to(bottom) == 7 + 4
    assert found.distance_from_rect((0, 10, 8, 12), position=qk.POS_ABOVE) == 5
    with pytest.raises(ValueError):
        found.at_edge("middle", 0, 0, rect)


def test_regions_outlive_the_list():
    found = qk.components(random_page(5))
    region = found[0].row_region
    expected = region.runs.copy()
    del found
    assert np.array_equal(region.runs, expected)
