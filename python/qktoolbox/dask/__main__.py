"""python3 -m qktoolbox.dask: the page tool's batch on a Dask cluster.

usage: python3 -m qktoolbox.dask [--scheduler ADDRESS] [--skip-existing] [OPTIONS]
                                 --out-dir OUT FILE|DIR...
"""

import argparse
import sys
import time

from . import _local_client, _run, closing_line

PROGRAM = "qktoolbox.dask"


class Progress:
    """The tool's progress bar on standard error, drawn only on a terminal."""

    WIDTH = 30

    def __init__(self, shown):
        self.shown = shown
        self.files = self.done = self.pages = 0
        self.start = time.perf_counter()

    def __call__(self, kind, *event):
        if kind == "start":
            self.files = event[0]
            self.start = time.perf_counter()
        elif kind == "error":
            file, message = event
            sys.stderr.write(("\r\033[K" if self.shown else "") + f"{PROGRAM}: {file}: {message}\n")
        elif kind == "done":
            self.done += 1
            self.pages += event[0]
        self.draw()

    def draw(self):
        if not self.shown:
            return
        filled = self.WIDTH * self.done // self.files if self.files else self.WIDTH
        elapsed = time.perf_counter() - self.start
        rate = self.pages / elapsed if elapsed > 0 else 0.0
        sys.stderr.write(
            f"\r[{'#' * filled}{' ' * (self.WIDTH - filled)}] {self.done}/{self.files} files, "
            f"{self.pages} {'page' if self.pages == 1 else 'pages'}, {rate:.1f} pages/s"
        )
        sys.stderr.flush()

    def finish(self):
        if self.shown:
            sys.stderr.write("\r\033[K")


def arguments():
    parser = argparse.ArgumentParser(
        prog=f"python3 -m {PROGRAM}",
        description="Analyses page files on a Dask cluster, writing OUT/NAME.json for each as "
        "`qkpage --out-dir` does (the same names and bytes). Every worker reads its files and "
        "writes its results itself: inputs and OUT must be at the same paths on every machine.",
    )
    parser.add_argument("inputs", nargs="+", metavar="FILE|DIR", help="page files, and folders of them")
    parser.add_argument("--out-dir", required=True, metavar="OUT", help="the output folder")
    parser.add_argument(
        "--scheduler",
        metavar="ADDRESS",
        help="the scheduler of a running cluster (tcp://host:8786); without it, a local cluster of "
        "one worker process a core",
    )
    parser.add_argument("--skip-existing", action="store_true", help="leave out inputs whose result exists")
    parser.add_argument("--threshold", type=int, metavar="N", help="binarise grey and colour pages at N (0 to 255)")
    parser.add_argument("--components", action="store_true", help="add every component's box and pixel count")
    parser.add_argument("--timings", action="store_true", help="add the milliseconds of each analysis step")
    parser.add_argument("--recursive", action="store_true", help="also the page files of folders inside each DIR")
    parser.add_argument("--overlays", action="store_true", help="also write each result's picture (x.png)")
    parser.add_argument("--overlay-scale", type=int, default=1, metavar="N", help="pictures N times smaller")
    parser.add_argument("--direction", choices=("auto", "ltr", "rtl"), default="auto",
                        help="how the characters of a line read (auto: from the page's script)")
    parser.add_argument("--max-megapixels", type=int, metavar="N", help="refuse pages of more than N million pixels")
    parser.add_argument("--files-per-task", type=int, default=1, metavar="N",
                        help="N files a task (default 1): fewer tasks for the scheduler on large clusters")
    parser.add_argument("--quiet", action="store_true", help="no progress bar (shown only on a terminal)")
    return parser.parse_args()


def main():
    options = arguments()
    import distributed

    cluster = None
    if options.scheduler:
        client = distributed.Client(options.scheduler)
    else:
        client, cluster = _local_client()
    progress = Progress(not options.quiet and sys.stderr.isatty())
    try:
        summary = _run(
            options.inputs,
            options.out_dir,
            client,
            options.skip_existing,
            options.recursive,
            options.files_per_task,
            dict(
                threshold=options.threshold,
                components=options.components,
                timings=options.timings,
                overlays=options.overlays,
                overlay_scale=options.overlay_scale,
                direction=options.direction,
                max_megapixels=options.max_megapixels,
            ),
            report=progress,
        )
    except (OSError, ValueError) as problem:
        progress.finish()
        sys.stderr.write(f"{PROGRAM}: {problem}\n")
        return 1
    finally:
        client.close()
        if cluster is not None:
            cluster.close()
    progress.finish()
    print(closing_line(summary, PROGRAM))
    return 1 if summary["failures"] else 0


if __name__ == "__main__":
    sys.exit(main())
