// Pages from Python objects, and library images and decoded pages from those.

#include "ink.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "binarise.h"
#include "pack.h"

namespace qkpy {
namespace {

// Resolutions above this do not fit the library image's 16-bit fields.
constexpr int kMaxResolution = 65535;

// The sides are tested as py::ssize_t, before from_array narrows them to int, and empty_page
// relies on the limit when it casts them to unsigned short. Only the upper limit is tested: a side
// of 0 passes.
void check_page_size(py::ssize_t width, py::ssize_t height) {
    if (width > qkpage::kMaxSide || height > qkpage::kMaxSide)
        throw py::value_error("a page of " + std::to_string(width) + " x " +
                              std::to_string(height) +
                              " pixels is too large: width and height are at most 65535");
}

// Anything with a PIL image's mode, size and conversions is taken for one: the module
// reads it without importing PIL.
bool is_pil_image(py::handle object) {
    return !py::isinstance<py::array>(object) && py::hasattr(object, "mode") &&
           py::hasattr(object, "size") && py::hasattr(object, "tobytes") &&
           py::hasattr(object, "convert");
}

py::array as_array(py::handle object) {
    return py::module_::import("numpy").attr("asarray")(object);
}

py::array contiguous(py::handle object) {
    return py::module_::import("numpy").attr("ascontiguousarray")(object);
}

// Red, green and blue of pixels with transparency composed over white, as the readers
// do for PNG and TIFF files with an alpha channel.
py::array over_white(py::array rgba) {
    rgba = contiguous(rgba);
    const py::ssize_t height = rgba.shape(0), width = rgba.shape(1);
    py::array_t<std::uint8_t> rgb({height, width, py::ssize_t{3}});
    const std::uint8_t* in = static_cast<const std::uint8_t*>(rgba.data());
    std::uint8_t* out = rgb.mutable_data();
    // The raw pointers are taken first, as nothing in the loop may touch a Python object. The lock
    // comes back only after the return value is built, so the move below matters: it hands the
    // reference over without changing its count.
    py::gil_scoped_release unlocked;
    for (py::ssize_t i = 0; i < width * height; ++i, in += 4, out += 3) {
        // Alpha 0 gives white and 255 the pixel's own value; the 127 rounds the division to the
        // nearest. A value of 100 at alpha 51 gives (5100 + 52020 + 127) / 255 = 224.
        const int alpha = in[3];
        for (int c = 0; c < 3; ++c)
            out[c] = static_cast<std::uint8_t>((in[c] * alpha + 255 * (255 - alpha) + 127) / 255);
    }
    return std::move(rgb);
}

// Checks type, shape and size before it describes the memory in a PageInput. Grey and bool arrays
// are not copied, so a contiguous 100 x 200 uint8 array flipped with [::-1] arrives with base at
// its last row and a row_stride of -200.
PageInput from_array(py::array array, const char* what) {
    py::dtype dtype = array.dtype();
    const bool bytes = dtype.kind() == 'u' && dtype.itemsize() == 1;
    if (dtype.kind() != 'b' && !bytes)
        throw py::type_error(std::string(what) + ": an image array holds bool (True = ink) or " +
                             "uint8 (grey, 0 = black; or colour), not " +
                             std::string(py::str(dtype)) +
                             ": use array.astype(bool) for a mask of ink or " +
                             "array.astype(numpy.uint8) for grey levels");
    // A last axis of 1 passes here but is read as grey below, which needs only the strides of the
    // first two axes.
    const bool colour = bytes && array.ndim() == 3 &&
                        (array.shape(2) == 3 || array.shape(2) == 4 || array.shape(2) == 1);
    if (array.ndim() != 2 && !colour)
        throw py::value_error(std::string(what) +
                              ": an image must be a 2-D array (rows, columns), or a 3-D uint8 "
                              "array of 3 or 4 colour channels, got a " +
                              std::to_string(array.ndim()) + "-D array of shape " +
                              std::string(py::str(py::tuple(array.attr("shape")))));
    check_page_size(array.shape(1), array.shape(0));
    PageInput page;
    // Order matters: over_white turns four channels into three, so its result then takes the
    // three-channel branch. Colour rows are made contiguous because raster_from_input copies each
    // with a single memcpy.
    if (colour && array.shape(2) == 4) array = over_white(array);
    if (colour && array.shape(2) == 3) {
        array = contiguous(array);
        page.kind = PageInput::Kind::kColour;
    } else {
        page.kind = bytes ? PageInput::Kind::kGrey : PageInput::Kind::kNonZero;
    }
    page.height = static_cast<int>(array.shape(0));
    page.width = static_cast<int>(array.shape(1));
    page.base = static_cast<const std::uint8_t*>(array.data());
    page.row_stride = array.strides(0);
    page.column_stride = array.strides(1);
    // base points into this array, which may be a temporary made above, so the page must hold a
    // reference to it.
    page.owner = array;
    return page;
}

std::pair<int, int> pil_resolution(py::handle image) {
    py::object info = py::getattr(image, "info", py::none());
    if (!py::isinstance<py::dict>(info) || !info.contains("dpi")) return {0, 0};
    // Written as !(number > 0) so that NaN gives 0 along with zero and negatives. The minimum is
    // taken before rounding to stay in range: 299.9994 gives 300, 0.4 gives 0 and infinity gives
    // 65535.
    const auto dots = [](py::handle value) {
        const double number = value.cast<double>();
        if (!(number > 0)) return 0;
        return static_cast<int>(std::lround(std::min<double>(number, kMaxResolution)));
    };
    try {
        py::sequence dpi = info["dpi"];
        return {dots(dpi[0]), dots(dpi[1])};
    } catch (const py::error_already_set&) {
        return {0, 0};  // a resolution PIL could not make sense of
    } catch (const py::cast_error&) {
        return {0, 0};
    }
}

PageInput from_pil(py::handle image, const char* what) {
    const std::string mode = py::str(image.attr("mode"));
    PageInput page;
    if (mode == "1") {
        // Packed by PIL with black as 1: the page's bitmap, without a byte a pixel.
        py::bytes rows = image.attr("tobytes")("raw", "1;I");
        py::sequence size = image.attr("size");
        page.kind = PageInput::Kind::kPacked;
        page.width = size[0].cast<int>();
        page.height = size[1].cast<int>();
        check_page_size(page.width, page.height);
        // Points into the bytes object itself, so `owner` must keep `rows` alive. Each row fills
        // whole bytes: 10 pixels take (10 + 7) / 8 = 2.
        page.base = reinterpret_cast<const std::uint8_t*>(PyBytes_AsString(rows.ptr()));
        page.row_stride = (page.width + 7) / 8;
        page.owner = rows;
    } else if (mode == "L" || mode == "RGB") {
        page = from_array(as_array(image), what);
    } else if (mode.rfind("I;16", 0) == 0) {
        // 16-bit grey keeps its high byte, as the PNG reader does.
        py::object wide = as_array(image);
        // The shift works on values, whatever their byte order: 40000 becomes 156. The result is
        // then narrowed to uint8, as from_array refuses wider numbers.
        page = from_array(wide.attr("__rshift__")(8).attr("astype")("uint8"), what);
    } else if (mode == "P" || mode.find('A') != std::string::npos ||
               mode.find('a') != std::string::npos) {
        // A palette can carry transparency too, so mode P goes through RGBA and from_array lays it
        // over white.
        page = from_array(as_array(image.attr("convert")("RGBA")), what);
    } else {
        page = from_array(as_array(image.attr("convert")("RGB")), what);
    }
    // Set last because the branches through from_array replace the whole page, whose resolution is
    // then 0, 0.
    page.resolution = pil_resolution(image);
    return page;
}

// The rows of a page one byte a pixel, contiguous: as they are, or gathered into
// `scratch` when the array steps over more than a byte a pixel.
const std::uint8_t* row_bytes(const PageInput& page, int y, std::vector<std::uint8_t>& scratch) {
    // A negative row_stride steps backwards from base. The pointer returned may lie in `scratch`,
    // so it holds only until the next call with the same buffer.
    const std::uint8_t* row = page.base + static_cast<py::ssize_t>(y) * page.row_stride;
    if (page.column_stride == 1) return row;
    // A contiguous 100 x 200 array, transposed, has a column_stride of 200, so pixel 3 of a row is
    // read at byte 600. The buffer keeps its size from row to row.
    scratch.resize(page.width);
    for (int x = 0; x < page.width; ++x)
        scratch[x] = row[static_cast<py::ssize_t>(x) * page.column_stride];
    return scratch.data();
}

int otsu_threshold(const PageInput& page) {
    Histograms histograms{};
    std::vector<std::uint8_t> scratch;
    for (int y = 0; y < page.height; ++y)
        AddToHistograms(row_bytes(page, y, scratch), page.width, histograms);
    // The counts are spread over the tables of `histograms`, so they are added up by grey value
    // before the threshold is taken.
    std::array<std::uint64_t, 256> histogram{};
    for (const auto& table : histograms)
        for (int value = 0; value < 256; ++value)
            histogram[value] += table[value];
    return qkpage::OtsuThreshold(histogram);
}

// Copies packed rows of `stride` bytes into `lines`, clearing the bits past the width.
template <typename Line>
void copy_packed(const std::uint8_t* rows, std::size_t stride, int width, int height, Line line) {
    const std::size_t bytes = (static_cast<std::size_t>(width) + 7) / 8;
    // Keeps the leading width % 8 bits of the last byte: a width of 10 gives a shift of 6 and the
    // mask 0xC0. The outer % 8 makes a multiple of 8 shift by 0, which keeps the byte whole.
    const auto last_mask = static_cast<std::uint8_t>(0xFF << ((8 - width % 8) % 8));
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = line(y);
        std::memcpy(out, rows + y * stride, bytes);
        if (bytes) out[bytes - 1] &= last_mask;
    }
}

// The casts keep the low 16 bits, so a width of 65536 would turn into 0: sides must be within
// range on entry. Resolutions are clamped instead, -1 to 0 and 70000 to 65535.
std::unique_ptr<Image> empty_page(int width, int height, std::pair<int, int> resolution) {
    _qk_image* image = QKImageGenerateEmpty(
        static_cast<unsigned short>(width), static_cast<unsigned short>(height), QK_PIXEL_BINARY,
        static_cast<unsigned short>(std::clamp(resolution.first, 0, kMaxResolution)),
        static_cast<unsigned short>(std::clamp(resolution.second, 0, kMaxResolution)));
    return std::make_unique<Image>(image);
}

}  // namespace

