#!/usr/bin/env python3
"""What handing a page to the module costs beside extracting its components.

    python3 convert.py [CORPUS_DIR] [--repeat 30]

For each corpus page: the fastest of `repeat` runs of making a qktoolbox.Image from a
bool array (True = ink), from a grey uint8 array with a fixed threshold and with Otsu's
threshold, and from a PIL mode "1" image when PIL is there; and of qk.components() on
the Image made, the extraction the conversion is weighed against (the list built and
released included). The last columns give each conversion as a fraction of it.
"""

import argparse
import time
from pathlib import Path

import numpy as np
import qktoolbox as qk

DEFAULT_CORPUS = Path(__file__).resolve().parents[3] / "shared" / "corpus"


def fastest(call, repeat):
    call()
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        call()
        best = min(best, time.perf_counter() - start)
    return best * 1000


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("corpus", nargs="?", type=Path, default=DEFAULT_CORPUS)
    parser.add_argument("--repeat", type=int, default=30)
    options = parser.parse_args()
    try:
        from PIL import Image as PIL
    except ImportError:
        PIL = None
    files = sorted(options.corpus.glob("*.pbm"))
    if not files:
        raise SystemExit(f"no PBM pages in {options.corpus}")
    print("| page | extraction | bool | grey, threshold=128 | grey, Otsu | PIL \"1\" | bool / extraction | grey fixed / extraction | grey Otsu / extraction |")
    print("|---|---|---|---|---|---|---|---|---|")
    for path in files:
        (image,) = qk.read_pages(path)
        page = np.asarray(image)
        grey = np.where(page, 30, 230).astype(np.uint8)
        extraction = fastest(lambda: qk.components(image), options.repeat)
        bool_ms = fastest(lambda: qk.Image(page), options.repeat)
        fixed_ms = fastest(lambda: qk.Image(grey, threshold=128), options.repeat)
        otsu_ms = fastest(lambda: qk.Image(grey), options.repeat)
        pil_ms = fastest(lambda: qk.Image(pil), options.repeat) if PIL and (pil := PIL.fromarray(~page)) else float("nan")
        print(f"| {path.stem} | {extraction:.2f} | {bool_ms:.2f} | {fixed_ms:.2f} | {otsu_ms:.2f} | {pil_ms:.2f} | "
              f"{bool_ms / extraction:.2f} | {fixed_ms / extraction:.2f} | {otsu_ms / extraction:.2f} |")


if __name__ == "__main__":
    main()
