// The JSON text: arrays of numbers on one line, everything else as nlohmann indents it,
// and the same value either way.

#include "report.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::ordered_json;

// The tests build ordered_json values, which keep their keys in insertion order, so
// qkpage::JsonText can be compared with exact text. Where only parts of the layout matter, the
// text is searched instead.
TEST(JsonText, ArraysOfNumbersTakeOneLine) {
    const json value = {{"box", {1, 2, 30, -4}}, {"rows", {0.5, 1e-7}}, {"empty", json::array()}};
    EXPECT_EQ(qkpage::JsonText(value),
              "{\n  \"box\": [1, 2, 30, -4],\n  \"rows\": [0.5, 1e-07],\n  \"empty\": []\n}");
}

TEST(JsonText, OtherArraysAndStringsAreLeftAsTheyAre) {
    const json value = {
        {"file", "odd [1, 2] \"name\" \\ [3]"},
        {"lines", json::array({{{"box", {1, 2, 3, 4}}}, {{"box", {5, 6, 7, 8}}}})},
        {"mixed", json::array({1, "two", 3})},
    };
    const std::string text = qkpage::JsonText(value);
    // The "file" string holds brackets that look like an array of numbers; parsing back shows that
    // joining lines changed no value.
    EXPECT_EQ(json::parse(text), value);
    EXPECT_NE(text.find(R"("file": "odd [1, 2] \"name\" \\ [3]")"), std::string::npos) << text;
    EXPECT_NE(text.find("\"box\": [5, 6, 7, 8]"), std::string::npos) << text;
    EXPECT_NE(text.find("\"mixed\": [\n    1,\n    \"two\",\n    3\n  ]"), std::string::npos)
        << text;
}

TEST(JsonText, FileNamesThatAreNotUtf8AreReplaced) {
    const json value = {{"file", std::string("scan\xff.tif")}};
    // 0xFF can't occur in UTF-8; it becomes U+FFFD, the bytes EF BF BD.
    EXPECT_EQ(qkpage::JsonText(value), "{\n  \"file\": \"scan\xEF\xBF\xBD.tif\"\n}");
}

}  // namespace