int ink_threshold(py::handle value, const char* what) {
    if (value.is_none()) return -1;
    return static_cast<int>(int_argument(value, what, 0, 255));
}

PageInput read_page_input(py::handle object, const char* what) {
    // PIL images come first because numpy would take them too, and a mode "1" image read that way
    // is True for white, the opposite of the ink rule for bool arrays.
    if (is_pil_image(object)) return from_pil(object, what);
    if (py::isinstance<py::str>(object) || py::isinstance<py::bytes>(object) ||
        py::hasattr(object, "__fspath__"))
        throw py::type_error(std::string(what) +
                             " must be a qktoolbox.Image, a PIL image or an array, not " +
                             type_name(object) + ": read_pages() and analyze_file() read files");
    // ensure gives a null array instead of raising when numpy refuses the object. Many other
    // objects are wrapped by numpy as an array of kind 'O', so that kind is reported as a wrong
    // type too.
    py::array array = py::array::ensure(object);
    if (!array || array.dtype().kind() == 'O')
        throw py::type_error(std::string(what) +
                             " must be a qktoolbox.Image, a PIL image or a 2-D array, not " +
                             type_name(object));
    return from_array(array, what);
}

// The resolution recorded is the argument, not page.resolution, so a caller who wants the page's
// own must pass it. Colour is binarised in a Raster first; the other kinds are packed straight
// into the image's rows.
std::unique_ptr<Image> image_from_input(const PageInput& page, int threshold,
                                        std::pair<int, int> resolution) {
    std::unique_ptr<Image> result = empty_page(page.width, page.height, resolution);
    unsigned char** lines = result->get()->line_table;
    const auto line = [lines](int y) { return lines[y]; };
    if (page.kind == PageInput::Kind::kColour) {
        // raster_from_input releases the interpreter lock itself and so needs it held; here the
        // lock is released only once that call has returned.
        qkpage::Raster raster = raster_from_input(page);
        py::gil_scoped_release unlocked;
        qkpage::Binarise(raster, threshold);
        copy_packed(raster.pixels.data(), raster.stride, page.width, page.height, line);
        return result;
    }
    py::gil_scoped_release unlocked;
    std::vector<std::uint8_t> scratch;
    switch (page.kind) {
        case PageInput::Kind::kPacked:
            copy_packed(page.base, page.row_stride, page.width, page.height, line);
            break;
        case PageInput::Kind::kNonZero:
            for (int y = 0; y < page.height; ++y)
                PackNonZero(row_bytes(page, y, scratch), page.width, lines[y]);
            break;
        case PageInput::Kind::kGrey: {
            // The level itself counts as ink: at 128, grey 128 is set and 129 clear. The cast to a
            // byte needs a threshold of at most 255, which ink_threshold ensures.
            const int at = threshold >= 0 ? threshold : otsu_threshold(page);
            for (int y = 0; y < page.height; ++y)
                PackAtOrBelow(row_bytes(page, y, scratch), page.width,
                              static_cast<std::uint8_t>(at), lines[y]);
            break;
        }
        case PageInput::Kind::kColour:
            break;
    }
    return result;
}

