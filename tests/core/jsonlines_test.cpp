// Finding a key's line in a JSON text: nested objects, lists, escapes, and text that looks like
// structure inside strings.

#include <gtest/gtest.h>

#include "engine/core/jsonfile.h"
#include "engine/core/jsonlines.h"

namespace {

using engine::JsonLines;

TEST(JsonLines, EachKeyIsFoundOnItsOwnLineByItsPath) {
    const std::string text = R"({
  "direct": {
    "defaults": {"fill": true,
                 "message": "a { b: [c, \"d\" ]"},
    "units": {
      "unit-a": {"fill": false}
    }
  },
  "list": [
    {"inside": 1},
    {"inside": 2,
     "deeper": 3}
  ],
  "esc\u0061ped": "x",
  "colon: key": 1,
  "direct": {"later": 1}
})";
    nlohmann::json doc;
    // A true result here is a fault, so this proves the sample is valid JSON. The parsed document
    // is not used again; JsonLines works from the text alone.
    ASSERT_FALSE(engine::parse_json_text(text, &doc));
    const JsonLines lines(text);
    struct Case {
        std::vector<std::string> path;
        int line;
    };
    const Case cases[] = {
        {{"direct"}, 2},  // the first of a key written twice
        {{"direct", "defaults"}, 3},
        {{"direct", "defaults", "fill"}, 3},
        {{"direct", "defaults", "message"}, 4},
        {{"direct", "units", "unit-a"}, 6},
        {{"direct", "units", "unit-a", "fill"}, 6},
        {{"list"}, 9},
        {{"list", "[]", "inside"}, 10},
        {{"list", "[]", "deeper"}, 12},
        {{"escaped"}, 14},
        {{"colon: key"}, 15},
        {{"direct", "later"}, 16},
        {{"nowhere"}, 1},
        {{"direct", "nowhere"}, 1},
        {{}, 1},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& p : c.path) shown += "/" + p;
        EXPECT_EQ(lines.line_of(c.path), c.line) << shown;
    }
    EXPECT_EQ(lines.at("ads.json", {"direct", "units", "unit-a"}), "ads.json:6: ");
    // A text inside a string is not a key: "a { b" holds a colon-free brace, "d" is a value.
    for (const auto& k : lines.keys()) EXPECT_NE(k.path.back(), "d");
}

// The repeated "b" must stay in the list twice, each with its own line, and "c" is left out
// because its path has two parts.
TEST(JsonLines, KeysComeInTheOrderTheTextWritesThem) {
    const std::string text = "{\"b\": 1,\n \"a\": {\"c\": 2},\n \"b\": 3}";
    const JsonLines lines(text);
    std::vector<std::pair<std::string, int>> top;
    for (const auto& k : lines.keys())
        if (k.path.size() == 1) top.emplace_back(k.path[0], k.line);
    const std::vector<std::pair<std::string, int>> expected = {{"b", 1}, {"a", 2}, {"b", 3}};
    EXPECT_EQ(top, expected);
}

TEST(JsonLines, AParseFaultKnowsTheLineAndColumnOfTheLastByteRead) {
    struct Case {
        const char* text;
        int line;
        int column;
    };
    const Case cases[] = {
        {"{\"a\": 1,\n \"b\": tru }", 2, 10},
        {"[1, 2,\n\n  }", 3, 3},
        {"{\"a\" 1}", 1, 6},
    };
    for (const Case& c : cases) {
        nlohmann::json doc;
        auto fault = engine::parse_json_text(c.text, &doc);
        ASSERT_TRUE(fault) << c.text;
        EXPECT_EQ(fault->line, c.line) << c.text;
        EXPECT_EQ(fault->column, c.column) << c.text << "\n" << fault->what;
    }
}

}  // namespace
