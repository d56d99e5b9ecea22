// read_pages, analyze_page and analyze_file: the page tool's own readers and analysis.

#include "pages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>
#include <vector>

#include "binarise.h"
#include "ink.h"
#include "json.h"
#include "overlay.h"
#include "read_image.h"

namespace qkpy {
namespace {

// What a page given as bytes is called in messages.
constexpr const char* kBytesName = "<bytes>";

// The error number comes in as an argument because calls made since the failure may have changed
// errno. It is put back here since PyErr_SetFromErrnoWithFilenameObject reads errno to choose the
// OSError subclass, so ENOENT becomes FileNotFoundError. `shown` is the caller's own path object
// and becomes the exception's filename.
[[noreturn]] void raise_os_error(int error, py::handle shown) {
    errno = error;
    PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, shown.ptr());
    throw py::error_already_set();
}

// Reads the whole file, raising its OSError when it cannot be read.
std::vector<std::uint8_t> read_file(const std::string& path, py::handle shown) {
    check_readable(path, shown);
    std::vector<std::uint8_t> data;
    // A failure is only noted while the interpreter lock is released; the Python exception must
    // wait until the lock is held again.
    int failure = 0;
    {
        py::gil_scoped_release unlocked;
        const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (file < 0) {
            failure = errno;
        } else {
            std::uint8_t block[1 << 16];
            ssize_t got = 0;
            // A short read is no error: each pass appends the `got` bytes it received, 0 ends the
            // loop at the end of the file and -1 ends it on a failure.
            while ((got = ::read(file, block, sizeof block)) > 0)
                data.insert(data.end(), block, block + got);
            // Saved before the close, which may set errno itself.
            if (got < 0) failure = errno;
            ::close(file);
        }
    }
    if (failure) raise_os_error(failure, shown);
    return data;
}

// The contents of a bytes-like object, held while they are read.
struct Bytes {
    Py_buffer view{};
    // Tells the destructor whether there is a view to release; it stays false when take() was not
    // called or threw.
    bool held = false;
    // Call this at most once for each object, with the interpreter lock held. PyBUF_SIMPLE asks
    // for one contiguous run of bytes; an object that cannot give it leaves a Python error set,
    // which error_already_set carries on.
    void take(py::handle object) {
        if (PyObject_GetBuffer(object.ptr(), &view, PyBUF_SIMPLE) != 0)
            throw py::error_already_set();
        held = true;
    }
    // Needs the interpreter lock, so a Bytes must be declared outside any block that releases it,
    // as read_pages does.
    ~Bytes() {
        if (held) PyBuffer_Release(&view);
    }
};

// Raises `type` with a message of the tool's code, whose paths need not be UTF-8.
[[noreturn]] void raise(PyObject* type, const std::string& message) {
    // PyErr_SetObject takes its own reference, so the temporary string may go at the end of the
    // statement.
    PyErr_SetObject(type, fs_string(message).ptr());
    throw py::error_already_set();
}

// The file name in messages, as Python shows paths.
std::string shown_name(py::handle path) {
    // The result is raw file system bytes, which raise() decodes again through fs_string, so a
    // name that is not UTF-8 survives the round trip.
    return py::module_::import("os").attr("fsencode")(path).cast<std::string>();
}

// Both kinds of source end as `data` and `size`, which one decoding call reads. It is all or
// nothing: one damaged page raises ValueError and the pages already decoded are dropped, whereas
// analyze_file can return a document with damaged entries.
py::list read_pages(py::handle source, py::handle threshold) {
    const int at = ink_threshold(threshold, "threshold");
    // `data` will point into this vector or into `contents`, so both live at function level and
    // outlast the decoding.
    std::vector<std::uint8_t> file;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::string name = kBytesName;
    Bytes contents;
    // The buffer test comes first, so a bytes object is taken as the contents of a file and not as
    // a path. A str has no buffer and goes to the other branch.
    if (PyObject_CheckBuffer(source.ptr())) {
        contents.take(source);
        data = static_cast<const std::uint8_t*>(contents.view.buf);
        size = static_cast<std::size_t>(contents.view.len);
    } else {
        if (!py::isinstance<py::str>(source) && !py::hasattr(source, "__fspath__"))
            throw py::type_error(
                "path_or_bytes must be a path (str or os.PathLike) or the file's contents "
                "(bytes-like), not " +
                type_name(source));
        const std::string path = path_argument(source, "path_or_bytes");
        file = read_file(path, source);
        data = file.data();
        size = file.size();
        name = shown_name(source);
    }
    // Pages stay plain C++ objects while the lock is released; they become Python objects only at
    // the end.
    std::vector<std::unique_ptr<Image>> images;
    std::string error, page_error;
    int damaged = 0;  // the first damaged page, from 1
    int count = 0;
    bool read = false;
    {
        // From here to the end of the block no Python object may be touched, by the two callbacks
        // either.
        py::gil_scoped_release unlocked;
        read = qkpage::DecodePages(
            data, size, qkpage::DecodeLimits(),
            [&](qkpage::Raster&& page, int) {
                // Counts good and damaged pages alike, since the number is used below to find the
                // page at which decoding stopped.
                ++count;
                qkpage::Binarise(page, at);
                images.push_back(image_from_bitmap(page));
                return true;
            },
            &error,
            [&](int index, const std::string& why) {
                ++count;
                if (!damaged) {
                    // Only the first damaged page is kept, with its own message. The index starts
                    // at 0, so index 1 is reported as page 2.
                    damaged = index + 1;
                    page_error = why;
                }
            });
    }
    if (damaged) {
        error = page_error;
    } else if (!read && count > 0) {
        // With two pages seen before the decoder gave up, the message names page 3.
        damaged = count + 1;  // decoding stopped there: the rest of the file is lost
    }
    if (!read || damaged) {
        // The decoder reports lack of memory as text; bad_alloc reaches Python as MemoryError.
        if (error == "out of memory") throw std::bad_alloc();
        // Worded as the tool words it: a page's number only in a file of several.
        const bool several = std::max(count, damaged) > 1;
        // With count 3 and damaged 2 the message reads "name: page 2: why"; with both at 1 it is
        // "name: why". When nothing was decoded, damaged is 0 and no page is named either.
        raise(PyExc_ValueError,
              name + ": " +
                  (damaged && several ? "page " + std::to_string(damaged) + ": " : std::string()) +
                  error);
    }
    // The lock is held again here, as creating Python objects requires. Each cast hands ownership
    // of its image to Python.
    py::list pages;
    for (std::unique_ptr<Image>& image : images)
        pages.append(py::cast(std::move(image)));
    return pages;
}

// Runs in three stages: options and image are read with the lock held, analysis and picture are
// done without it, and errors and the result are turned into Python objects with it held again.
py::object analyze_page(py::handle image, const py::kwargs& options) {
    const qkpage::FileOptions chosen = file_options(options, "analyze_page");
    qkpage::Raster raster = py::isinstance<Image>(image)
                                ? raster_from_image(image.cast<const Image&>().get())
                                : raster_from_input(read_page_input(image, "image"));
    qkpage::PageReport report;
    std::string error;
    // `pictured` starts true so that a call without an overlay, or one whose analysis failed, does
    // not look like a failed picture.
    bool analysed = false, pictured = true;
    {
        py::gil_scoped_release unlocked;
        analysed = qkpage::AnalyseDocument(raster, chosen.page, report, &error);
        if (analysed && !chosen.overlay.empty())
            pictured = qkpage::WriteOverlay(chosen.overlay, raster, report.analysis,
                                            chosen.overlay_scale, &error);
    }
    // This test must come before the one of `pictured`, which says nothing about a failed
    // analysis. The text in `error` is used only for the picture.
    if (!analysed) throw std::bad_alloc();
    if (!pictured) raise(PyExc_OSError, error);
    return json_to_python(qkpage::PageJson(report, chosen.report));
}

py::object analyze_file(py::handle path, const py::kwargs& options) {
    const qkpage::FileOptions chosen = file_options(options, "analyze_file");
    const std::string name = path_argument(path, "path");
    // ProcessFile reports its errors as text, so the exact OSError subclass has to be found
    // beforehand.
    check_readable(name, path);
    qkpage::FileResult result;
    {
        py::gil_scoped_release unlocked;
        result = qkpage::ProcessFile(name, name, chosen);
    }
    // A null document means there is nothing to return, so the whole call fails with the single
    // error text.
    if (result.json.is_null()) {
        if (result.error == "out of memory") throw std::bad_alloc();
        raise(PyExc_ValueError, shown_name(path) + ": " + result.error);
    }
    // Damaged pages among good ones are entries of the document, as the tool writes it;
    // what else went wrong is a picture that could not be written.
    for (const std::string& error : result.errors)
        if (error.rfind("page ", 0) != 0) raise(PyExc_OSError, error);
    // Reached when `errors` is empty or each entry starts with "page ", so a file with a damaged
    // second page still returns its document.
    return json_to_python(result.json);
}

}  // namespace

