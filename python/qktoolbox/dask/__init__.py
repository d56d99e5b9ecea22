"""The page tool's batch on a Dask cluster: many page files analysed on the cluster's
workers, each result written as `qkpage --out-dir` writes it.

    import qktoolbox.dask
    summary = qktoolbox.dask.analyze_files(["scans/"], "results/")

or from a shell, `python3 -m qktoolbox.dask --out-dir results/ scans/`.

The client sends each worker paths, not pixels: every worker reads its files and
writes its results itself, so the inputs and the output folder must be at the same
paths on every machine of the cluster (a shared file system). Results have the
tool's names and bytes (the tool's own code names, analyses and writes them), each
written under a temporary name and renamed into place once complete. A file that
fails never fails the others; a worker that dies mid-run loses nothing: the
scheduler runs its files again elsewhere, and the temporaries it left are removed.

This module needs Dask's `distributed` (Debian: python3-distributed); `import
qktoolbox` alone does not load it.
"""

import os
import time
import uuid

from .. import _qktoolbox as _core

__all__ = ["analyze_files"]

_worker_tuned = False


def _analyze_into(inputs, out_dir, options):
    """One task, run on a worker: each input analysed and its result written there as the
    tool's batch writes it. Returns, for each input, the pages analysed and what went
    wrong, one line each (none when all went well)."""
    global _worker_tuned
    if not _worker_tuned:
        # The worker's allocator keeps a page's large blocks for the next, as the tool's.
        _core._keep_large_blocks_in_the_heap()
        _worker_tuned = True
    return [_core._analyze_into(out_dir, input, **options) for input in inputs]


def _paths(paths):
    if isinstance(paths, (str, bytes)) or hasattr(paths, "__fspath__"):
        paths = [paths]
    return [os.fsencode(path) for path in paths]


def _local_client():
    import distributed

    cluster = distributed.LocalCluster(
        n_workers=os.cpu_count() or 1,
        threads_per_worker=1,
        processes=True,
        host="127.0.0.1",
        dashboard_address=None,
    )
    return distributed.Client(cluster), cluster


def _run(paths, out_dir, client, skip_existing, recursive, files_per_task, options, report=None):
    """The batch; `report` hears of each event as it happens: ("start", files to run),
    ("error", file, message) and ("done", pages of a file)."""
    import distributed

    _core._check_batch_options(**options)
    if isinstance(files_per_task, bool) or not isinstance(files_per_task, int):
        raise TypeError(f"files_per_task must be an integer, not {type(files_per_task).__name__}")
    if files_per_task < 1:
        raise ValueError(f"files_per_task must be at least 1, got {files_per_task}")
    report = report or (lambda *event: None)
    out_dir = os.fsencode(out_dir)
    start = time.perf_counter()
    _core._prepare_output_folder(out_dir)
    inputs, problems = _core._plan_batch(_paths(paths), out_dir, recursive)
    # What a killed run left behind goes first.
    _core._remove_stale_temporaries(out_dir, inputs)
    todo = [input for input in inputs if not (skip_existing and _core._has_result(out_dir, input))]
    failures = [(os.fsdecode(path), error) for path, error in problems]
    for file, error in failures:
        report("error", file, error)

    owned = None
    if client is None:
        try:
            client = distributed.get_client()
        except ValueError:
            client, owned = _local_client()
    pages = 0
    try:
        workers = sum(client.nthreads().values())
        report("start", len(todo))
        run = uuid.uuid4().hex
        # One map rather than a submit a task, and the results taken in batches as they
        # come: the scheduler, in this process for a local cluster, then keeps up with
        # more workers.
        chunks = [todo[i : i + files_per_task] for i in range(0, len(todo), files_per_task)]
        keys = [f"qkpage-{run}-{i}" for i in range(len(chunks))]
        tasks = client.map(_analyze_into, chunks, key=keys, pure=False, out_dir=out_dir, options=options)
        files = {future.key: [os.fsdecode(input[0]) for input in chunk] for future, chunk in zip(tasks, chunks)}
        completed = distributed.as_completed(tasks, with_results=True, raise_errors=False)
        for batch in completed.batches():
            for future, result in batch:
                if future.status != "finished":  # the task could not run at all
                    problem = result[1] if isinstance(result, tuple) else result
                    result = [(0, [f"not analysed: {type(problem).__name__}: {problem}"])] * len(files[future.key])
                for file, (done, errors) in zip(files[future.key], result):
                    pages += done
                    for error in errors:
                        failures.append((file, error))
                        report("error", file, error)
                    report("done", done)
    finally:
        if owned is not None:
            client.close()
            owned.close()
    # Workers that died while writing left their temporary files.
    _core._remove_stale_temporaries(out_dir, inputs)
    return {
        "files": len(inputs) + len(problems),
        "pages": pages,
        "skipped": len(inputs) - len(todo),
        "failures": failures,
        "seconds": time.perf_counter() - start,
        "workers": workers,
        "analysed": len(todo),
    }


def analyze_files(paths, out_dir, client=None, skip_existing=False, *, recursive=False, files_per_task=1, **options):
    """Analyses page files on a Dask cluster into `out_dir`, as `qkpage --out-dir` does.

    paths          page files and folders (a folder gives the page files directly inside
                   it, by extension), as the tool's arguments; a single path is one input.
                   Results are named by the tool's rule (x.tif gives x.json, ...).
    out_dir        the output folder, made when missing.
    client         a distributed.Client; None uses the current client, or starts a local
                   cluster of one single-threaded worker process a core for the call.
    skip_existing  leave out the inputs whose result is already there, as
                   `qkpage --skip-existing` does (a result is only ever there complete).
    recursive      also the page files of the folders inside folders (`--recursive`).
    files_per_task one task per file by default; more files a task spare the scheduler
                   (about a millisecond a task) on clusters of many workers.
    options        the tool's analysis options: threshold (None for Otsu's, or 0 to 255),
                   components, timings, overlays (also each result's picture),
                   overlay_scale, direction ("auto", "ltr" or "rtl"), max_megapixels.

    Each task reads and analyses its file on a worker and writes the result there.
    Returns a summary dict: files (the inputs, missing ones included), pages, skipped,
    failures (a list of (file, message), one per line the tool would print), seconds,
    workers (the cluster's threads) and analysed (the files run). A file that fails is
    listed and never stops the others; a worker that dies has its files run again
    elsewhere, each input ending with exactly one complete result. Raises OSError when
    the output folder cannot be made or written to, TypeError or ValueError for a bad
    option.
    """
    return _run(paths, out_dir, client, skip_existing, recursive, files_per_task, options)


def closing_line(summary, program="qktoolbox.dask"):
    """The tool's closing line of a batch, for a summary of analyze_files()."""

    def counted(count, one, many):
        return f"{count} {one if count == 1 else many}"

    seconds = summary["seconds"]
    line = (
        f"{program}: {counted(summary['files'], 'file', 'files')}, "
        f"{counted(summary['pages'], 'page', 'pages')} in {seconds:.2f} s: "
        f"{summary['pages'] / seconds if seconds > 0 else 0:.2f} pages/s with "
        f"{counted(summary['workers'], 'worker', 'workers')}"
    )
    if summary["skipped"]:
        line += f", {summary['skipped']} skipped"
    failed = len({file for file, _ in summary["failures"]})
    if failed:
        line += f", {failed} failed"
    return line

