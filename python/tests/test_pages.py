"""Page files: read_pages through the tool's readers, and analyze_file and analyze_page
through the tool's analysis, equal to what the tool of the same build writes."""

import io

import numpy as np
import pytest
import qktoolbox as qk
from conftest import CORPUS, corpus_page, corpus_pages, needs_pil, random_page
from page_files import LAYOUTS, grey_of, mixed_tiff, pil_bytes, pnm_bytes


def write(path, data):
    path.write_bytes(data)
    return path


def layout_bytes(name, page):
    try:
        return LAYOUTS[name][0](page)
    except ImportError:
        pytest.skip("PIL (Debian: python3-pil) writes this layout")


@pytest.mark.parametrize("name", sorted(LAYOUTS))
def test_every_layout_reads_back_its_page(tmp_path, name):
    page = random_page(3, height=61, width=75)
    _, format, compression, resolution = LAYOUTS[name]
    path = write(tmp_path / "page", layout_bytes(name, page))
    for source in (path, str(path), path.read_bytes(), bytearray(path.read_bytes())):
        (image,) = qk.read_pages(source)
        assert np.array_equal(np.asarray(image), page)
        assert image.resolution == (resolution, resolution)
    # The file is the layout it claims to be.
    found = qk.analyze_file(path)["source"]
    assert (found["format"], found["compression"]) == (format, compression)


def test_several_pages_come_in_order(tmp_path):
    needs_pil()
    pages = [random_page(seed, height=40 + seed, width=50) for seed in (1, 2, 3)]
    tiff = qk.read_pages(pil_bytes(pages, "TIFF", "1", compression="group4"))
    assert [np.asarray(image).tolist() for image in tiff] == [page.tolist() for page in pages]
    pnm = qk.read_pages(pnm_bytes(pages[0], "pbm_raw") + pnm_bytes(pages[1], "pgm_raw"))
    assert [np.asarray(image).tolist() for image in pnm] == [page.tolist() for page in pages[:2]]


def test_grey_pages_are_binarised_at_the_threshold():
    levels = np.array([[30, 128, 230, 100, 101]], np.uint8)
    data = b"P5\n5 1\n255\n" + levels.tobytes()
    for threshold, ink in [(100, [1, 0, 0, 1, 0]), (128, [1, 1, 0, 1, 1]), (29, [0] * 5), (255, [1] * 5)]:
        (image,) = qk.read_pages(data, threshold=threshold)
        assert np.asarray(image)[0].tolist() == [bool(v) for v in ink]


BAD_FILES = {
    "empty": b"",
    "not an image": b"GIF89a and the rest",
    "truncated pbm": b"P4\n16 16\n" + b"\xff" * 7,
    "too large": b"P4\n70000 1\n" + b"\0" * 8750,
    "truncated png": lambda: layout_bytes("png_grey", random_page(1))[:60],
    "truncated tiff": lambda: layout_bytes("tiff_g4", random_page(1))[:30],
    "floating-point tiff": lambda: pil_tiff_of_floats(),
}


def pil_tiff_of_floats():
    image = needs_pil()
    out = io.BytesIO()
    image.fromarray(np.ones((4, 4), np.float32)).save(out, "TIFF")
    return out.getvalue()


@pytest.mark.parametrize("name", sorted(BAD_FILES))
def test_bad_files_raise_value_error_with_the_tools_message(tmp_path, tool, name):
    contents = BAD_FILES[name]
    path = write(tmp_path / "bad.file", contents() if callable(contents) else contents)
    with pytest.raises(ValueError) as raised:
        qk.read_pages(path)
    assert str(raised.value) == tool.error_line(path)
    assert str(raised.value).startswith(f"{path}: ")
    with pytest.raises(ValueError) as analysed:
        qk.analyze_file(path)
    assert str(analysed.value) == str(raised.value)
    with pytest.raises(ValueError, match="^<bytes>: "):
        qk.read_pages(path.read_bytes())


def test_a_damaged_page_among_good_ones_is_the_tools_entry(tmp_path, tool):
    needs_pil()
    path = write(tmp_path / "mixed.tif", mixed_tiff())
    with pytest.raises(ValueError) as raised:
        qk.read_pages(path)
    assert str(raised.value) == tool.error_line(path) == f"{path}: page 2: unsupported depth (32-bit floating-point samples)"
    document = qk.analyze_file(path)
    assert document == tool.json(path, check=False)
    assert document["pages"][1] == {"page_number": 2, "error": "unsupported depth (32-bit floating-point samples)"}


def test_files_that_cannot_be_opened_raise_os_errors(tmp_path):
    for call in (qk.read_pages, qk.analyze_file):
        with pytest.raises(FileNotFoundError):
            call(tmp_path / "missing.pbm")
        with pytest.raises(IsADirectoryError):
            call(tmp_path)


# Each corpus page written in three formats: as it is (PBM), as PNG and as TIFF G4.
FORMATS = {
    "pbm": None,
    "png": dict(format="PNG"),
    "tiff_g4": dict(format="TIFF", compression="group4"),
}


@pytest.fixture(scope="module")
def corpus_files(tmp_path_factory):
    folder = tmp_path_factory.mktemp("corpus")
    made = {}

    def get(name, format):
        if (name, format) not in made:
            page = corpus_page(name)
            if FORMATS[format] is None:
                made[name, format] = CORPUS / name
            else:
                image = needs_pil().fromarray(~page)
                path = folder / f"{name}.{format}"
                image.save(path, dpi=(300, 300), **FORMATS[format])
                made[name, format] = path
        return made[name, format]

    return get


