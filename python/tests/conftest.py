"""Shared fixtures: generated pages, the corpus, and the C++ library's own answers."""

import os
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

# The example's PBM reader serves the tests too.
sys.path.insert(0, str(Path(__file__).parents[1] / "examples"))
from page import read_pbm  # noqa: E402,F401

# The corpus folder comes from the build (the CMake cache variable QK_CORPUS_DIR) through
# ctest; without it the corpus counts as absent.
CORPUS = Path(os.environ["QK_CORPUS_DIR"]) if os.environ.get("QK_CORPUS_DIR") else None


def write_pbm(path, pixels):
    """Writes a bool array as a raw PBM file (1 = set)."""
    height, width = pixels.shape
    packed = np.packbits(pixels.astype(bool), axis=1)
    with open(path, "wb") as out:
        out.write(b"P4\n%d %d\n" % (width, height))
        out.write(packed.tobytes())


def random_page(seed, height=97, width=131, density=0.3):
    """A page of random blobs: noise thickened so that components of many shapes form."""
    rng = np.random.default_rng(seed)
    noise = rng.random((height, width)) < density * 0.4
    page = noise.copy()
    page[1:, :] |= noise[:-1, :]
    page[:, 1:] |= noise[:, :-1]
    return page


class Reference:
    """Runs the reference program, which prints the C++ library's results."""

    def __init__(self, program):
        self.program = program

    def run(self, *arguments, stdin=None, width=None):
        """The printed lines as a 2-D integer array; `width` shapes an empty result."""
        done = subprocess.run(
            [self.program, *map(str, arguments)],
            input=stdin,
            capture_output=True,
            text=True,
            check=True,
        )
        rows = [list(map(int, line.split())) for line in done.stdout.splitlines()]
        if not rows:
            return np.zeros((0, width or 0), dtype=np.int64)
        return np.array(rows, dtype=np.int64)


@pytest.fixture(scope="session")
def reference():
    program = os.environ.get("QK_PYTHON_REFERENCE")
    if not program or not os.path.exists(program):
        pytest.skip("the reference program is not built (run the tests through ctest)")
    return Reference(program)


def corpus_pages():
    """The corpus pages listed in counts.tsv, as parameters (none when absent)."""
    table = CORPUS / "counts.tsv" if CORPUS else None
    if not table or not table.exists():
        return [pytest.param(None, marks=pytest.mark.skip(reason="the page corpus is absent"))]
    lines = table.read_text().splitlines()
    header = lines[0].split("\t")
    return [dict(zip(header, line.split("\t"))) for line in lines[1:] if line.strip()]


@pytest.fixture(scope="session")
def page_cache():
    """Corpus pages read once for the whole session."""
    pages = {}

    def load(name):
        if name not in pages:
            pages[name] = read_pbm(CORPUS / name)
        return pages[name]

    return load
