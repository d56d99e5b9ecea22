"""Shared fixtures: generated pages, the corpus, the C++ library's own answers, and the page
tool itself."""

import json
import os
import subprocess
from pathlib import Path

import numpy as np
import pytest

# The corpus folder comes from the build (the CMake cache variable QK_CORPUS_DIR) through
# ctest; without it the corpus counts as absent.
CORPUS = Path(os.environ["QK_CORPUS_DIR"]) if os.environ.get("QK_CORPUS_DIR") else None


def read_pbm(path):
    """The pixels of a PBM file as a bool array (True = black), read with numpy alone so
    that the tests' pages do not come through the module's own readers."""
    with open(path, "rb") as source:
        data = source.read()
    tokens, offset = [], 0
    while len(tokens) < 3:  # magic, width, height; comments start with '#'
        while data[offset : offset + 1].isspace():
            offset += 1
        if data[offset : offset + 1] == b"#":
            offset = data.index(b"\n", offset)
            continue
        end = offset
        while not data[end : end + 1].isspace():
            end += 1
        tokens.append(data[offset:end])
        offset = end
    magic, width, height = tokens[0], int(tokens[1]), int(tokens[2])
    if magic == b"P4":
        rows = np.frombuffer(data, np.uint8, height * ((width + 7) // 8), offset + 1)
        return np.unpackbits(rows.reshape(height, -1), axis=1)[:, :width].astype(bool)
    if magic == b"P1":
        digits = np.frombuffer(data[offset:].translate(None, b" \t\r\n"), np.uint8)
        return (digits[: width * height] == ord("1")).reshape(height, width)
    raise ValueError(f"{path} is not a PBM file")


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


class Tool:
    """Runs the page tool of the same build."""

    def __init__(self, program):
        self.program = program

    def run(self, *arguments, check=True):
        return subprocess.run([self.program, *map(str, arguments)], capture_output=True, check=check)

    def json(self, path, *options, check=True):
        """The tool's document of a file: json.loads of `qkpage --json - PATH`."""
        return json.loads(self.run("--json", "-", *options, path, check=check).stdout)

    def error_line(self, path):
        """What the tool says of a file it cannot analyse (all of it), without its own name."""
        done = self.run("--json", "-", path, check=False)
        assert done.returncode == 1
        line = done.stderr.decode()
        assert line.startswith("qkpage: ") and line.endswith("\n") and line.count("\n") == 1
        return line[len("qkpage: ") : -1]


@pytest.fixture(scope="session")
def tool():
    program = os.environ.get("QKPAGE")
    if not program or not os.path.exists(program):
        pytest.skip("the page tool is not built (run the tests through ctest)")
    return Tool(program)


def corpus_page(name):
    """A corpus page as a bool array, skipping when the corpus is absent."""
    if not CORPUS or not (CORPUS / name).exists():
        pytest.skip("the page corpus is absent")
    return read_pbm(CORPUS / name)


def needs_pil():
    return pytest.importorskip("PIL.Image", reason="PIL (Debian: python3-pil) writes these files")