qkpage::Raster raster_from_input(const PageInput& page) {
    qkpage::Raster raster;
    raster.width = page.width;
    raster.height = page.height;
    raster.x_resolution = page.resolution.first;
    raster.y_resolution = page.resolution.second;
    raster.format = "memory";
    raster.compression = "none";
    const bool bitmap =
        page.kind == PageInput::Kind::kNonZero || page.kind == PageInput::Kind::kPacked;
    raster.kind = bitmap                                ? qkpage::PixelKind::kBitmap
                  : page.kind == PageInput::Kind::kGrey ? qkpage::PixelKind::kGrey
                                                        : qkpage::PixelKind::kColour;
    raster.bits_per_sample = bitmap ? 1 : 8;
    raster.samples_per_pixel = page.kind == PageInput::Kind::kColour ? 3 : 1;
    // In std::size_t because the sizes can exceed an int: 65535 x 65535 colour pixels take
    // 12884508675 bytes. A width of 10 gives a stride of 2 for a bitmap, 10 for grey and 30 for
    // colour.
    const std::size_t width = static_cast<std::size_t>(page.width);
    raster.stride = bitmap ? (width + 7) / 8 : width * raster.samples_per_pixel;
    raster.pixels.assign(raster.stride * page.height, 0);
    std::uint8_t* pixels = raster.pixels.data();
    const std::size_t stride = raster.stride;
    py::gil_scoped_release unlocked;
    std::vector<std::uint8_t> scratch;
    for (int y = 0; y < page.height; ++y) {
        std::uint8_t* out = pixels + y * stride;
        switch (page.kind) {
            case PageInput::Kind::kNonZero:
                PackNonZero(row_bytes(page, y, scratch), width, out);
                break;
            case PageInput::Kind::kPacked:
                // Copied as a page of one row, since source and raster each have their own stride;
                // the lambda ignores its row number because `out` has already moved.
                copy_packed(page.base + y * page.row_stride, stride, page.width, 1,
                            [out](int) { return out; });
                break;
            case PageInput::Kind::kGrey:
                std::memcpy(out, row_bytes(page, y, scratch), width);
                break;
            case PageInput::Kind::kColour:
                std::memcpy(out, page.base + y * page.row_stride, stride);
                break;
        }
    }
    return raster;
}

