"""Ownership: objects outlive their parents, nothing leaks, threads share safely."""

import ctypes
import gc
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pytest
import qktoolbox as qk
from conftest import random_page


def heap_in_use():
    """Bytes of live heap blocks: the sanitizer's count under it, else glibc's."""
    process = ctypes.CDLL(None)
    try:
        count = process.__sanitizer_get_current_allocated_bytes
        count.restype = ctypes.c_size_t
        return count()
    except AttributeError:
        pass
    try:
        mallinfo2 = process.mallinfo2
    except AttributeError:
        pytest.skip("no count of live heap blocks on this platform")

    class MallInfo2(ctypes.Structure):
        _fields_ = [
            (name, ctypes.c_size_t)
            for name in "arena ordblks smblks hblks hblkhd usmblks fsmblks uordblks fordblks keepcost".split()
        ]

    mallinfo2.restype = MallInfo2
    info = mallinfo2()
    return info.uordblks + info.hblkhd


def test_components_outlive_their_list():
    page = random_page(1)
    found = qk.components(qk.Image(page))
    first, iterator = found[0], iter(found)
    expected = first.runs().copy()
    del found
    gc.collect()
    assert np.array_equal(first.runs(), expected)
    assert next(iterator).rect == first.rect
    assert sum(1 for _ in iterator) >= 0


def test_selections_and_copies_are_independent_of_their_source():
    found = qk.components(random_page(2))
    boxes = found.boxes
    chosen, copied = found[::2], found.copy()
    del found
    gc.collect()
    assert chosen.boxes.tolist() == boxes[::2].tolist()
    assert copied.boxes.tolist() == boxes.tolist()
    assert all(len(component.runs()) for component in chosen)


def cycle(page, path):
    image = qk.Image(page)
    found = qk.components(image, order=qk.ORDER_TOP_LEFT)
    found[::3].copy()[0].runs()
    found[1].to_array()
    found[2].holes()
    found[3].row_region.runs
    found.stroke_width()
    found.horizontal_lines()
    found.cuts(qk.COLUMNS, weight="pixels")
    qk.holes(image)
    qk.bag(image)
    qk.projection(image)
    qk.run_region(image, direction=qk.COLUMNS).runs
    qk.find_peaks(page.sum(axis=0).astype(np.int32), kind="valley")
    words = qk.Dictionary()
    words.add("page")
    words.save(path)
    qk.Dictionary.load(path)


def test_create_release_cycles_leave_no_live_blocks(tmp_path):
    page = random_page(3, height=300, width=400)
    path = tmp_path / "words.dict"
    for _ in range(20):
        cycle(page, path)
    gc.collect()
    before = heap_in_use()
    for _ in range(200):
        cycle(page, path)
    gc.collect()
    grown = heap_in_use() - before
    # A cycle that left even one small block behind would leave 200 of them.
    assert grown < 4096, f"{grown} bytes more live after 200 cycles"


def test_threads_share_an_image_and_a_list():
    page = random_page(4, height=400, width=500)
    image = qk.Image(page)
    serial = qk.components(image).boxes
    with ThreadPoolExecutor(4) as pool:
        results = list(pool.map(lambda _: qk.components(image).boxes, range(16)))
    assert all(np.array_equal(result, serial) for result in results)

    # Re-ordering the list while other threads read the components' runs: the
    # component objects stay the same whatever the order.
    shared = qk.components(image)
    members = list(shared)

    def work(step):
        if step % 4 == 0:
            shared.sort(qk.ORDER_TOP_LEFT if step % 8 else qk.ORDER_LEFT_TOP)
        return sum(len(component.runs()) for component in members)

    with ThreadPoolExecutor(4) as pool:
        totals = set(pool.map(work, range(32)))
    assert len(totals) == 1
