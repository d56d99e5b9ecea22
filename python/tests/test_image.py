"""Images: arrays in and out, pixel access, resizing, pasting and drawing."""

import numpy as np
import pytest
import qktoolbox as qk
from conftest import random_page


@pytest.mark.parametrize(
    "make",
    [
        lambda p: p,
        lambda p: np.where(p, 0, 255).astype(np.uint8),
        lambda p: np.asfortranarray(p),
        lambda p: np.ascontiguousarray(p[::-1])[::-1],
        lambda p: np.repeat(p, 3, axis=1)[:, ::3],
        lambda p: np.stack([np.where(p, 20, 240).astype(np.uint8)] * 3, axis=2),
    ],
    ids=["bool", "grey", "fortran", "negative-strides", "strided", "colour"],
)
def test_arrays_round_trip(make):
    page = random_page(1, height=23, width=45)
    image = qk.Image(make(page))
    assert image.shape == page.shape and (image.width, image.height) == (45, 23)
    assert np.array_equal(np.asarray(image), page)
    assert np.asarray(image).dtype == bool


def test_packed_rows_round_trip_and_clear_the_padding():
    page = random_page(2, height=9, width=21)
    packed = np.packbits(page, axis=1)
    assert np.array_equal(qk.Image(page).packed(), packed)
    noisy = packed.copy()
    noisy[:, -1] |= 0x07  # bits past the width
    image = qk.Image.from_packed(noisy, 21)
    assert np.array_equal(image.packed(), packed)
    assert len(qk.components(image)) == len(qk.components(page))


def test_pixels_resolution_and_copy():
    image = qk.Image.empty(10, 4, resolution=(300, 200))
    assert image.resolution == (300, 200)
    image[1, 7] = True
    image[-1, -1] = 1
    assert image[1, 7] and image[3, 9] and not image[0, 0]
    copy = image.copy()
    image[1, 7] = False
    assert copy[1, 7] and not image[1, 7] and copy.resolution == (300, 200)
    with pytest.raises(IndexError):
        image[4, 0]


def test_resize_by_area_sampling():
    page = np.zeros((8, 8), bool)
    page[:4, :4] = True
    half = qk.Image(page).resize(4, 4, threshold=0.5)
    assert np.asarray(half).tolist() == [[True] * 2 + [False] * 2] * 2 + [[False] * 4] * 2


def test_paste_fill_frame_and_lines():
    image = qk.Image.empty(12, 8)
    stamp = qk.Image(np.ones((2, 3), bool))
    image.paste(stamp, x=5, y=1)
    image.fill_rect((0, 6, 4, 8))
    image.draw_frame((8, 3, 12, 7))
    image.draw_line(0, 0, 4, 0)
    expected = np.zeros((8, 12), bool)
    expected[1:3, 5:8] = True
    expected[6:8, 0:4] = True
    expected[3, 8:12] = expected[6, 8:12] = True
    expected[3:7, 8] = expected[3:7, 11] = True
    expected[0, 0:4] = True
    assert np.array_equal(np.asarray(image), expected)
    image.fill_rect((0, 0, 12, 8), value=False)
    assert not np.asarray(image).any()
    with pytest.raises(ValueError, match="horizontal and vertical"):
        image.draw_line(0, 0, 3, 3)


@pytest.mark.parametrize(
    "array, error, message",
    [
        (np.zeros((2, 3, 4), bool), ValueError, "2-D"),
        (np.zeros(5, bool), ValueError, "2-D"),
        (np.zeros((1, 70000), bool), ValueError, "65535"),
        (np.zeros((70000, 1), np.uint8), ValueError, "65535"),
        (np.zeros((2, 3, 5), np.uint8), ValueError, "colour channels"),
        (np.array([["a", "b"]]), TypeError, "bool"),
    ],
    ids=["3-D", "1-D", "too wide", "too tall", "5 channels", "strings"],
)
def test_bad_arrays_raise(array, error, message):
    with pytest.raises(error, match=message):
        qk.Image(array)
    with pytest.raises(error, match=message):
        qk.components(array)


def test_not_an_array_raises():
    with pytest.raises(TypeError, match="image must be"):
        qk.components(object())
    with pytest.raises(TypeError, match="resolution"):
        qk.Image(np.ones((2, 2), bool), resolution=300)
