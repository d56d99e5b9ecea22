"""Run regions: the same runs as the C++ library, and their summaries."""

import numpy as np
import pytest
import qktoolbox as qk
from conftest import CORPUS, corpus_pages, random_page, write_pbm


@pytest.mark.parametrize("direction", [qk.ROWS, qk.COLUMNS])
@pytest.mark.parametrize("black", [True, False])
def test_runs_match_the_library(tmp_path, reference, direction, black):
    page = random_page(3)
    write_pbm(tmp_path / "page.pbm", page)
    expected = reference.run("region", tmp_path / "page.pbm", int(black), direction, width=3)
    region = qk.run_region(page, black=black, direction=direction)
    runs = region.runs
    found = np.stack([runs["line"], runs["start"], runs["end"]], axis=1).astype(np.int64)
    assert np.array_equal(found, expected)
    assert region.direction == direction and region.black == black and region.rect == (0, 0, 131, 97)


@pytest.mark.parametrize("direction", [qk.ROWS, qk.COLUMNS])
def test_lines_summarise_their_runs(direction):
    page = random_page(4)
    rect = (7, 3, 120, 90)
    region = qk.run_region(page, rect=rect, direction=direction)
    window = page[3:90, 7:120]
    per_line = window if direction == qk.ROWS else window.T
    lines = region.lines
    assert len(region) == len(per_line) == len(lines)
    assert np.array_equal(lines["run_length"], per_line.sum(axis=1))
    offset = 7 if direction == qk.ROWS else 3
    for line, pixels in zip(lines, per_line):
        set_positions = np.flatnonzero(pixels) + offset
        if len(set_positions):
            assert (line["first"], line["last"]) == (set_positions[0], set_positions[-1] + 1)
            assert line["extent"] == line["last"] - line["first"]
        else:
            assert line["run_count"] == 0
    contour = region.top_contour()
    assert np.array_equal(contour == -1, lines["run_count"] == 0)


def test_frame_measures_of_a_shape():
    page = np.zeros((10, 10), bool)
    page[2:8, 3:6] = True
    region = qk.run_region(page, direction=qk.ROWS)
    assert region.most_run_length() == 3
    assert region.bound(0, 10) == (3, 6)
    assert region.bound(0, 2) is None
    assert region.density(2, 8) == 100
    assert region.hollow(0, 10, 7) and not region.hollow(0, 10, 4)
    assert region.bottom_contour().tolist() == [-1, -1] + [6] * 6 + [-1, -1]


def test_rect_outside_the_image_raises():
    with pytest.raises(ValueError, match="past the image"):
        qk.run_region(np.zeros((4, 4), bool), rect=(0, 0, 5, 4))
    with pytest.raises(ValueError, match="direction"):
        qk.run_region(np.zeros((4, 4), bool), direction=45)


@pytest.mark.parametrize("page", corpus_pages(), ids=lambda p: p and p["file"])
def test_corpus_runs_match_the_library(reference, page_cache, page):
    pixels = page_cache(page["file"])
    expected = reference.run("region", CORPUS / page["file"], 1, qk.ROWS, width=3)
    runs = qk.run_region(pixels).runs
    assert np.array_equal(np.stack([runs["line"], runs["start"], runs["end"]], axis=1), expected)
    assert int((runs["end"] - runs["start"]).astype(np.int64).sum()) == int(page["black_pixels"])