// The decoder returns a new reference, which reinterpret_steal takes over without adding another.
// The interpreter lock must be held.
py::str fs_string(const std::string& text) {
    PyObject* decoded = PyUnicode_DecodeFSDefaultAndSize(text.data(), text.size());
    if (!decoded) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(decoded);
}

std::string path_argument(py::handle path, const char* what) {
    py::object os = py::module_::import("os");
    // Tested here, before fsencode, so that the TypeError names the argument at fault.
    if (!py::isinstance<py::str>(path) && !py::isinstance<py::bytes>(path) &&
        !py::hasattr(path, "__fspath__"))
        throw py::type_error(std::string(what) +
                             " must be a path (str, bytes or os.PathLike), not " + type_name(path));
    return os.attr("fsencode")(path).cast<std::string>();
}

// The result holds only for this moment; the file may change before it is opened, so read_file
// still handles failures of its own open and read.
void check_readable(const std::string& path, py::handle shown) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) raise_os_error(errno, shown);
    // A readable directory would pass the access test below, so it is refused by its type.
    if (S_ISDIR(status.st_mode)) raise_os_error(EISDIR, shown);
    if (::access(path.c_str(), R_OK) != 0) raise_os_error(errno, shown);
}

namespace {

// The largest max_megapixels: every page of 65535 x 65535 pixels, as the tool's.
constexpr long long kMostMegapixels = 4295;
// The product needs 64 bits: 4295 million exceeds the largest 32-bit value, 4294967295. A page of
// 65535 x 65535 has 4294836225 pixels, which 4294 million would not cover.
constexpr std::uint64_t kMegapixel = 1000000;

// How lines read, by the names of the tool's --direction.
qkpage::Direction direction_argument(py::handle value) {
    // The type is tested first because py::str converts other objects too: None would become the
    // text "None" and be reported as a bad value instead of a bad type.
    if (!py::isinstance<py::str>(value))
        throw py::type_error("direction must be 'auto', 'ltr' or 'rtl', not " +
                             std::string(py::str(py::type::of(value).attr("__name__"))));
    const std::string name = py::str(value);
    if (name == "auto") return qkpage::Direction::kAuto;
    if (name == "ltr") return qkpage::Direction::kLeftToRight;
    if (name == "rtl") return qkpage::Direction::kRightToLeft;
    throw py::value_error("direction must be 'auto', 'ltr' or 'rtl', not '" + name + "'");
}

}  // namespace

