"""Type stubs of qktoolbox: primitives for analysing scanned document pages."""

from os import PathLike
from typing import Any, Dict, Iterator, List, Optional, Tuple, Union, overload

import numpy as np
import numpy.typing as npt

__version__: str

Rect = Tuple[int, int, int, int]
ArrayLike = npt.ArrayLike
PathType = Union[str, bytes, PathLike]

ORDER_LEFT_TOP: int
ORDER_TOP_LEFT: int
ROWS: int
COLUMNS: int
FRAME_TOP: int
FRAME_BOTTOM: int
FRAME_FORWARD: int
FRAME_MINIMUM: int
FRAME_MAXIMUM: int
FRAME_PLATEAU_FIRST: int
FRAME_PLATEAU_LAST: int
FRAME_PLATEAU_INNER: int
FRAME_STRICT: int
PEAK_VALLEY: int
PEAK_PEAK: int
PEAK_DTYPE: np.dtype
POS_LEFT: int
POS_ABOVE: int
POS_RIGHT: int
POS_BELOW: int
POS_NOT_BELOW: int
POS_NOT_ABOVE: int
POS_B_INSIDE: int
POS_A_INSIDE: int
POS_H_OVERLAP: int
POS_V_OVERLAP: int
DIST_H_GAP: int
DIST_V_GAP: int
DIST_GAP_SUM: int
DIST_CENTRE: int

class Image:
    """A binary page image held by the library, one bit a pixel."""

    def __init__(
        self,
        array: Any,
        threshold: Optional[int] = None,
        resolution: Optional[Tuple[int, int]] = None,
    ) -> None: ...
    @staticmethod
    def empty(width: int, height: int, resolution: Tuple[int, int] = (0, 0)) -> Image: ...
    @staticmethod
    def from_packed(
        rows: npt.NDArray[np.uint8], width: int, resolution: Tuple[int, int] = (0, 0)
    ) -> Image: ...
    @property
    def width(self) -> int: ...
    @property
    def height(self) -> int: ...
    @property
    def shape(self) -> Tuple[int, int]: ...
    @property
    def resolution(self) -> Tuple[int, int]: ...
    @resolution.setter
    def resolution(self, value: Tuple[int, int]) -> None: ...
    def to_array(self) -> npt.NDArray[np.bool_]: ...
    def __array__(
        self, dtype: Optional[npt.DTypeLike] = None, copy: Optional[bool] = None
    ) -> np.ndarray: ...
    def packed(self) -> npt.NDArray[np.uint8]: ...
    def __getitem__(self, index: Tuple[int, int]) -> bool: ...
    def __setitem__(self, index: Tuple[int, int], value: bool) -> None: ...
    def copy(self) -> Image: ...
    def resize(
        self,
        width: int,
        height: int,
        threshold: float = 0.0,
        uniform: bool = False,
        enlarge: bool = True,
    ) -> Image: ...
    def paste(self, source: Image, x: int = 0, y: int = 0, rect: Optional[Rect] = None) -> None: ...
    def fill_rect(self, rect: Rect, value: bool = True) -> None: ...
    def draw_frame(self, rect: Rect, value: bool = True) -> None: ...
    def draw_line(self, x0: int, y0: int, x1: int, y1: int, value: bool = True) -> None: ...

# An Image, a bool array (True = ink), a grey or colour uint8 array, or a PIL image.
ImageLike = Union[Image, ArrayLike, Any]
Order = Union[int, str]

class Component:
    """One connected component; it keeps its list's pixels alive."""

    @property
    def left(self) -> int: ...
    @property
    def top(self) -> int: ...
    @property
    def right(self) -> int: ...
    @property
    def bottom(self) -> int: ...
    @property
    def rect(self) -> Rect: ...
    @property
    def width(self) -> int: ...
    @property
    def height(self) -> int: ...
    @property
    def pixel_count(self) -> int: ...
    def runs(self) -> np.ndarray: ...
    def to_array(self) -> npt.NDArray[np.bool_]: ...
    def draw(self, image: Image, value: bool = True, origin: Tuple[int, int] = (0, 0)) -> None: ...
    @property
    def row_region(self) -> RunRegion: ...
    @property
    def column_region(self) -> RunRegion: ...
    def left_of(self, other: Component) -> int: ...
    def above(self, other: Component) -> int: ...
    def distance(self, other: Component, vertical: bool = False) -> int: ...
    def aspect_ratio(self) -> int: ...
    def density(self) -> int: ...
    def holes(self) -> ComponentList: ...

