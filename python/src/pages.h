#ifndef QK_PYTHON_PAGES_H
#define QK_PYTHON_PAGES_H

// Page files and the page analysis: the page tool's readers, analysis and JSON, bound.

#include <string>

#include "common.h"
#include "process.h"

namespace qkpy {

// The tool's options of a file's analysis from keyword arguments of `function`
// (threshold, components, timings, overlay, overlay_scale, direction, max_megapixels); TypeError
// or ValueError naming a bad one. With `overlays` (a batch's), the picture option is
// `overlays`, a truth stored there, instead of an `overlay` path.
qkpage::FileOptions file_options(const py::kwargs& options, const char* function,
                                 bool* overlays = nullptr);

// A string from the tool's code (a path or an error line) as Python shows paths: bytes
// that are not UTF-8 kept as surrogates, as os.fsdecode does.
py::str fs_string(const std::string& text);

// A path argument as the bytes the tool would get on its command line; TypeError naming
// `what` for anything that is not a path.
std::string path_argument(py::handle path, const char* what);

// Raises the OSError of the file (FileNotFoundError, IsADirectoryError,
// PermissionError, ...) when it cannot be opened for reading as a file.
void check_readable(const std::string& path, py::handle shown);

void bind_pages(py::module_& module);
void bind_batch(py::module_& module);

}  // namespace qkpy

#endif
