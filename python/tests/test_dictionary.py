"""The dictionary: words in and out, its files, and its errors."""

import pytest
import qktoolbox as qk


def test_words_are_found_and_prefixes_measured():
    words = qk.Dictionary()
    for word in ["page", "pages", "paper", "page"]:
        words.add(word)
    assert "page" in words and "paper" in words and "pa" not in words
    assert words.find("page") == -1
    assert words.find("pan") == 2  # "pa" is a path of the tree
    assert words.find("pa") == 2
    assert words.word_count == 3
    assert words.alphabet == "abcdefghijklmnopqrstuvwxyz" and words.alphabet_id == 1


@pytest.mark.parametrize(
    "options, words",
    [
        (dict(alphabet="arabic"), ["\u0643\u062a\u0627\u0628"]),
        (dict(letters="xyz", alphabet_id=7), ["xy", "zzz"]),
    ],
)
def test_files_round_trip(tmp_path, options, words):
    original = qk.Dictionary(**options)
    for word in words:
        original.add(word)
    original.save(tmp_path / "words.dict")
    loaded = qk.Dictionary.load(tmp_path / "words.dict")
    assert all(word in loaded for word in words)
    assert (loaded.alphabet, loaded.alphabet_id, loaded.word_count) == (
        original.alphabet,
        original.alphabet_id,
        original.word_count,
    )


def test_unreadable_files_raise(tmp_path):
    with pytest.raises(FileNotFoundError):
        qk.Dictionary.load(tmp_path / "missing.dict")
    with pytest.raises(IsADirectoryError):
        qk.Dictionary.load(tmp_path)
    (tmp_path / "bad.dict").write_bytes(b"\x01\x05" + b"\x00" * 40)
    with pytest.raises(ValueError, match="not a dictionary file"):
        qk.Dictionary.load(tmp_path / "bad.dict")
    with pytest.raises(OSError):
        qk.Dictionary().save(tmp_path / "no-such-folder" / "words.dict")


@pytest.mark.parametrize(
    "call",
    [
        lambda: qk.Dictionary(alphabet="klingon"),
        lambda: qk.Dictionary(letters="ab", alphabet_id=1),
        lambda: qk.Dictionary(letters="a" * 256),
        lambda: qk.Dictionary().add("Page"),
        lambda: qk.Dictionary().add("\U0001F600"),
    ],
    ids=["alphabet", "reserved id", "too many letters", "not a letter", "outside 16 bits"],
)
def test_bad_arguments_raise(call):
    with pytest.raises(ValueError):
        call()
