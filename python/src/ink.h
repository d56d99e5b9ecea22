#ifndef QK_PYTHON_INK_H
#define QK_PYTHON_INK_H

// Pages given from Python, read by the page tool's rule of ink: a bool array is True for
// ink; a grey array (uint8, 0 black) or colour array (uint8, red, green, blue) is made a
// bitmap as the tool makes a grey or colour file one, by Otsu's threshold or a fixed one,
// grey values at or below it being ink. A PIL image is read by its mode (mode "1": black
// is ink), without the module depending on PIL.

#include <memory>
#include <utility>

#include "common.h"
#include "raster.h"

namespace qkpy {

// A page as Python gave it, before binarisation. The pixel memory belongs to `owner`.
struct PageInput {
    enum class Kind {
        kNonZero,  // one byte a pixel, not zero for ink (a bool array)
        kPacked,   // packed rows, most significant bit first, 1 for ink
        kGrey,     // one byte a pixel, 0 black
        kColour,   // three bytes a pixel, red, green, blue; rows contiguous
    };
    Kind kind = Kind::kNonZero;
    int width = 0;
    int height = 0;
    const std::uint8_t* base = nullptr;    // the first pixel of the first row
    py::ssize_t row_stride = 0;            // bytes from a row to the next (may be negative)
    py::ssize_t column_stride = 1;         // bytes from a pixel to the next (one-byte kinds)
    std::pair<int, int> resolution{0, 0};  // dots per inch a PIL image says, else 0
    py::object owner;
};

// Reads `object` (a numpy array, anything numpy takes as one, or a PIL image) as a page.
// TypeError naming `what` for an object that is none of these or an array of another
// number type; ValueError for a shape that is no page or a side above 65535.
PageInput read_page_input(py::handle object, const char* what);

// The ink threshold argument: None gives -1 (Otsu's threshold), else an integer from 0
// to 255. TypeError or ValueError naming `what` otherwise.
int ink_threshold(py::handle value, const char* what);

// A library image of the page: bitmaps as they are, grey and colour pages binarised at
// `threshold` (-1 for Otsu's), with `resolution` (x, y) recorded. The interpreter lock is
// released while the pixels are converted.
std::unique_ptr<Image> image_from_input(const PageInput& page, int threshold,
                                        std::pair<int, int> resolution);

// The page as the decoded page the analysis takes, before binarisation: a bitmap, grey
// or colour, recorded as coming from memory.
qkpage::Raster raster_from_input(const PageInput& page);

// A library image of a bitmap page (kind kBitmap), pixels copied.
std::unique_ptr<Image> image_from_bitmap(const qkpage::Raster& bitmap);

// The decoded page of a library image: its pixels as a bitmap.
qkpage::Raster raster_from_image(const _qk_image* image);

}  // namespace qkpy

#endif
