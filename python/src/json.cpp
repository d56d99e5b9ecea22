// From nlohmann's JSON values to Python objects, without going through text.

#include "json.h"

#include <cmath>

namespace qkpy {
namespace {

// Valid UTF-8 is decoded directly. Other text is written as JSON with the bad bytes replaced, then
// parsed again to drop the quotes and escapes, so that "a" followed by the byte FF becomes "a" and
// U+FFFD.
py::object string_object(const std::string& text) {
    PyObject* decoded = PyUnicode_DecodeUTF8(text.data(), text.size(), "strict");
    if (decoded) return py::reinterpret_steal<py::object>(decoded);
    // The failed decoding leaves a Python error pending, which would otherwise surface in later
    // calls although the text is still converted.
    PyErr_Clear();
    // Replaced exactly as the tool's text replaces it: through nlohmann's own writer.
    const std::string dumped = nlohmann::ordered_json(text).dump(
        -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return py::str(nlohmann::ordered_json::parse(dumped).get<std::string>());
}

}  // namespace

py::object json_to_python(const nlohmann::ordered_json& value) {
    using Type = nlohmann::ordered_json::value_t;
    switch (value.type()) {
        case Type::object: {
            py::dict object;
            // Two broken keys can become equal once replaced; the later member then overwrites the
            // earlier.
            for (const auto& [key, member] : value.items())
                object[string_object(key)] = json_to_python(member);
            return std::move(object);
        }
        case Type::array: {
            // Made at full length with empty slots, so each must be filled before the list is
            // returned.
            py::list list(value.size());
            std::size_t i = 0;
            for (const auto& member : value)
                list[i++] = json_to_python(member);
            return std::move(list);
        }
        case Type::string:
            return string_object(value.get_ref<const std::string&>());
        case Type::boolean:
            return py::bool_(value.get<bool>());
        case Type::number_integer:
            return py::int_(value.get<std::int64_t>());
        // Kept apart from signed integers, as 18446744073709551615 does not fit std::int64_t.
        case Type::number_unsigned:
            return py::int_(value.get<std::uint64_t>());
        case Type::number_float: {
            const double number = value.get<double>();
            if (!std::isfinite(number)) return py::none();
            return py::float_(number);
        }
        case Type::null:
        case Type::discarded:
        case Type::binary:
            break;
    }
    return py::none();
}

}  // namespace qkpy
