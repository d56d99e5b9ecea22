#ifndef QK_PYTHON_JSON_H
#define QK_PYTHON_JSON_H

// The page tool's JSON documents as Python objects.

#include <nlohmann/json.hpp>

#include "common.h"

namespace qkpy {

// `value` as dicts (in the document's order), lists, str, int, float, bool and None:
// equal to json.loads of the tool's text of it. Strings that are not UTF-8 get U+FFFD
// where the text has it; numbers that are not finite become None, as the text writes them.
py::object json_to_python(const nlohmann::ordered_json& value);

}  // namespace qkpy

#endif