class ComponentList:
    """The components of an extraction or a search, in the library's order."""

    def __len__(self) -> int: ...
    @overload
    def __getitem__(self, key: int) -> Component: ...
    @overload
    def __getitem__(self, key: Union[slice, ArrayLike]) -> ComponentList: ...
    def __iter__(self) -> Iterator[Component]: ...
    @property
    def boxes(self) -> np.ndarray: ...
    @property
    def rect(self) -> Rect: ...
    @property
    def max_height(self) -> int: ...
    @property
    def max_width(self) -> int: ...
    @property
    def mean_height(self) -> int: ...
    @property
    def mean_width(self) -> int: ...
    def sort(self, order: Order) -> None: ...
    def copy(self) -> ComponentList: ...
    def stroke_width(self, rows: bool = True, columns: bool = True) -> int: ...
    def distance_to(self, component: Component, vertical: bool = False) -> int: ...
    def distance_from_rect(self, rect: Rect, position: int = 0, mode: int = 3) -> int: ...
    def at_edge(self, side: str, x: int, y: int, rect: Rect) -> Optional[Component]: ...
    def horizontal_lines(self) -> ComponentList: ...
    def vertical_lines(self) -> ComponentList: ...
    def projection(
        self, direction: int = 0, weight: str = "extent", out: Optional[npt.NDArray[np.uint16]] = None
    ) -> npt.NDArray[np.uint16]: ...
    def cuts(self, direction: int = 0, weight: str = "extent", empty: bool = False) -> npt.NDArray[np.uint16]: ...

def components(
    image: ImageLike,
    connectivity: int = 8,
    black: bool = True,
    region: Optional[Rect] = None,
    subsample: Tuple[int, int] = (1, 1),
    two_pass: bool = False,
    remove_border: bool = False,
    remove_small: int = 0,
    order: Optional[Order] = None,
    threshold: Optional[int] = None,
) -> ComponentList:
    """The connected components of an image as a ComponentList."""

class RunRegion:
    """A rectangle of a binary image cut into rows or columns of runs."""

    @property
    def rect(self) -> Rect: ...
    @property
    def direction(self) -> int: ...
    @property
    def black(self) -> bool: ...
    def __len__(self) -> int: ...
    @property
    def runs(self) -> np.ndarray: ...
    @property
    def lines(self) -> np.ndarray: ...
    def most_run_length(self) -> int: ...
    def top_contour(self) -> npt.NDArray[np.int32]: ...
    def bottom_contour(self) -> npt.NDArray[np.int32]: ...
    def bound(self, start: int, stop: int) -> Optional[Tuple[int, int]]: ...
    def bound_positions(self, start: int, stop: int) -> Optional[Tuple[int, int]]: ...
    def density(self, start: int, stop: int) -> int: ...
    def hollow(self, start: int, stop: int, position: int) -> bool: ...
    def stretch_end(self, above: bool, start: int, stop: int, level: int) -> int: ...
    def above_line(self, flags: int, start: int, stop: int, level: int) -> int: ...
    def under_line(self, flags: int, start: int, stop: int, level: int) -> int: ...
    def is_peak(self, position: int, flags: int) -> bool: ...
    def projection(
        self, direction: int = 0, out: Optional[npt.NDArray[np.uint16]] = None
    ) -> npt.NDArray[np.uint16]: ...

def run_region(
    image: ImageLike,
    rect: Optional[Rect] = None,
    black: bool = True,
    direction: int = 0,
    threshold: Optional[int] = None,
) -> RunRegion:
    """The run-length encoding of a rectangle of an image."""

def holes(
    image: ImageLike, rect: Optional[Rect] = None, black: bool = False, threshold: Optional[int] = None
) -> ComponentList:
    """The enclosed 4-connected components of rect, largest first."""

def projection(
    image: ImageLike,
    rect: Optional[Rect] = None,
    direction: int = 0,
    out: Optional[npt.NDArray[np.uint16]] = None,
    threshold: Optional[int] = None,
) -> npt.NDArray[np.uint16]:
    """The set pixels of each row or column of rect."""

def compact_rect(
    image: ImageLike,
    rect: Optional[Rect] = None,
    rows: bool = True,
    columns: bool = True,
    threshold: Optional[int] = None,
) -> Rect:
    """rect narrowed to the rows and columns holding set pixels."""

def cut_points(
    image: ImageLike,
    rect: Optional[Rect] = None,
    direction: int = 0,
    above: bool = True,
    threshold: int = 0,
    min_gap: int = 0,
    pixel_threshold: Optional[int] = None,
) -> npt.NDArray[np.uint16]:
    """The runs of the row or column profile of rect."""

def find_runs(
    profile: ArrayLike, above: bool = True, threshold: int = 0, min_gap: int = 0
) -> npt.NDArray[np.uint16]:
    """The runs of a profile as an (n, 2) array of start, end."""

