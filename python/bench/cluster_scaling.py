#!/usr/bin/env python3
"""Pages per second of qktoolbox.dask on a local cluster against `qkpage --jobs N`.

    python3 cluster_scaling.py --qkpage build/tools/qkpage/qkpage [CORPUS_DIR]
        [--workers 1,2,4,8] [--files 600] [--rounds 3] [--files-per-task 1]

The 300-dpi corpus pages are repeated (as links) to --files inputs of one folder. For
each N, the tool analyses the folder with --jobs N into a fresh output folder, and a
distributed.LocalCluster of N single-threaded worker processes (on 127.0.0.1) does the
same through qktoolbox.dask.analyze_files, after a warm-up run that lets every worker
import the module; the best of --rounds rounds is kept. Both write every result, so the
figures are whole batches: reading, analysing and writing. Prints a Markdown table, with
the cluster against the tool and against N times one worker, and the cost of a million
pages in core-hours at one worker's rate.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import qktoolbox.dask

DEFAULT_CORPUS = Path(__file__).resolve().parents[3] / "shared" / "corpus"


def tool_rate(qkpage, folder, out, jobs):
    shutil.rmtree(out, ignore_errors=True)
    done = subprocess.run([qkpage, "--jobs", str(jobs), "--quiet", "--out-dir", out, folder],
                          capture_output=True, text=True, check=True)
    return float(re.search(r"([0-9.]+) pages/s", done.stdout).group(1))


def cluster_rate(client, folder, out, files_per_task):
    shutil.rmtree(out, ignore_errors=True)
    summary = qktoolbox.dask.analyze_files([folder], out, client=client, files_per_task=files_per_task)
    assert not summary["failures"], summary["failures"]
    return summary["pages"] / summary["seconds"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("corpus", nargs="?", type=Path, default=DEFAULT_CORPUS)
    parser.add_argument("--qkpage", required=True, help="the page tool of the same build")
    parser.add_argument("--workers", default="1,2,4,8")
    parser.add_argument("--files", type=int, default=600)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--files-per-task", type=int, default=1)
    options = parser.parse_args()
    import distributed

    pages = sorted(options.corpus.glob("*-300dpi.pbm"))
    if not pages:
        sys.exit(f"no 300-dpi pages in {options.corpus}")
    with tempfile.TemporaryDirectory() as scratch:
        folder = Path(scratch) / "in"
        folder.mkdir()
        for i in range(options.files):
            os.symlink(pages[i % len(pages)], folder / f"{i:05d}-{pages[i % len(pages)].name}")
        warm = Path(scratch) / "warm"
        warm.mkdir()
        for page in pages:
            os.symlink(page, warm / page.name)
        print(f"{options.files} files ({len(pages)} corpus pages repeated), {options.files_per_task} a task, "
              f"best of {options.rounds} rounds; "
              f"load average {os.getloadavg()[0]:.1f}")
        print("| workers | qkpage --jobs N, pages/s | cluster, pages/s | cluster / tool | cluster / (N x 1 worker) |")
        print("|---|---|---|---|---|")
        one_worker = None
        for workers in map(int, options.workers.split(",")):
            tool = max(tool_rate(options.qkpage, folder, Path(scratch) / "tool", workers) for _ in range(options.rounds))
            with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                          host="127.0.0.1", dashboard_address=None) as cluster, \
                    distributed.Client(cluster) as client:
                cluster_rate(client, warm, Path(scratch) / "warm-out", 1)
                rate = max(cluster_rate(client, folder, Path(scratch) / "cluster", options.files_per_task)
                           for _ in range(options.rounds))
            one_worker = one_worker or rate / workers
            print(f"| {workers} | {tool:.1f} | {rate:.1f} | {rate / tool:.2f} | {rate / (workers * one_worker):.2f} |")
        hours = 1e6 / one_worker / 3600
        print(f"\none worker: {one_worker:.1f} pages/s, {hours:.1f} core-hours a million pages")


if __name__ == "__main__":
    main()
