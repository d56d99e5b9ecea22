"""The rule of ink, the page tool's: bool arrays are True for ink; grey and colour pages are
binarised as the tool binarises files (Otsu's threshold or a fixed one, values at or below
it ink); PIL images are read by their mode, black being ink."""

import os
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest
import qktoolbox as qk
from conftest import corpus_page, needs_pil, random_page
from page_files import colour_of, grey_of, pil_image, pnm_bytes


def ink(image):
    return np.asarray(image)


def boxes_of(found):
    return [[[int(b["left"]), int(b["top"]), int(b["right"]), int(b["bottom"])], int(b["pixel_count"])] for b in found.boxes]


def tool_boxes(document):
    return [[box["box"], box["pixels"]] for box in document["components"]["boxes"]]


def noisy_grey(page, seed):
    """Ink near 40 and paper near 200, each moved by up to 40: Otsu's threshold is not obvious."""
    noise = np.random.default_rng(seed).integers(-40, 41, page.shape)
    return np.clip(np.where(page, 40, 200) + noise, 0, 255).astype(np.uint8)


def test_a_bool_array_is_true_for_ink():
    page = random_page(1, height=40, width=50)
    assert np.array_equal(ink(qk.Image(page)), page)
    assert boxes_of(qk.components(page)) == boxes_of(qk.components(qk.read_pages(pnm_bytes(page, "pbm_raw"))[0]))


def test_grey_values_at_or_below_the_threshold_are_ink():
    grey = np.array([[0, 10, 128, 129, 200, 255]], np.uint8)
    for threshold, expected in [(128, [1, 1, 1, 0, 0, 0]), (0, [1, 0, 0, 0, 0, 0]), (255, [1] * 6)]:
        assert ink(qk.Image(grey, threshold=threshold))[0].tolist() == [bool(v) for v in expected]
        assert len(qk.components(grey, threshold=threshold)) == (1 if any(expected) else 0)
    # Otsu's threshold of a page of dark ink on light paper: the ink.
    page = random_page(2)
    assert np.array_equal(ink(qk.Image(grey_of(page))), page)


@pytest.mark.parametrize("threshold", [None, 90, 150])
def test_the_module_and_the_tool_find_the_same_components_on_a_grey_page(tmp_path, tool, threshold):
    page = corpus_page("twocol-300dpi.pbm")[:1200, :1600]
    grey = noisy_grey(page, 3)
    path = tmp_path / "page.pgm"
    path.write_bytes(b"P5\n%d %d\n255\n" % (grey.shape[1], grey.shape[0]) + grey.tobytes())
    flags = ["--components"] + ([] if threshold is None else ["--threshold", threshold])
    document = tool.json(path, *flags)
    assert boxes_of(qk.components(grey, order="reading", threshold=threshold)) == tool_boxes(document)
    found = qk.analyze_page(grey, threshold=threshold)
    assert found["source"]["threshold"] == document["source"]["threshold"]
    # The threshold the tool chose, given explicitly, makes the same image.
    at = document["source"]["threshold"]
    assert np.array_equal(ink(qk.Image(grey, threshold=threshold)), grey <= at)


def test_colour_arrays_are_made_grey_as_the_tool_makes_colour_files(tmp_path, tool):
    page = random_page(4, height=80, width=90)
    colour = colour_of(page)
    colour[::3, ::2] = (250, 10, 10)  # red: grey 83 by the luma weights, ink or not by threshold
    path = tmp_path / "page.ppm"
    path.write_bytes(b"P6\n90 80\n255\n" + colour.tobytes())
    for threshold in (None, 80, 90):
        document = tool.json(path, "--components", *([] if threshold is None else ["--threshold", threshold]))
        assert boxes_of(qk.components(colour, order="reading", threshold=threshold)) == tool_boxes(document)
    # With a fourth channel the colour is first composed over white: transparent is paper.
    rgba = np.zeros((80, 90, 4), np.uint8)
    rgba[..., 3] = np.where(page, 255, 0)
    assert np.array_equal(ink(qk.Image(rgba)), page)


@pytest.mark.parametrize("mode", ["1", "L", "I;16", "RGB", "RGBA", "P"])
def test_pil_images_are_read_by_their_mode(mode):
    needs_pil()
    page = random_page(5, height=37, width=43)
    image = pil_image(page, mode)
    image.info["dpi"] = (200.0, 300.0)
    assert np.array_equal(ink(qk.Image(image)), page)
    assert qk.Image(image).resolution == (200, 300)
    assert boxes_of(qk.components(image)) == boxes_of(qk.components(page))
    assert qk.analyze_page(image)["components"] == qk.analyze_page(page)["components"]


def test_a_pil_bitmap_as_an_array_is_true_for_white_so_the_image_itself_is_passed():
    needs_pil()
    page = random_page(6, height=20, width=30)
    image = pil_image(page, "1")
    assert np.array_equal(np.asarray(image), ~page)  # PIL's own view: True is white
    assert np.array_equal(ink(qk.Image(image)), page)


class PilLike:
    """What the module asks of a PIL image, without PIL: mode, size, tobytes, convert."""

    def __init__(self, page):
        self.page, self.mode, self.size, self.info = page, "1", page.shape[::-1], {"dpi": (150, 150)}

    def tobytes(self, encoder, rawmode):
        assert (encoder, rawmode) == ("raw", "1;I")  # packed rows, 1 for black
        return np.packbits(self.page, axis=1).tobytes()

    def convert(self, mode):
        raise AssertionError("a bitmap needs no conversion")


def test_anything_shaped_like_a_pil_image_is_read_as_one():
    page = random_page(7, height=19, width=29)
    image = qk.Image(PilLike(page))
    assert np.array_equal(ink(image), page) and image.resolution == (150, 150)


def check_packing():
    """The packed rows of bool and grey arrays against numpy's packing of the rule, on
    widths around the kernels' steps (64 pixels), strided and reversed rows included."""
    for width in (1, 7, 8, 15, 16, 17, 31, 33, 63, 64, 65, 100, 127, 128, 129, 200):
        rng = np.random.default_rng(width)
        values = rng.integers(0, 256, (5, 2 * width), dtype=np.uint8)
        values[:, ::5] = 0
        for grey in (values[:, :width], values[:, ::2], values[::-1, :width]):
            # Any byte that is not zero is ink in a bool array, even one not made by numpy.
            assert np.array_equal(qk.Image(grey.view(bool)).packed(), np.packbits(grey != 0, axis=1))
            for threshold in (0, 37, 128, 254, 255):
                expected = np.packbits(grey <= threshold, axis=1)
                assert np.array_equal(qk.Image(grey, threshold=threshold).packed(), expected)


def test_the_packed_conversion_equals_the_rule_on_every_width_and_stride():
    check_packing()
    # The SSE2 kernel too, which processors with AVX2 otherwise leave aside.
    script = "import test_ink; test_ink.check_packing()"
    environment = dict(os.environ, QKTOOLBOX_NO_AVX2="1")
    subprocess.run([sys.executable, "-c", script], cwd=Path(__file__).parent, env=environment, check=True)


@pytest.mark.parametrize(
    "array", [np.zeros((3, 3), np.int64), np.zeros((3, 3)), np.zeros((3, 3), np.uint16), [[0, 1], [1, 0]]],
    ids=["int64", "float64", "uint16", "list of ints"],
)
def test_arrays_of_other_number_types_say_which_is_meant(array):
    with pytest.raises(TypeError, match=r"astype\(bool\).*astype\(numpy.uint8\)"):
        qk.Image(array)
    with pytest.raises(TypeError, match="astype"):
        qk.components(array)
