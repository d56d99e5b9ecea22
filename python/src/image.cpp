// The Image class: binary library images made from numpy arrays and read back.

#include <array>
#include <cmath>
#include <cstring>

#include "common.h"
#include "ink.h"

namespace qkpy {

namespace {

// Sizes are narrowed to unsigned short after this check; without it a width of 65536 would wrap to
// 0. Negative values are not looked at here, so empty_image tests for them first.
void check_page_size(py::ssize_t width, py::ssize_t height) {
    if (width > 65535 || height > 65535)
        throw py::value_error("a page of " + std::to_string(width) + " x " +
                              std::to_string(height) +
                              " pixels is too large: width and height are at most 65535");
}

// Both `empty` and `from_packed` create their image here, so the limits on size apply equally to
// both. A width or height of 0 is accepted.
std::unique_ptr<Image> empty_image(py::ssize_t width, py::ssize_t height,
                                   std::pair<int, int> resolution) {
    if (width < 0 || height < 0) throw py::value_error("width and height must not be negative");
    check_page_size(width, height);
    _qk_image* image = QKImageGenerateEmpty(static_cast<unsigned short>(width),
                                            static_cast<unsigned short>(height), QK_PIXEL_BINARY,
                                            coordinate(resolution.first, "x resolution"),
                                            coordinate(resolution.second, "y resolution"));
    return std::make_unique<Image>(image);
}

std::pair<int, int> resolution_argument(py::handle value, std::pair<int, int> otherwise) {
    // None selects the fallback, which for the constructor is the resolution read from the page
    // itself; an explicit pair replaces it.
    if (value.is_none()) return otherwise;
    // The borrowed reference is unchecked, so its length is asked for only after the isinstance
    // test below has succeeded. Strings are excluded because they are sequences as well.
    py::sequence pair = py::reinterpret_borrow<py::sequence>(value);
    if (!py::isinstance<py::sequence>(value) || py::isinstance<py::str>(value) ||
        py::len(pair) != 2)
        throw py::type_error("resolution must be (x, y) in dots per inch");
    return {static_cast<int>(int_argument(pair[0], "x resolution", 0, 65535)),
            static_cast<int>(int_argument(pair[1], "y resolution", 0, 65535))};
}

// With forcecast, pybind11 converts an array of another number type to uint8 instead of refusing
// it. The array is taken by value, which keeps the converted data alive during the copy.
std::unique_ptr<Image> image_from_packed(py::array_t<std::uint8_t, py::array::forcecast> rows,
                                         py::ssize_t width, std::pair<int, int> resolution) {
    if (rows.ndim() != 2)
        throw py::value_error("packed rows must be a 2-D uint8 array, got a " +
                              std::to_string(rows.ndim()) + "-D array");
    py::ssize_t height = rows.shape(0);
    // Rounds up to whole bytes: 10 pixels need (10 + 7) / 8 = 2. A negative width gives zero or
    // less and so passes the comparison below, but empty_image then refuses it before anything is
    // written.
    py::ssize_t bytes = (width + 7) / 8;
    if (rows.shape(1) < bytes)
        throw py::value_error("packed rows of " + std::to_string(rows.shape(1)) +
                              " bytes cannot hold " + std::to_string(width) + " pixels");
    std::unique_ptr<Image> result = empty_image(width, height, resolution);
    // The unchecked view respects the array's strides, so slices and transposed arrays are read
    // correctly. It skips bounds checks and relies on the two tests above: exactly two dimensions
    // and at least `bytes` columns.
    auto view = rows.unchecked<2>();
    unsigned char** lines = result->get()->line_table;
    // Bits past the width are cleared: they would otherwise count as pixels.
    unsigned char last_mask = static_cast<unsigned char>(0xFF << ((8 - width % 8) % 8));
    // From here on only raw memory is read and written. The view was made beforehand, and the
    // interpreter lock is back before the array parameter is destroyed.
    py::gil_scoped_release unlocked;
    for (py::ssize_t y = 0; y < height; ++y) {
        for (py::ssize_t i = 0; i < bytes; ++i)
            lines[y][i] = view(y, i);
        // For a width of 10 the mask is 0xFF << 6, cut to 0xC0, which keeps the two leftmost bits
        // of the second byte. For a width of 16 the outer % 8 makes the shift 0, and the whole
        // byte stays. The test on `bytes` covers a width of 0, where there is no last byte to
        // mask.
        if (bytes) lines[y][bytes - 1] &= last_mask;
    }
    return result;
}

}  // namespace

// Expands one bit per pixel into one bool per pixel. It takes a bare library image, so that
// component_mask can use it on a temporary mask as well as image_to_array on an Image. The caller
// must hold the interpreter lock and keep the image alive during the call.
py::array_t<bool> image_pixels(const _qk_image* image) {
    py::ssize_t height = image->height, width = image->width;
    // Allocated before the interpreter lock is released. The new array is contiguous in row order,
    // which is what makes the offset y * width + x valid.
    py::array_t<bool> result({height, width});
    bool* out = result.mutable_data();
    {
        py::gil_scoped_release unlocked;
        for (py::ssize_t y = 0; y < height; ++y) {
            // The leftmost pixel is the highest bit of its byte. Column 10 is therefore in byte 10
            // >> 3 = 1, shifted right by 7 - 2 = 5.
            const unsigned char* line = image->line_table[y];
            for (py::ssize_t x = 0; x < width; ++x)
                out[y * width + x] = (line[x >> 3] >> (7 - (x & 7))) & 1;
        }
    }
    return result;
}

namespace {

py::array_t<bool> image_to_array(const Image& self) {
    return image_pixels(self.get());
}

py::array_t<std::uint8_t> image_packed(const Image& self) {
    _qk_image* image = self.get();
    py::ssize_t height = image->height, bytes = image->line_bytes;
    // The number of columns is the image's own line_bytes, so each row is copied whole without
    // unpacking. Rows are reached through line_table, with no assumption that they lie next to
    // each other in memory.
    py::array_t<std::uint8_t> result({height, bytes});
    for (py::ssize_t y = 0; y < height; ++y)
        std::memcpy(result.mutable_data(y, 0), image->line_table[y], bytes);
    return result;
}

// Row and column of a pixel index, negative values counted from the end as in numpy.
std::pair<int, int> pixel_index(const Image& self, std::pair<long long, long long> index) {
    // Works on copies, so that the error message can quote the index as the caller wrote it. In an
    // image of 100 rows and 50 columns, (-1, -1) becomes (99, 49), while row -101 becomes -1 and
    // is refused.
    long long row = index.first, column = index.second;
    long long height = self.get()->height, width = self.get()->width;
    if (row < 0) row += height;
    if (column < 0) column += width;
    if (row < 0 || row >= height || column < 0 || column >= width)
        throw py::index_error("pixel (" + std::to_string(index.first) + ", " +
                              std::to_string(index.second) + ") lies outside the image");
    return {static_cast<int>(row), static_cast<int>(column)};
}

std::unique_ptr<Image> image_copy(const Image& self) {
    _qk_image* image = self.get();
    _qk_image* copy = QKImageGenerateEmpty(image->width, image->height, QK_PIXEL_BINARY,
                                           image->x_resolution, image->y_resolution);
    // The Image takes ownership before the pixels are transferred; `copy` remains usable as a
    // plain pointer to the same image.
    auto owned = std::make_unique<Image>(copy);
    // This call ORs its source into the target. The target is new and clear, so the outcome equals
    // the source; the null rectangle means the whole of it.
    QKImageQKImageSet(copy, 0, 0, image, nullptr);
    return owned;
}

std::unique_ptr<Image> image_resize(const Image& self, int width, int height, float threshold,
                                    bool uniform, bool enlarge) {
    // Declared outside the block so that the result outlives the section without the interpreter
    // lock. Ownership then passes to the Image that is returned.
    _qk_image* resized;
    {
        py::gil_scoped_release unlocked;
        resized = QKImageResize(self.get(), coordinate(width, "width"),
                                coordinate(height, "height"), threshold, uniform, enlarge);
    }
    return std::make_unique<Image>(resized);
}

}  // namespace

ImageArgument::ImageArgument(py::handle object, py::handle threshold, const char* threshold_name) {
    // The threshold is decoded before the kind of object is known, so an invalid one is reported
    // even for an Image, which is already binary and makes no use of it.
    const int at = ink_threshold(threshold, threshold_name);
    if (py::isinstance<Image>(object)) {
        // An Image is used in place, without a copy. Nothing is owned in this case, so the Python
        // object must outlive this argument, as it does for the length of a bound call.
        image_ = object.cast<const Image&>().get();
        return;
    }
    const PageInput page = read_page_input(object, "image");
    // Other inputs are converted to a new image that `converted_` owns; `image_` then points into
    // it and is valid only as long as this argument exists.
    converted_ = image_from_input(page, at, page.resolution);
    image_ = converted_->get();
}

py::class_<Image> bind_image(py::module_& module) {
    py::class_<Image> image(module, "Image", R"doc(
A binary page image held by the library: one bit a pixel, True for a set (black)
pixel. Make one from any 2-D array, read it back with numpy.asarray(image).
)doc");
    image
        .def(
            py::init([](py::handle array, py::handle threshold, py::handle resolution) {
                // The threshold is checked before the page is read, so a bad value fails before
                // that work starts.
                const int at = ink_threshold(threshold, "threshold");
                const PageInput page = read_page_input(array, "array");
                // The page's own resolution serves as the fallback, so an explicit `resolution`
                // argument overrides the one found in a PIL image.
                return image_from_input(page, at, resolution_argument(resolution, page.resolution));
            }),
            py::arg("array"), py::arg("threshold") = py::none(), py::arg("resolution") = py::none(),
            R"doc(
Image(array, threshold=None, resolution=None)

A binary image of a page, True for ink, by the page tool's rule:
- a bool array of shape (height, width): True is ink;
- a uint8 array (height, width) is grey, 0 black: values at or below the threshold
  are ink, the threshold being Otsu's for the page (threshold=None) or `threshold`
  (0 to 255), as `qkpage --threshold`;
- a uint8 array (height, width, 3) is colour (red, green, blue), made grey with the
  weights 0.299, 0.587, 0.114 and then binarised as grey; with a fourth channel
  (alpha) the colour is first composed over white;
- a PIL image is read by its mode: "1" with black as ink (numpy.asarray of such an
  image is True for white: pass the image itself), "L" grey, "RGB" colour, 16-bit
  grey by its high byte, modes with transparency (and "P") composed over white, any
  other mode through image.convert("RGB"). Its resolution comes from info["dpi"].
Arrays of other number types raise TypeError: say which you mean with
array.astype(bool) (a mask of ink) or array.astype(numpy.uint8) (grey levels).
Any strides are accepted. `resolution` is (x, y) in dots per inch, kept with the
image (0 when unknown). Raises ValueError for an array that is not a page or a page
wider or taller than 65535 pixels.
)doc")
        .def_static("empty", &empty_image, py::arg("width"), py::arg("height"),
                    py::arg("resolution") = std::make_pair(0, 0),
                    "An image of `width` x `height` clear pixels.")
        .def_static("from_packed", &image_from_packed, py::arg("rows"), py::arg("width"),
                    py::arg("resolution") = std::make_pair(0, 0), R"doc(
An image from rows of packed bits, most significant bit leftmost, 1 set: a 2-D uint8
array of shape (height, at least (width + 7) // 8), as in the pixel data of a raw PBM
file. Bits past `width` are ignored.
)doc")
        .def_property_readonly(
            "width", [](const Image& self) { return self.get()->width; }, "Columns of the image.")
        .def_property_readonly(
            "height", [](const Image& self) { return self.get()->height; }, "Rows of the image.")
        .def_property_readonly(
            "shape",
            [](const Image& self) { return py::make_tuple(self.get()->height, self.get()->width); },
            "(height, width), as the shape of the matching numpy array.")
        .def_property(
            "resolution",
            [](const Image& self) {
                return py::make_tuple(self.get()->x_resolution, self.get()->y_resolution);
            },
            [](Image& self, std::pair<int, int> resolution) {
                // Only the two stored numbers change; the pixels are not resampled.
                QKImageResSet(self.get(), coordinate(resolution.first, "x resolution"),
                              coordinate(resolution.second, "y resolution"));
            },
            "(x, y) resolution in dots per inch; stored only.")
        .def("to_array", &image_to_array,
             "The pixels as a new bool array of shape (height, width).")
        .def(
            "__array__",
            [](const Image& self, py::object dtype, py::object) {
                // image_to_array has already made a new array, so the result never shares memory
                // with the image. A requested dtype is applied to that array afterwards: uint8,
                // for instance, gives 0 and 1.
                py::array pixels = image_to_array(self);
                return dtype.is_none() ? pixels : pixels.attr("astype")(dtype).cast<py::array>();
            },
            py::arg("dtype") = py::none(), py::arg("copy") = py::none(),
            "numpy.asarray(image): the pixels as a new bool array (always a copy).")
        .def("packed", &image_packed, R"doc(
The rows as packed bits: a new uint8 array of shape (height, (width + 7) // 8), most
significant bit leftmost, the bits past the width clear.
)doc")
        .def(
            "__getitem__",
            [](const Image& self, std::pair<long long, long long> index) {
                // Python indexes by row and then column, while the library takes x and then y,
                // hence the swapped order in the next call. pixel_index has resolved negative
                // values and refused anything outside the image.
                auto [row, column] = pixel_index(self, index);
                return QKImagePixelGet(self.get(), column, row) == 1;
            },
            py::arg("index"), "image[row, column]: True when the pixel is set.")
        .def(
            "__setitem__",
            [](Image& self, std::pair<long long, long long> index, bool value) {
                // The same swap of row and column as in __getitem__. An index outside the image
                // raises here instead of being dropped, unlike the drawing methods.
                auto [row, column] = pixel_index(self, index);
                QKImagePixelSet(self.get(), column, row, value ? 1 : 0);
            },
            py::arg("index"), py::arg("value"),
            "image[row, column] = value: sets or clears a pixel.")
        .def("copy", &image_copy, "A new image with the same pixels and resolution.")
        .def("resize", &image_resize, py::arg("width"), py::arg("height"),
             py::arg("threshold") = 0.0f, py::arg("uniform") = false, py::arg("enlarge") = true,
             R"doc(
A new image of exactly width x height by area sampling: a result pixel is set when
more than `threshold` (0 to 1) of its cell is set. `uniform` uses one factor for both
directions (the smaller); `enlarge=False` never scales up. Content smaller than the
result is centred.
)doc")
        .def(
            "paste",
            [](Image& self, const Image& source, int x, int y, py::object rect) {
                // Lives until the library call returns, because its address is passed on. With
                // rect=None it is not used and a null pointer stands for the whole source.
                _qk_rect area{};
                if (!rect.is_none()) area = rect_argument(rect, "rect");
                QKImageQKImageSet(self.get(), x, y, source.get(), rect.is_none() ? nullptr : &area);
            },
            py::arg("source"), py::arg("x") = 0, py::arg("y") = 0, py::arg("rect") = py::none(),
            R"doc(
ORs the rectangle `rect` (left, top, right, bottom; the whole source when None) of
`source` into this image with its top-left pixel at column x, row y. Parts falling
outside either image are dropped; no pixel is cleared.
)doc")
        .def(
            "fill_rect",
            [](Image& self, py::handle rect, bool value) {
                QKImageRectSet(self.get(), rect_argument(rect, "rect"), value ? 1 : 0);
            },
            py::arg("rect"), py::arg("value") = true,
            "Sets (or with value=False clears) the pixels of rect (left, top, right, bottom).")
        .def(
            "draw_frame",
            [](Image& self, py::handle rect, bool value) {
                _qk_rect area = rect_argument(rect, "rect");
                // An empty or inverted rectangle has no outline. It has to be caught before the
                // subtraction below, which would put the last column of a rectangle with left =
                // right = 5 at 4, to the left of its first.
                if (area.right <= area.left || area.bottom <= area.top) return;
                // Converts the exclusive right and bottom to the last column and row, which this
                // library call expects: (2, 3, 10, 8) is drawn from (2, 3) to (9, 7).
                QKImageRectBoundSet(self.get(), area.left, area.top, area.right - 1,
                                    area.bottom - 1, value ? 1 : 0);
            },
            py::arg("rect"), py::arg("value") = true, R"doc(
Draws the outline of rect (left, top, right, bottom; right and bottom exclusive): its
first and last rows and columns. A side that does not fit in the image is not drawn.
)doc")
        .def(
            "draw_line",
            [](Image& self, int x0, int y0, int x1, int y1, bool value) {
                // One coordinate pair must agree. Equal x values select a vertical line and equal
                // y values a horizontal one; the end stays exclusive and is passed on unchanged,
                // unlike in draw_frame.
                if (x0 != x1 && y0 != y1)
                    throw py::value_error("only horizontal and vertical lines can be drawn");
                QKImageLineSet(self.get(), x0, y0, x1, y1, value ? 1 : 0);
            },
            py::arg("x0"), py::arg("y0"), py::arg("x1"), py::arg("y1"), py::arg("value") = true,
            R"doc(
Draws the horizontal line of row y0 from column x0 to x1 - 1 (y1 == y0), or the
vertical line of column x0 from row y0 to y1 - 1 (x1 == x0). A line that does not fit
in the image is not drawn.
)doc")
        .def("__repr__", [](const Image& self) {
            return "<qktoolbox.Image " + std::to_string(self.get()->width) + " x " +
                   std::to_string(self.get()->height) + ">";
        });
    return image;
}

}  // namespace qkpy
