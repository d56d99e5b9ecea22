"""Page files of every layout the readers take, written from a bool page (True = ink).

PNM files are written here; PNG, JPEG and TIFF through PIL (Debian's python3-pil, with libtiff),
except the two layouts PIL does not write: interlaced PNG and tiled TIFF.
"""

import struct
import zlib

import numpy as np

DARK, LIGHT = 30, 230  # the grey of ink and of paper in grey and colour files


def grey_of(page):
    return np.where(page, DARK, LIGHT).astype(np.uint8)


def colour_of(page):
    # Reddish ink on yellowish paper: the luma weights make it the same two greys apart.
    return np.stack([grey_of(page), grey_of(page), np.where(page, 40, 200).astype(np.uint8)], axis=2)


def pnm_bytes(page, kind):
    """kind: plain/raw bitmap, plain/raw grey, raw grey16, plain/raw colour."""
    height, width = page.shape
    if kind == "pbm_plain":
        rows = "\n".join(" ".join("1" if v else "0" for v in row) for row in page)
        return b"P1\n# a comment\n%d %d\n" % (width, height) + rows.encode() + b"\n"
    if kind == "pbm_raw":
        return b"P4\n%d %d\n" % (width, height) + np.packbits(page, axis=1).tobytes()
    samples = {"pgm": grey_of(page), "ppm": colour_of(page)}[kind[:3]]
    magic = {"pgm_plain": b"P2", "pgm_raw": b"P5", "pgm_raw16": b"P5", "ppm_plain": b"P3", "ppm_raw": b"P6"}[kind]
    if kind == "pgm_raw16":
        return b"P5\n%d %d\n65535\n" % (width, height) + (samples.astype(">u2") * 257).tobytes()
    header = magic + b"\n%d %d\n255\n" % (width, height)
    if kind.endswith("plain"):
        return header + " ".join(map(str, samples.ravel())).encode() + b"\n"
    return header + samples.tobytes()


def _chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def interlaced_png_bytes(page, dpi=300):
    """An 8-bit grey PNG with Adam7 interlacing, which PIL cannot write."""
    grey = grey_of(page)
    height, width = grey.shape
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    raw = b""
    for x0, y0, dx, dy in passes:
        reduced = grey[y0::dy, x0::dx]
        if reduced.size:
            raw += b"".join(b"\0" + row.tobytes() for row in reduced)
    per_metre = round(dpi / 0.0254)
    return (
        b"\x89PNG\r\n\x1a\n"
        + _chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 1))
        + _chunk(b"pHYs", struct.pack(">IIB", per_metre, per_metre, 1))
        + _chunk(b"IDAT", zlib.compress(raw))
        + _chunk(b"IEND", b"")
    )


TIFF_SHORT, TIFF_LONG, TIFF_RATIONAL = 3, 4, 5


def _entry(tag, kind, value):
    """A directory entry of one SHORT or LONG value, held in the entry itself."""
    field = struct.pack("<I", value) if kind == TIFF_LONG else struct.pack("<HH", value, 0)
    return struct.pack("<HHI", tag, kind, 1) + field