def merge_runs(runs: ArrayLike, min_gap: int) -> npt.NDArray[np.uint16]:
    """Runs closer than min_gap joined."""

def find_peaks(
    signal: ArrayLike,
    kind: str = "peak",
    start: int = 0,
    stop: Optional[int] = None,
    strict: bool = False,
) -> np.ndarray:
    """Every peak or valley of a signal, as records of PEAK_DTYPE."""

def find_peak(
    signal: ArrayLike,
    start: int = 0,
    kind: str = "both",
    accept_first: bool = False,
    accept_inside: bool = False,
) -> Optional[np.void]:
    """The first strict extremum from start on, or None."""

def find_next_peak(
    signal: ArrayLike,
    peak: np.void,
    kind: str = "both",
    accept_first: bool = False,
    accept_inside: bool = False,
) -> Optional[np.void]:
    """The extremum after peak, or None."""

def remove_small_peaks(signal: ArrayLike, tolerance: int) -> npt.NDArray[np.int32]:
    """A copy of the signal with its small extrema flattened."""

def sort_peaks(peaks: np.ndarray) -> np.ndarray:
    """Peak records ordered by value as the library sorts them."""

def is_ascent_begin(signal: ArrayLike, index: int, depth: int) -> int:
    """The steps that show the signal falling to the right of index; 0 when not."""

def is_descent_end(signal: ArrayLike, index: int, depth: int) -> int:
    """The steps that show the signal falling to the left of index; 0 when not."""

def run_below(
    signal: ArrayLike, limit: int, start: int = 0, stop: Optional[int] = None, backward: bool = False
) -> int:
    """The end of the run of samples below limit at one end of a range."""

def signal_extremes(
    signal: ArrayLike, start: int = 0, stop: Optional[int] = None
) -> Tuple[int, int, int, int]:
    """(max_value, max_index, min_value, min_index) of a range."""

def rect_overlap(a: Rect, b: Rect, vertical: bool = False) -> Tuple[int, int, int, int]:
    """(length, union percent, a percent, b percent) of the overlap of two boxes."""

def interval_overlap(a_start: int, a_end: int, b_start: int, b_end: int) -> Tuple[int, int, int, int]:
    """rect_overlap() of two intervals."""

def rect_difference(a: Rect, b: Rect, kind: str) -> Tuple[int, int, int]:
    """(larger, against a, against b) percentages of a difference of sizes or centres."""

def rect_position(a: Rect, b: Rect) -> int:
    """Where a lies relative to b, as POS_ bits."""

def rect_distance(a: Rect, b: Rect, kind: int = 3) -> int:
    """A gap or the centre distance of two boxes."""

def bag(
    image: ImageLike,
    rect: Optional[Rect] = None,
    black: bool = False,
    horizontal: bool = True,
    vertical: bool = True,
    min_length: Tuple[int, int] = (0, 0),
    threshold: Optional[int] = None,
) -> Tuple[Optional[np.ndarray], Optional[np.ndarray]]:
    """The rectangles that identical runs stack into, horizontal and vertical."""

class Dictionary:
    """A word list over a fixed alphabet, with its own file format."""

    def __init__(
        self, alphabet: str = "latin", letters: Optional[str] = None, alphabet_id: int = 0
    ) -> None: ...
    @staticmethod
    def load(path: PathType) -> Dictionary: ...
    def save(self, path: PathType) -> None: ...
    def add(self, word: str) -> None: ...
    def __contains__(self, word: str) -> bool: ...
    def find(self, word: str) -> int: ...
    @property
    def word_count(self) -> int: ...
    @property
    def alphabet(self) -> str: ...
    @property
    def alphabet_id(self) -> int: ...

def read_pages(
    path_or_bytes: Union[str, PathLike, bytes, bytearray, memoryview], threshold: Optional[int] = None
) -> List[Image]:
    """The pages of a page file, one Image each, read by the page tool's readers."""

def analyze_page(
    image: ImageLike,
    *,
    threshold: Optional[int] = None,
    components: bool = False,
    timings: bool = False,
    overlay: Optional[PathType] = None,
    overlay_scale: int = 1,
    direction: str = "auto",
) -> Dict[str, Any]:
    """The page tool's analysis of one page, as the page object of its JSON."""

def analyze_file(
    path: PathType,
    *,
    threshold: Optional[int] = None,
    components: bool = False,
    timings: bool = False,
    overlay: Optional[PathType] = None,
    overlay_scale: int = 1,
    direction: str = "auto",
    max_megapixels: Optional[int] = None,
) -> Dict[str, Any]:
    """The page tool's document of a page file, as json.loads of `qkpage --json -` gives it."""
