"""Ownership: objects outlive their parents, nothing leaks, threads share safely."""

import ctypes
import gc
import json
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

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


# Each operation makes and releases library objects; each is run alone so that the
# interpreter's own caches filling up cannot hide or fake a block left behind.
OPERATIONS = {
    "image": lambda page, image, found, path: qk.Image(page),
    "components": lambda page, image, found, path: qk.components(image, order=qk.ORDER_TOP_LEFT),
    "selection": lambda page, image, found, path: found[::3].copy()[0].runs(),
    "mask": lambda page, image, found, path: found[1].to_array(),
    "holes": lambda page, image, found, path: qk.components(image)[2].holes(),
    "row region": lambda page, image, found, path: qk.components(image)[3].row_region.runs,
    "stroke width": lambda page, image, found, path: qk.components(image).stroke_width(),
    "rule lines": lambda page, image, found, path: found.horizontal_lines(),
    "cuts": lambda page, image, found, path: found.cuts(qk.COLUMNS, weight="pixels"),
    "image holes": lambda page, image, found, path: qk.holes(image),
    "bag": lambda page, image, found, path: qk.bag(image),
    "projection": lambda page, image, found, path: qk.projection(image),
    "run region": lambda page, image, found, path: qk.run_region(image, direction=qk.COLUMNS).runs,
    "peaks": lambda page, image, found, path: qk.find_peaks(page.sum(axis=0), kind="valley"),
    "dictionary": lambda page, image, found, path: (qk.Dictionary().save(path), qk.Dictionary.load(path)),
}


def measure(name, path):
    """Live-byte growth of three batches of 100 runs of one operation, warmed up."""
    page = random_page(3, height=300, width=400)
    image = qk.Image(page)
    found = qk.components(image)
    operation = OPERATIONS[name]
    for _ in range(30):
        operation(page, image, found, path)
    growth = []
    for _ in range(3):
        gc.collect()
        before = heap_in_use()
        for _ in range(100):
            operation(page, image, found, path)
        gc.collect()
        growth.append(heap_in_use() - before)
    return growth


@pytest.mark.parametrize("name", sorted(OPERATIONS))
def test_create_release_cycles_leave_no_live_blocks(tmp_path, name):
    heap_in_use()  # skips where live blocks cannot be counted
    # In a fresh interpreter, with glibc's per-thread cache off: blocks parked there
    # count as live, and the cache fills for a while as new block sizes come up.
    environment = dict(os.environ, GLIBC_TUNABLES="glibc.malloc.tcache_count=0")
    script = f"import json, test_ownership as t; print(json.dumps(t.measure({name!r}, {str(tmp_path / 'w.dict')!r})))"
    done = subprocess.run(
        [sys.executable, "-c", script],
        cwd=Path(__file__).parent,
        env=environment,
        capture_output=True,
        text=True,
        check=True,
    )
    growth = json.loads(done.stdout.splitlines()[-1])
    # A block left behind by each run grows every batch by 100 blocks of 32 bytes at
    # least; without one, some batch does not grow at all.
    assert min(growth) < 1024, f"live bytes grew by {growth} in batches of 100 runs"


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