@pytest.mark.parametrize("format", sorted(FORMATS))
@pytest.mark.parametrize("page", corpus_pages(), ids=lambda p: p and p["file"])
def test_analyze_file_equals_the_tool_on_corpus_pages(tool, corpus_files, page, format):
    path = corpus_files(page["file"], format)
    document = qk.analyze_file(str(path), components=True)
    assert document == tool.json(path, "--components")
    assert document["components"]["count"] == int(page["cc8"])
    assert document["components"]["pixels"] == int(page["black_pixels"])


def test_several_pages_and_grey_options_equal_the_tool(tmp_path, tool):
    needs_pil()
    pages = [random_page(seed, height=90, width=120) for seed in (4, 5)]
    tiff = write(tmp_path / "two.tif", pil_bytes(pages, "TIFF", "L", compression="tiff_lzw"))
    for options, flags in [(dict(), []), (dict(threshold=100, components=True), ["--threshold", "100", "--components"])]:
        document = qk.analyze_file(tiff, **options)
        assert document == tool.json(tiff, *flags)
    assert document["page_count"] == 2 and [p["index"] for p in document["pages"]] == [1, 2]


def test_the_reading_direction_is_the_tools(tool):
    if not CORPUS or not (CORPUS / "arabic-300dpi.pbm").exists():
        pytest.skip("the page corpus is absent")
    page = CORPUS / "arabic-300dpi.pbm"
    for direction in ("auto", "ltr", "rtl"):
        document = qk.analyze_file(page, direction=direction)
        assert document == tool.json(page, "--direction", direction)
    assert qk.analyze_file(page, direction="rtl")["direction"] == "rtl"
    with pytest.raises(ValueError, match="direction"):
        qk.analyze_file(page, direction="up")
    with pytest.raises(TypeError, match="direction"):
        qk.analyze_file(page, direction=1)


def test_timings_and_the_picture_are_the_tools(tmp_path, tool):
    path = write(tmp_path / "page.pbm", pnm_bytes(random_page(6, height=120, width=160), "pbm_raw"))
    document = qk.analyze_file(path, timings=True, overlay=tmp_path / "module.png", overlay_scale=2)
    tool.run("--json", tmp_path / "tool.json", "--timings", "--overlay", tmp_path / "tool.png", "--overlay-scale", 2, path)
    assert (tmp_path / "module.png").read_bytes() == (tmp_path / "tool.png").read_bytes()
    import json

    expected = json.loads((tmp_path / "tool.json").read_text())
    assert list(document["timings_ms"]) == list(expected["timings_ms"])
    assert all(isinstance(ms, float) for ms in document["timings_ms"].values())
    del document["timings_ms"], expected["timings_ms"]
    assert document == expected


def test_a_file_name_that_is_not_utf8_is_written_as_the_tool_writes_it(tmp_path, tool):
    name = bytes(tmp_path) + b"/caf\xe9 \xff.pbm"
    with open(name, "wb") as out:
        out.write(pnm_bytes(random_page(7, height=20, width=30), "pbm_raw"))
    assert qk.analyze_file(name) == tool.json(name.decode("utf-8", "surrogateescape"))


def test_analyze_page_is_the_tools_page_object(tmp_path, tool):
    page = random_page(8, height=150, width=200)
    grey = grey_of(page)
    grey[::7, ::5] = 120  # a third grey, so that Otsu's threshold has a choice to make
    path = write(tmp_path / "page.pgm", b"P5\n200 150\n255\n" + grey.tobytes())
    for options, flags in [(dict(), []), (dict(threshold=125, components=True), ["--threshold", "125", "--components"])]:
        expected = tool.json(path, *flags)
        for key in ("schema_version", "file"):
            del expected[key]
        found = qk.analyze_page(grey, **options)
        assert found["source"] == dict(expected["source"], format="memory", compression="none")
        assert {k: v for k, v in found.items() if k != "source"} == {k: v for k, v in expected.items() if k != "source"}
    image = qk.read_pages(path)[0]
    image.resolution = (200, 300)
    found = qk.analyze_page(image)
    assert found["page"] == dict(width=200, height=150, x_resolution=200, y_resolution=300)
    assert found["source"]["binarisation"] == "none" and found["source"]["threshold"] is None


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda: qk.read_pages(5), TypeError, "path_or_bytes"),
        (lambda: qk.read_pages(b"P4 1 1\n\0", threshold="50"), TypeError, "threshold"),
        (lambda: qk.read_pages(b"P4 1 1\n\0", threshold=256), ValueError, "threshold"),
        (lambda: qk.analyze_file(3.5), TypeError, "path"),
        (lambda: qk.analyze_page(np.ones((4, 4), bool), treshold=3), TypeError, "treshold"),
        (lambda: qk.analyze_page(np.ones((4, 4), bool), components="yes"), TypeError, "components"),
        (lambda: qk.analyze_page(np.ones((4, 4), bool), overlay_scale=0), ValueError, "overlay_scale"),
        (lambda: qk.analyze_page("page.png"), TypeError, "image"),
    ],
    ids=["read source", "read threshold type", "read threshold range", "file path", "unknown option",
         "option type", "option range", "page type"],
)
def test_bad_arguments_raise_naming_the_argument(call, error, message):
    with pytest.raises(error, match=message):
        call()
