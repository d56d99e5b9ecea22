#ifndef QK_TESTS_API_TABLE_H
#define QK_TESTS_API_TABLE_H

// The table of wrong arguments: one row per exported function and case (a null
// pointer, an index at or past the end, a rectangle outside the image, an unknown
// code), each checking the documented answer. Every subsystem's rows are one
// instantiation of the same parameterised test, so each row is a test of its own.

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

struct ApiCase {
    std::string function;  // the exported function, e.g. "QKImageWidthGet"
    std::string what;      // the case, e.g. "null image gives 0"
    std::function<void()> check;
};

inline std::ostream& operator<<(std::ostream& out, const ApiCase& c) {
    return out << c.function << ": " << c.what;
}

// Letters and digits of `text`, each word after the first capitalised.
inline std::string ApiNamePart(const std::string& text) {
    std::string name;
    bool upper = false;
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

// A test name from the function and the case, e.g. QKRectMerge_nullTarget.
inline std::string ApiCaseName(const testing::TestParamInfo<ApiCase>& info) {
    return ApiNamePart(info.param.function) + "_" + ApiNamePart(info.param.what);
}

// Generated rows for a function with `count` pointer arguments: each one null in turn,
// then all of them. `check(mask)` calls the function with the arguments whose bit is
// set in `mask` replaced by null and checks the answer.
inline std::vector<ApiCase> EachPointerNull(const std::string& function,
                                            const std::vector<std::string>& names,
                                            std::function<void(unsigned mask)> check) {
    std::vector<ApiCase> rows;
    for (size_t i = 0; i < names.size(); ++i)
        rows.push_back({function, "null " + names[i], [check, i] { check(1u << i); }});
    if (names.size() > 1)
        rows.push_back(
            {function, "all pointers null", [check, n = names.size()] { check((1u << n) - 1); }});
    return rows;
}

// Joins row groups into one table.
inline std::vector<ApiCase> Rows(std::initializer_list<std::vector<ApiCase>> groups) {
    std::vector<ApiCase> rows;
    for (const auto& group : groups)
        rows.insert(rows.end(), group.begin(), group.end());
    return rows;
}

// The pointer `p` unless bit `bit` of `mask` asks for null.
template <typename T>
T* Or(unsigned mask, unsigned bit, T* p) {
    return (mask >> bit) & 1 ? nullptr : p;
}

class ApiArguments : public testing::TestWithParam<ApiCase> {};

TEST_P(ApiArguments, GivesTheDocumentedAnswer) {
    GetParam().check();
}
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ApiArguments);

#define QK_API_TABLE(Subsystem, rows) \
    INSTANTIATE_TEST_SUITE_P(Subsystem, ApiArguments, testing::ValuesIn(rows), ApiCaseName)

#endif
