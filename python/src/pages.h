#ifndef QK_PYTHON_PAGES_H
#define QK_PYTHON_PAGES_H

// Page files and the page analysis: the page tool's readers, analysis and JSON, bound.

#include <string>

#include "common.h"
#include "process.h"

namespace qkpy {

// The tool's options of a file's analysis from keyword arguments of `function`
// (threshold, components, timings, overlay, overlay_scale); TypeError or ValueError
// naming a bad one.
qkpage::FileOptions file_options(const py::kwargs& options, const char* function);

// A path argument as the bytes the tool would get on its command line; TypeError naming
// `what` for anything that is not a path.
std::string path_argument(py::handle path, const char* what);

// Raises the OSError of the file (FileNotFoundError, IsADirectoryError,
// PermissionError, ...) when it cannot be opened for reading as a file.
void check_readable(const std::string& path, py::handle shown);

void bind_pages(py::module_& module);

}  // namespace qkpy

#endif
