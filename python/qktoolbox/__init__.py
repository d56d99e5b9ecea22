"""Primitives for analysing scanned document pages, with numpy arrays in and out.

Images come from 2-D arrays (numpy.asarray(image) gives them back); components,
run regions, runs of profiles and peaks come back as numpy arrays, structured where a
record has named fields.
"""

from ._qktoolbox import *  # noqa: F401,F403
from ._qktoolbox import __version__  # noqa: F401
