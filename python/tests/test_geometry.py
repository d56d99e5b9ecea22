"""Rectangle relations, on worked boxes."""

import pytest
import qktoolbox as qk


@pytest.mark.parametrize(
    "a, b, vertical, expected",
    [
        ((0, 0, 10, 10), (5, 0, 15, 10), False, (5, 33, 50, 50)),
        ((0, 0, 10, 10), (20, 0, 30, 10), False, (0, 0, 0, 0)),
        ((0, 0, 10, 4), (0, 2, 10, 10), True, (2, 20, 50, 25)),
    ],
)
def test_overlaps(a, b, vertical, expected):
    assert qk.rect_overlap(a, b, vertical=vertical) == expected
    start, end = (1, 3) if vertical else (0, 2)
    assert qk.interval_overlap(a[start], a[end], b[start], b[end]) == expected


def test_positions_and_distances():
    left, right = (0, 0, 5, 5), (10, 20, 15, 25)
    position = qk.rect_position(left, right)
    assert position & qk.POS_LEFT and position & qk.POS_ABOVE and not position & qk.POS_RIGHT
    assert qk.rect_distance(left, right, qk.DIST_H_GAP) == 5
    assert qk.rect_distance(left, right, qk.DIST_V_GAP) == 15
    assert qk.rect_distance(left, right) == 20
    assert qk.rect_distance(left, right, qk.DIST_CENTRE) == 22  # hypot(10, 20) rounded
    assert qk.rect_difference((0, 0, 10, 10), (0, 0, 10, 20), "height") == (100, 100, 50)


@pytest.mark.parametrize(
    "call",
    [
        lambda: qk.rect_distance((0, 0, 1, 1), (0, 0, 1, 1), 7),
        lambda: qk.rect_difference((0, 0, 1, 1), (0, 0, 1, 1), "area"),
        lambda: qk.rect_overlap((0, 0, 1, 1), (5, 5, 1, 1)),
        lambda: qk.rect_position((0, 0, 70000, 1), (0, 0, 1, 1)),
    ],
)
def test_bad_arguments_raise(call):
    with pytest.raises(ValueError):
        call()
