#!/usr/bin/env python3
"""Pages per second of qktoolbox.components on the corpus, by thread count.

    python3 components_threads.py [CORPUS_DIR] [--threads 1,2,4] [--rounds 5]

Each page is made an Image once; then every round extracts the components of
every page, the pages spread over a thread pool. The module releases the
interpreter lock while it extracts, so the pool's threads run at once. Each task
counts its page's components and drops the list in the thread that made it, as a
page-per-task pool does: a list released by another thread hands the allocator's
blocks to that thread, and the extracting threads then keep asking for fresh ones.
"""

import argparse
import sys
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import qktoolbox as qk

DEFAULT_CORPUS = Path(__file__).resolve().parents[3] / "shared" / "corpus"


def count_components(image):
    return len(qk.components(image))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("corpus", nargs="?", type=Path, default=DEFAULT_CORPUS)
    parser.add_argument("--threads", default="1,4")
    parser.add_argument("--rounds", type=int, default=5)
    options = parser.parse_args()
    files = sorted(options.corpus.glob("*.pbm"))
    if not files:
        sys.exit(f"no PBM pages in {options.corpus}")
    images = [qk.read_pages(path)[0] for path in files]
    work = images * options.rounds
    print(f"{len(images)} pages x {options.rounds} rounds")
    for threads in map(int, options.threads.split(",")):
        with ThreadPoolExecutor(threads) as pool:
            sum(pool.map(count_components, images))  # warm-up
            start = time.perf_counter()
            found = sum(pool.map(count_components, work))
            elapsed = time.perf_counter() - start
        print(f"{threads} thread(s): {len(work) / elapsed:7.1f} pages/s ({found} components)")


if __name__ == "__main__":
    main()
