"""The example program: it reads a page file and prints its lines."""

import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest
from conftest import read_pbm, write_pbm
from page_files import pnm_bytes

EXAMPLE = Path(__file__).parents[1] / "examples" / "page.py"


@pytest.mark.parametrize("kind", ["pbm_raw", "pgm_raw"])
def test_prints_one_line_per_text_line(tmp_path, kind):
    page = np.zeros((60, 80), bool)
    for top in (5, 25, 45):
        for left in range(4, 70, 12):
            page[top : top + 8, left : left + 6] = True
    (tmp_path / "page").write_bytes(pnm_bytes(page, kind))
    done = subprocess.run([sys.executable, EXAMPLE, tmp_path / "page"], capture_output=True, text=True, check=True)
    lines = done.stdout.splitlines()
    assert lines[0].endswith("80 x 60 pixels, 18 components")
    assert lines[1:] == [
        f"line {n:3}: rows {top}-{top + 7}, columns 4-69, 6 components" for n, top in [(1, 5), (2, 25), (3, 45)]
    ]


@pytest.mark.parametrize("width", [1, 8, 13])
def test_the_tests_own_pbm_reader_reads_plain_and_raw_pbm(tmp_path, width):
    page = np.random.default_rng(width).random((5, width)) < 0.5
    write_pbm(tmp_path / "raw.pbm", page)
    plain = "P1\n# a comment\n%d 5\n" % width + "\n".join(" ".join("1" if v else "0" for v in row) for row in page)
    (tmp_path / "plain.pbm").write_text(plain + "\n")
    assert np.array_equal(read_pbm(tmp_path / "raw.pbm"), page)
    assert np.array_equal(read_pbm(tmp_path / "plain.pbm"), page)
