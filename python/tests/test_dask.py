"""qktoolbox.dask: the tool's batch on a local cluster of two worker processes, each
result with the name and bytes the tool gives it, a bad file among good ones, and a
worker killed mid-run losing nothing."""

import json
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import threading
import time
from pathlib import Path

import pytest
from conftest import CORPUS, needs_pil, random_page, write_pbm
from page_files import mixed_tiff

pytestmark = pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")
distributed = pytest.importorskip("distributed", reason="Dask's distributed (Debian: python3-distributed)")
import qktoolbox.dask  # noqa: E402

@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(
        n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1", dashboard_address=None
    ) as cluster, distributed.Client(cluster) as client:
        yield client


def tree(folder):
    """Every file below the folder (hidden ones too) with its bytes."""
    return {str(path.relative_to(folder)): path.read_bytes() for path in Path(folder).rglob("*") if path.is_file()}


def tool_batch(tool, out, *arguments):
    done = tool.run("--out-dir", out, "--quiet", *arguments, check=False)
    return tree(out), done.stderr.decode()


@pytest.fixture(scope="module")
def pages(tmp_path_factory):
    """A folder of small pages in several formats, two of the same name, a file of two
    pages, a broken file and a file with a damaged page among good ones, beside the page
    corpus's pages when it is there."""
    folder = tmp_path_factory.mktemp("pages")
    for seed in range(1, 5):
        write_pbm(folder / f"page{seed}.pbm", random_page(seed, height=200, width=300))
    PIL = needs_pil()
    PIL.fromarray(~random_page(5, height=150, width=220)).save(folder / "page1.png")
    first, second = (PIL.fromarray(~random_page(seed, height=120, width=160)) for seed in (6, 7))
    first.save(folder / "two.tif", save_all=True, append_images=[second], compression="group4")
    (folder / "broken.png").write_bytes((folder / "page1.png").read_bytes()[:70])
    (folder / "mixed.tif").write_bytes(mixed_tiff())
    for page in sorted(CORPUS.glob("*.pbm")) if CORPUS else []:
        os.symlink(page, folder / page.name)
    return folder


def test_results_are_the_tools_and_a_bad_file_fails_alone(tmp_path, tool, client, pages):
    summary = qktoolbox.dask.analyze_files([str(pages)], tmp_path / "cluster", client=client, components=True)
    expected, errors = tool_batch(tool, tmp_path / "tool", "--components", pages)
    assert tree(tmp_path / "cluster") == expected
    assert {"page1.pbm.json", "page1.png.json", "two.json"} <= set(expected)
    damaged = "page 2: unsupported depth (32-bit floating-point samples)"
    assert sorted(summary["failures"]) == [(f"{pages}/broken.png", "truncated"), (f"{pages}/mixed.tif", damaged)]
    assert sorted(errors.splitlines()) == [f"qkpage: {file}: {line}" for file, line in sorted(summary["failures"])]
    assert summary["files"] == len(list(pages.iterdir())) and summary["analysed"] == summary["files"]
    documents = [json.loads(text) for text in expected.values()]
    analysed = [page for document in documents for page in document.get("pages", [document]) if "error" not in page]
    assert summary["pages"] == len(analysed) and summary["workers"] == 2


def test_a_killed_worker_loses_nothing(tmp_path, tool, client, pages):
    inputs = tmp_path / "many"
    inputs.mkdir()
    for copy in range(6):
        for page in sorted(pages.glob("*.pbm")):
            os.symlink(page.resolve(), inputs / f"{copy}-{page.name}")
    out = tmp_path / "cluster"
    run = {}
    thread = threading.Thread(target=lambda: run.update(summary=qktoolbox.dask.analyze_files(inputs, out, client=client)))
    thread.start()
    # Once the run is under way, a worker busy with a file is killed outright.
    busy = []
    while len(list(out.glob("*.json"))) < 3 or not busy:
        busy = [worker for worker, keys in client.processing().items() if keys]
        time.sleep(0.005)
    pids = client.run(os.getpid, workers=busy[:1])
    done_at_kill = len(list(out.glob("*.json")))
    assert len(pids) == 1
    for pid in pids.values():
        os.kill(pid, signal.SIGKILL)
    thread.join(timeout=300)
    assert not thread.is_alive()
    total = len(list(inputs.iterdir()))
    assert done_at_kill < total
    assert run["summary"]["failures"] == [] and run["summary"]["pages"] == total
    assert tree(out) == tool_batch(tool, tmp_path / "tool", inputs)[0]
    client.wait_for_workers(2, timeout=60)


def test_existing_results_are_skipped(tmp_path, tool, client, pages):
    out = tmp_path / "cluster"
    qktoolbox.dask.analyze_files(pages, out, client=client)
    (out / "page2.json").unlink()
    (out / "page3.json").write_text("kept as it is\n")
    summary = qktoolbox.dask.analyze_files(pages, out, client=client, skip_existing=True)
    assert (out / "page3.json").read_text() == "kept as it is\n"
    assert (out / "page2.json").read_bytes() == tool_batch(tool, tmp_path / "tool", pages)[0]["page2.json"]
    # The broken file has no result, so it is run again and fails again.
    assert summary["analysed"] == 2 and summary["skipped"] == summary["files"] - 2


def test_the_command_runs_on_a_given_scheduler_several_files_a_task(tmp_path, tool, client, pages):
    done = subprocess.run(
        [sys.executable, "-m", "qktoolbox.dask", "--scheduler", client.scheduler_info()["address"], "--components", "--files-per-task", "3",
         "--out-dir", tmp_path / "cluster", pages],
        capture_output=True, text=True,
    )
    assert done.returncode == 1
    assert re.fullmatch(
        r"qktoolbox\.dask: \d+ files, \d+ pages in [0-9.]+ s: [0-9.]+ pages/s with 2 workers, 2 failed\n", done.stdout
    )
    assert sorted(done.stderr.splitlines()) == [
        f"qktoolbox.dask: {pages}/broken.png: truncated",
        f"qktoolbox.dask: {pages}/mixed.tif: page 2: unsupported depth (32-bit floating-point samples)",
    ]
    assert tree(tmp_path / "cluster") == tool_batch(tool, tmp_path / "tool", "--components", pages)[0]


def test_a_progress_bar_only_on_a_terminal(tmp_path, client, pages):
    if shutil.which("script") is None:
        pytest.skip("script (util-linux) is not installed")
    command = [sys.executable, "-m", "qktoolbox.dask", "--scheduler", client.scheduler_info()["address"],
               "--out-dir", tmp_path / "out", pages / "page2.pbm"]
    # script gives the command a terminal and copies what it writes there to a file.
    subprocess.run(["script", "-qec", shlex.join(map(str, command)), tmp_path / "typescript"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    assert "] 1/1 files, 1 page," in (tmp_path / "typescript").read_text()


def test_bad_arguments_raise_before_anything_runs(tmp_path, client):
    with pytest.raises(TypeError, match="treshold"):
        qktoolbox.dask.analyze_files([], tmp_path, client=client, treshold=3)
    with pytest.raises(ValueError, match="files_per_task"):
        qktoolbox.dask.analyze_files([], tmp_path, client=client, files_per_task=0)
    with pytest.raises(OSError, match="output folder"):
        qktoolbox.dask.analyze_files([], "/proc/no-such-folder", client=client)


def test_importing_the_module_leaves_dask_alone():
    done = subprocess.run(
        [sys.executable, "-c", "import sys, qktoolbox; print(sorted({'dask', 'distributed'} & set(sys.modules)))"],
        capture_output=True, text=True, check=True,
    )
    assert done.stdout == "[]\n"
