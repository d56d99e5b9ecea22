"""Primitives for analysing scanned document pages, with numpy arrays in and out, and
the page tool's own readers and analysis.

Pages come from files (read_pages: PBM, PGM, PPM, PNG, JPEG, TIFF), from 2-D arrays or PIL
images (numpy.asarray(image) gives them back) by the tool's rule of ink: a bool array
is True for ink, a grey or colour uint8 array is binarised as the tool binarises files
(Otsu's threshold, or `threshold`: values at or below it are ink). analyze_file and
analyze_page give the tool's JSON document as Python objects. Components, run
regions, runs of profiles and peaks come back as numpy arrays, structured where a
record has named fields. qktoolbox.dask runs the tool's batch on a Dask cluster; it is
loaded only when used.
"""

from ._qktoolbox import *  # noqa: F401,F403
from ._qktoolbox import __version__  # noqa: F401


def __getattr__(name):
    # qktoolbox.dask needs Dask's distributed, so it is imported on first use only.
    if name == "dask":
        import importlib

        return importlib.import_module(".dask", __name__)
    raise AttributeError(f"module {__name__!r} has no attribute {name!r}")