// The `overlays` pointer is also the switch between the two sets of options: null accepts
// `overlay` only, non-null accepts `overlays` only. Options not given keep the defaults of
// FileOptions.
qkpage::FileOptions file_options(const py::kwargs& options, const char* function, bool* overlays) {
    qkpage::FileOptions chosen;
    const std::string picture = overlays ? "overlays" : "overlay";
    for (const auto& [key_object, value] : options) {
        const std::string key = py::str(key_object);
        if (key == "threshold") {
            chosen.page.threshold = ink_threshold(value, "threshold");
        } else if (key == "components") {
            chosen.report.component_boxes = bool_argument(value, "components");
        } else if (key == "timings") {
            chosen.report.timings = bool_argument(value, "timings");
        } else if (key == "overlay" && !overlays) {
            // None is stored as an empty path, which analyze_page takes as no picture wanted.
            chosen.overlay = value.is_none() ? "" : path_argument(value, "overlay");
        } else if (key == "overlays" && overlays) {
            *overlays = bool_argument(value, "overlays");
        } else if (key == "overlay_scale") {
            chosen.overlay_scale = static_cast<int>(int_argument(value, "overlay_scale", 1, 16));
        } else if (key == "direction") {
            chosen.page.direction = direction_argument(value);
        } else if (key == "max_megapixels") {
            // None keeps the default limit; 50 sets it to 50000000 pixels.
            if (!value.is_none())
                chosen.limits.max_pixels =
                    int_argument(value, "max_megapixels", 1, kMostMegapixels) * kMegapixel;
        } else {
            // The picture option of the other mode lands here too, so `overlays` given to
            // analyze_page is refused and the message lists `overlay`.
            throw py::type_error(std::string(function) + "() got an unexpected keyword argument '" +
                                 key + "' (its options: threshold, components, timings, " +
                                 picture + ", overlay_scale, direction, max_megapixels)");
        }
    }
    return chosen;
}

