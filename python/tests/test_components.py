"""Components: the same components as the C++ library, and the list's behaviour."""

import numpy as np
import pytest
import qktoolbox as qk
from conftest import CORPUS, corpus_pages, random_page, write_pbm

BLACK, WHITE, FOUR, COARSE, BORDER, SMALL = 0x1, 0x2, 0x10, 0x4, 0x10000, 0x20000


def boxes_table(components):
    b = components.boxes
    return np.stack([b[f].astype(np.int64) for f in b.dtype.names], axis=1).reshape(-1, 5)


@pytest.mark.parametrize("seed", [1, 2, 3])
@pytest.mark.parametrize(
    "options, property",
    [
        (dict(), BLACK),
        (dict(connectivity=4), BLACK | FOUR),
        (dict(black=False), WHITE),
        (dict(black=False, connectivity=4), WHITE | FOUR),
        (dict(remove_border=True), BLACK | BORDER),
        (dict(two_pass=True), BLACK | COARSE),
    ],
)
def test_generated_pages_match_the_library(tmp_path, reference, seed, options, property):
    page = random_page(seed)
    write_pbm(tmp_path / "page.pbm", page)
    expected = reference.run("components", tmp_path / "page.pbm", property, width=5)
    assert np.array_equal(boxes_table(qk.components(page, **options)), expected)


@pytest.mark.parametrize(
    "options, arguments",
    [
        (dict(remove_small=3), (BLACK | SMALL, 1, 1, 3)),
        (dict(subsample=(8, 2)), (BLACK, 8, 2, 0)),
        (dict(region=(10, 5, 90, 70)), (BLACK, 1, 1, 0, 10, 5, 90, 70)),
        (dict(region=(10, 5, 90, 70), remove_border=True), (BLACK | BORDER, 1, 1, 0, 10, 5, 90, 70)),
    ],
)
def test_extraction_options_match_the_library(tmp_path, reference, options, arguments):
    page = random_page(7)
    write_pbm(tmp_path / "page.pbm", page)
    expected = reference.run("components", tmp_path / "page.pbm", *arguments, width=5)
    assert np.array_equal(boxes_table(qk.components(page, **options)), expected)


def test_runs_match_the_library_and_rebuild_the_page(tmp_path, reference):
    page = random_page(4)
    write_pbm(tmp_path / "page.pbm", page)
    expected = reference.run("component-runs", tmp_path / "page.pbm", BLACK, width=4)
    found = qk.components(page)
    runs = [
        (index, run["row"], run["start"], run["end"])
        for index, component in enumerate(found)
        for run in component.runs()
    ]
    assert np.array_equal(np.array(runs, dtype=np.int64).reshape(-1, 4), expected)
    rebuilt = np.zeros_like(page)
    for _, row, start, end in runs:
        rebuilt[row, start:end] = True
    assert np.array_equal(rebuilt, page)


@pytest.mark.parametrize("page", corpus_pages(), ids=lambda p: p and p["file"])
def test_corpus_pages_match_the_library_and_the_counts(tmp_path, reference, page_cache, page):
    pixels = page_cache(page["file"])
    for connectivity, property, count in [(8, BLACK, "cc8"), (4, BLACK | FOUR, "cc4")]:
        found = qk.components(pixels, connectivity=connectivity)
        assert len(found) == int(page[count])
        expected = reference.run("components", CORPUS / page["file"], property, width=5)
        assert np.array_equal(boxes_table(found), expected)


def test_boxes_are_a_structured_array_in_list_order():
    page = np.zeros((10, 20), bool)
    page[1:3, 2:5] = True
    page[6:9, 10:11] = True
    found = qk.components(page, order=qk.ORDER_LEFT_TOP)
    assert found.boxes.dtype.names == ("left", "top", "right", "bottom", "pixel_count")
    assert found.boxes.tolist() == [(2, 1, 5, 3, 6), (10, 6, 11, 9, 3)]
    assert [c.rect for c in found] == [(2, 1, 5, 3), (10, 6, 11, 9)]
    assert (found[1].width, found[1].height, found[1].pixel_count) == (1, 3, 3)
    assert found.rect == (2, 1, 11, 9)
    assert found.max_width == 3 and found.max_height == 3