std::unique_ptr<Image> image_from_bitmap(const qkpage::Raster& bitmap) {
    std::unique_ptr<Image> result =
        empty_page(bitmap.width, bitmap.height, {bitmap.x_resolution, bitmap.y_resolution});
    unsigned char** lines = result->get()->line_table;
    copy_packed(bitmap.pixels.data(), bitmap.stride, bitmap.width, bitmap.height,
                [lines](int y) { return lines[y]; });
    return result;
}

// Rows are reached one by one through line_table, so nothing is assumed about where they lie
// relative to each other. Bits past the width are cleared on the way, whatever the image holds
// there.
qkpage::Raster raster_from_image(const _qk_image* image) {
    qkpage::Raster raster;
    raster.kind = qkpage::PixelKind::kBitmap;
    raster.width = image->width;
    raster.height = image->height;
    raster.stride = (static_cast<std::size_t>(image->width) + 7) / 8;
    raster.pixels.assign(raster.stride * image->height, 0);
    raster.x_resolution = image->x_resolution;
    raster.y_resolution = image->y_resolution;
    raster.format = "memory";
    raster.compression = "none";
    raster.bits_per_sample = 1;
    raster.samples_per_pixel = 1;
    std::uint8_t* pixels = raster.pixels.data();
    const std::size_t stride = raster.stride;
    for (int y = 0; y < image->height; ++y)
        copy_packed(image->line_table[y], stride, image->width, 1,
                    [pixels, stride, y](int) { return pixels + y * stride; });
    return raster;
}

}  // namespace qkpy