void bind_pages(py::module_& module) {
    module.def("read_pages", &read_pages, py::arg("path_or_bytes"),
               py::arg("threshold") = py::none(),
               R"doc(
read_pages(path_or_bytes, threshold=None) -> list of Image

The pages of a page file, one Image each with the resolution the file gives (0 when
it gives none), read by the page tool's own readers: PBM, PGM and PPM (plain and raw,
several images in one file), PNG, JPEG, and TIFF (every page; CCITT G3 and G4,
LZW, deflate, PackBits, JPEG...). `path_or_bytes` is a path (str, bytes or os.PathLike)
or the file's contents as a bytes-like object (bytes, bytearray, memoryview). Grey
and colour pages are binarised as the tool does: values at or below Otsu's threshold
of the page (threshold=None) or `threshold` (0 to 255) are ink.

A missing or unreadable file raises FileNotFoundError (IsADirectoryError,
PermissionError, ...); a file that is no page or is damaged raises ValueError naming
the file and what is wrong, as the tool says it. The interpreter lock is released
while the file is decoded.
)doc");
    // The options arrive as keyword arguments that pybind11 does not check; file_options checks
    // names and values. A new option therefore has to be added there, in its error message and in
    // these texts.
    module.def("analyze_page", &analyze_page, py::arg("image"), R"doc(
analyze_page(image, *, threshold=None, components=False, timings=False,
             overlay=None, overlay_scale=1, direction="auto") -> dict

The page tool's analysis of one page, as the page object of its JSON (see
tools/qkpage/SCHEMA.md): page, source, components, stroke_width, rule_lines, holes,
lines, row_peaks, and timings_ms with timings=True. It runs the tool's own analysis.

`image` is a qktoolbox.Image, a bool array (True = ink), a grey or colour uint8
array or a PIL image, read as Image() reads it; grey and colour pages are binarised
by the tool's code, so `source` gives the method and threshold. A page from memory
has `source.format` "memory" and `source.compression` "none".

Options are the tool's: threshold (None for Otsu's, or 0 to 255: grey values at or
below it are ink), components (add components.boxes), timings (add timings_ms),
overlay (write the tool's PNG picture of what was found to this path),
overlay_scale (1 to 16: the picture that many times smaller) and direction ("auto",
"ltr" or "rtl": how the characters of a line read, as the tool's --direction). The
interpreter lock is released while the page is analysed.
)doc");
    module.def("analyze_file", &analyze_file, py::arg("path"), R"doc(
analyze_file(path, *, threshold=None, components=False, timings=False,
             overlay=None, overlay_scale=1, direction="auto", max_megapixels=None) -> dict

The page tool's document of a page file: equal to json.loads of the output of
`qkpage --json - PATH` with the same options (those of analyze_page, and
max_megapixels: refuse pages of more than that many million pixels), `pages` for a
file of several pages. `file` is the path as given. Missing or unreadable files raise
FileNotFoundError (or another OSError); a file that is no page or is damaged raises
ValueError naming the file and what is wrong. The interpreter lock is released while
the file is read and analysed.
)doc");
}

}  // namespace qkpy
