#!/usr/bin/env python3
"""Prints the text lines of a page: the components of a PBM page grouped by rows.

    python3 page.py page.pbm

Reads the page with numpy alone (raw P4 or plain P1), finds its 8-connected
components, cuts the page into lines where no component box covers a row, and
prints each line's box and how many components it holds.
"""

import sys

import numpy as np
import qktoolbox as qk


def read_pbm(path):
    """The pixels of a PBM file as a bool array (True = black)."""
    with open(path, "rb") as source:
        data = source.read()
    tokens, offset = [], 0
    while len(tokens) < 3:  # magic, width, height; comments start with '#'
        while data[offset : offset + 1].isspace():
            offset += 1
        if data[offset : offset + 1] == b"#":
            offset = data.index(b"\n", offset)
            continue
        end = offset
        while not data[end : end + 1].isspace():
            end += 1
        tokens.append(data[offset:end])
        offset = end
    magic, width, height = tokens[0], int(tokens[1]), int(tokens[2])
    if magic == b"P4":
        rows = np.frombuffer(data, np.uint8, height * ((width + 7) // 8), offset + 1)
        return np.unpackbits(rows.reshape(height, -1), axis=1)[:, :width].astype(bool)
    if magic == b"P1":
        digits = np.frombuffer(data[offset:].translate(None, b" \t\r\n"), np.uint8)
        return (digits[: width * height] == ord("1")).reshape(height, width)
    raise ValueError(f"{path} is not a PBM file")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    page = read_pbm(sys.argv[1])
    found = qk.components(page, order=qk.ORDER_TOP_LEFT)
    boxes = found.boxes
    print(f"{sys.argv[1]}: {page.shape[1]} x {page.shape[0]} pixels, {len(found)} components")

    # The runs of rows that some component box covers are the lines.
    for number, (top, bottom) in enumerate(found.cuts(qk.ROWS, weight="count"), 1):
        inside = (boxes["top"] >= top) & (boxes["bottom"] <= bottom)
        line = boxes[inside]
        print(f"line {number:3}: rows {top}-{bottom - 1}, columns {line['left'].min()}-"
              f"{line['right'].max() - 1}, {inside.sum()} components")


if __name__ == "__main__":
    main()