def tiled_tiff_bytes(page, dpi=300, tile=16):
    """A bitonal TIFF (min-is-white: 1 is black) in uncompressed tiles, which PIL cannot write."""
    height, width = page.shape
    across, down = -(-width // tile), -(-height // tile)
    padded = np.zeros((down * tile, across * tile), bool)
    padded[:height, :width] = page
    tiles = [
        np.packbits(padded[y : y + tile, x : x + tile], axis=1).tobytes()
        for y in range(0, down * tile, tile)
        for x in range(0, across * tile, tile)
    ]
    count, entries = len(tiles), 13
    resolution_at = 8 + 2 + entries * 12 + 4  # after the header and the one directory
    offsets_at = resolution_at + 16
    counts_at = offsets_at + 4 * count
    tiles_at = counts_at + 4 * count
    directory = [
        _entry(256, TIFF_LONG, width),
        _entry(257, TIFF_LONG, height),
        _entry(258, TIFF_SHORT, 1),  # bits per sample
        _entry(259, TIFF_SHORT, 1),  # no compression
        _entry(262, TIFF_SHORT, 0),  # min-is-white
        _entry(277, TIFF_SHORT, 1),  # samples per pixel
        struct.pack("<HHII", 282, TIFF_RATIONAL, 1, resolution_at),
        struct.pack("<HHII", 283, TIFF_RATIONAL, 1, resolution_at + 8),
        _entry(296, TIFF_SHORT, 2),  # inches
        _entry(322, TIFF_SHORT, tile),
        _entry(323, TIFF_SHORT, tile),
        struct.pack("<HHII", 324, TIFF_LONG, count, offsets_at),
        struct.pack("<HHII", 325, TIFF_LONG, count, counts_at),
    ]
    assert len(directory) == entries
    return b"".join(
        [
            b"II*\0" + struct.pack("<I", 8),
            struct.pack("<H", entries) + b"".join(directory) + struct.pack("<I", 0),
            struct.pack("<IIII", dpi, 1, dpi, 1),
            struct.pack("<%dI" % count, *[tiles_at + i * len(tiles[0]) for i in range(count)]),
            struct.pack("<%dI" % count, *[len(t) for t in tiles]),
            *tiles,
        ]
    )


def pil_image(page, mode):
    """The page as a PIL image of `mode`."""
    from PIL import Image

    if mode == "1":
        return Image.fromarray(~page)  # PIL's "1" is True for white
    if mode == "L":
        return Image.fromarray(grey_of(page))
    if mode == "I;16":
        return Image.fromarray(grey_of(page).astype(np.uint16) * 257)
    if mode == "RGB":
        return Image.fromarray(colour_of(page))
    if mode == "RGBA":
        # Black ink on a transparent background: composed over white, the paper is white.
        rgba = np.zeros(page.shape + (4,), np.uint8)
        rgba[..., 3] = np.where(page, 255, 0)
        return Image.fromarray(rgba, "RGBA")
    if mode == "P":
        return Image.fromarray(grey_of(page)).convert("P")
    raise ValueError(mode)


def pil_bytes(page_or_pages, format, mode, dpi=300, **options):
    """The page (or pages, one TIFF directory each) as a PNG, JPEG or TIFF file through PIL."""
    import io

    pages = page_or_pages if isinstance(page_or_pages, list) else [page_or_pages]
    images = [pil_image(page, mode) for page in pages]
    out = io.BytesIO()
    images[0].save(out, format, dpi=(dpi, dpi), save_all=len(images) > 1, append_images=images[1:], **options)
    return out.getvalue()


# Every layout: name -> (writer of the page's file, format, compression, resolution).
def _pil(format, mode, **options):
    return lambda page: pil_bytes(page, format, mode, **options)


LAYOUTS = {
    "pbm_plain": (lambda p: pnm_bytes(p, "pbm_plain"), "pbm", "plain", 0),
    "pbm_raw": (lambda p: pnm_bytes(p, "pbm_raw"), "pbm", "raw", 0),
    "pgm_plain": (lambda p: pnm_bytes(p, "pgm_plain"), "pgm", "plain", 0),
    "pgm_raw": (lambda p: pnm_bytes(p, "pgm_raw"), "pgm", "raw", 0),
    "pgm_raw_16bit": (lambda p: pnm_bytes(p, "pgm_raw16"), "pgm", "raw", 0),
    "ppm_plain": (lambda p: pnm_bytes(p, "ppm_plain"), "ppm", "plain", 0),
    "ppm_raw": (lambda p: pnm_bytes(p, "ppm_raw"), "ppm", "raw", 0),
    "png_bitmap": (_pil("PNG", "1"), "png", "deflate", 300),
    "png_grey": (_pil("PNG", "L"), "png", "deflate", 300),
    "png_grey_16bit": (_pil("PNG", "I;16"), "png", "deflate", 300),
    "png_colour": (_pil("PNG", "RGB"), "png", "deflate", 300),
    "png_alpha": (_pil("PNG", "RGBA"), "png", "deflate", 300),
    "png_palette": (_pil("PNG", "P"), "png", "deflate", 300),
    "png_interlaced": (interlaced_png_bytes, "png", "deflate", 300),
    "jpeg_grey": (_pil("JPEG", "L", quality=100), "jpeg", "jpeg", 300),
    "jpeg_colour": (_pil("JPEG", "RGB", quality=100, subsampling=0), "jpeg", "jpeg", 300),
    "jpeg_progressive": (_pil("JPEG", "L", quality=100, progressive=True), "jpeg", "jpeg-progressive", 300),
    "tiff_bitmap": (_pil("TIFF", "1"), "tiff", "none", 300),
    "tiff_g4": (_pil("TIFF", "1", compression="group4", tiffinfo={262: 0}), "tiff", "ccitt-g4", 300),
    "tiff_g4_min_is_black": (_pil("TIFF", "1", compression="group4"), "tiff", "ccitt-g4", 300),
    "tiff_g3": (_pil("TIFF", "1", compression="group3"), "tiff", "ccitt-g3", 300),
    "tiff_packbits": (_pil("TIFF", "1", compression="packbits"), "tiff", "packbits", 300),
    "tiff_tiled": (tiled_tiff_bytes, "tiff", "none", 300),
    "tiff_grey_lzw": (_pil("TIFF", "L", compression="tiff_lzw"), "tiff", "lzw", 300),
    "tiff_grey_16bit": (_pil("TIFF", "I;16"), "tiff", "none", 300),
    "tiff_colour_deflate": (_pil("TIFF", "RGB", compression="tiff_adobe_deflate"), "tiff", "deflate", 300),
}


def mixed_tiff():
    """Three pages, the second of floating-point samples, which the readers do not take."""
    import io

    from conftest import random_page
    from PIL import Image

    pages = [Image.fromarray(~random_page(seed, height=30, width=40)) for seed in (1, 2)]
    floats = Image.fromarray(np.ones((10, 10), np.float32))
    out = io.BytesIO()
    pages[0].save(out, "TIFF", save_all=True, append_images=[floats, pages[1]])
    return out.getvalue()