def test_indexing_and_selection():
    found = qk.components(random_page(5), order=qk.ORDER_TOP_LEFT)
    boxes = found.boxes
    assert found[-1].rect == tuple(boxes[-1])[:4]
    assert found[np.int64(2)].rect == found[2].rect
    with pytest.raises(IndexError):
        found[len(found)]
    big = found[boxes["pixel_count"] > 4]
    assert big.boxes.tolist() == boxes[boxes["pixel_count"] > 4].tolist()
    assert found[::-2].boxes.tolist() == boxes[::-2].tolist()
    assert found[[3, 0]].boxes.tolist() == boxes[[3, 0]].tolist()
    assert np.array_equal(big[0].to_array(), found[int(np.argmax(boxes["pixel_count"] > 4))].to_array())


def test_sort_orders_in_place():
    found = qk.components(random_page(6))
    found.sort(qk.ORDER_TOP_LEFT)
    tops = found.boxes["top"]
    assert np.all(np.diff(tops.astype(int)) >= 0)
    found.sort(111)  # pixel count ascending
    assert np.all(np.diff(found.boxes["pixel_count"].astype(int)) >= 0)


def test_a_component_mask_and_drawing_give_its_pixels():
    page = random_page(8)
    found = qk.components(page)
    canvas = qk.Image.empty(page.shape[1], page.shape[0])
    for component in found:
        component.draw(canvas)
        left, top, right, bottom = component.rect
        assert not (component.to_array() & ~page[top:bottom, left:right]).any()
    assert np.array_equal(np.asarray(canvas), page)
    found[0].draw(canvas, value=False)
    assert np.asarray(canvas).sum() == page.sum() - found[0].pixel_count


def test_an_image_without_components_gives_an_empty_list():
    found = qk.components(np.full((5, 5), 255, np.uint8))
    assert len(found) == 0 and list(found) == [] and found.boxes.shape == (0,)


@pytest.mark.parametrize(
    "options, error, message",
    [
        (dict(connectivity=6), ValueError, "connectivity is 4 or 8"),
        (dict(connectivity="8"), TypeError, "connectivity must be an integer"),
        (dict(connectivity=8.0), TypeError, "connectivity"),
        (dict(black="yes"), TypeError, "black"),
        (dict(two_pass=None), TypeError, "two_pass"),
        (dict(remove_small="2"), TypeError, "remove_small"),
        (dict(subsample=(0, 1)), ValueError, "subsample"),
        (dict(subsample=8), TypeError, "subsample"),
        (dict(region=(5, 0, 2, 4)), ValueError, "region"),
        (dict(region=(0, 0, 4)), TypeError, "region"),
        (dict(region=(0, 0, 1.5, 2)), TypeError, "region"),
        (dict(order=300), ValueError, "order"),
        (dict(order=1.5), TypeError, "order"),
        (dict(order="upside down"), ValueError, "'reading'"),
        (dict(threshold=0.5), TypeError, "threshold"),
        (dict(threshold=-1), ValueError, "threshold"),
    ],
)
def test_bad_options_raise_naming_the_option(options, error, message):
    with pytest.raises(error, match=message):
        qk.components(np.ones((4, 4), bool), **options)


def boxes_and_pixels(found):
    return [[[int(v) for v in box[:4]], int(box[4])] for box in found.boxes.tolist()]


def tool_components(tool, path):
    return [[c["box"], c["pixels"]] for c in tool.json(path, "--components")["components"]["boxes"]]


def test_reading_order_is_the_tools(tmp_path, tool):
    page = random_page(9, height=120, width=150)
    write_pbm(tmp_path / "page.pbm", page)
    expected = tool_components(tool, tmp_path / "page.pbm")
    assert boxes_and_pixels(qk.components(page, order="reading")) == expected
    found = qk.components(page)
    found.sort("reading")
    assert boxes_and_pixels(found) == expected


def test_pixel_counts_are_exact_past_65535(tmp_path, tool):
    page = np.zeros((760, 900), bool)
    for top in range(0, 400, 50):  # a ruled grid, lines 6 pixels thick
        page[top : top + 6, 20:880] = True
    for left in range(20, 880, 60):
        page[0:356, left : left + 6] = True
    page[420:720, 100:400] = True  # a solid block of 90 000 pixels
    page[740:743, 5:9] = True
    grid = int(page[:400].sum())
    assert grid > 65535
    write_pbm(tmp_path / "page.pbm", page)
    found = qk.components(page, order="reading")
    counts = found.boxes["pixel_count"]
    assert counts.dtype == np.uint32
    assert counts.tolist() == [grid, 90000, 12]
    assert boxes_and_pixels(found) == tool_components(tool, tmp_path / "page.pbm")
    assert [component.pixel_count for component in found] == [grid, 90000, 12]
    # Still exact once a component's pixels have moved to its run regions.
    found[0].row_region
    assert found.boxes["pixel_count"].tolist() == [grid, 90000, 12]
