#!/usr/bin/env python3
"""Prints the text lines of a page: the components of a page file grouped by rows.

    python3 page.py page.tif

Reads the first page of the file (PBM, PGM, PPM, PNG, JPEG or TIFF) with qk.read_pages, finds
its 8-connected components in reading order, cuts the page into lines where no
component box covers a row, and prints each line's box and how many components it
holds. (qk.analyze_file gives the page tool's own text lines, and much more.)
"""

import sys

import qktoolbox as qk


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    page = qk.read_pages(sys.argv[1])[0]
    found = qk.components(page, order="reading")
    boxes = found.boxes
    print(f"{sys.argv[1]}: {page.width} x {page.height} pixels, {len(found)} components")

    # The runs of rows that some component box covers are the lines.
    for number, (top, bottom) in enumerate(found.cuts(qk.ROWS, weight="count"), 1):
        inside = (boxes["top"] >= top) & (boxes["bottom"] <= bottom)
        line = boxes[inside]
        print(f"line {number:3}: rows {top}-{bottom - 1}, columns {line['left'].min()}-"
              f"{line['right'].max() - 1}, {inside.sum()} components")


if __name__ == "__main__":
    main()
