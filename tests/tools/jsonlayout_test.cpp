// The asset package's JSON: layout dropped, the document, its keys' lines and its faults kept.

#include "tools/assetpack/jsonlayout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/jsonfile.h"
#include "engine/core/jsonlines.h"
#include "support/enginefixture.h"

namespace {

namespace fs = std::filesystem;
using assetpack::compact_json_layout;

TEST(JsonLayout, DropsLayoutOutsideStringsOnly) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"{\n  \"a\": 1,\n  \"b\": [1, 2]\n}\n", "{\n\"a\":1,\n\"b\":[1,2]\n}\n"},
        {"\t{ \"a b\" : \" x  y \" }", "{\"a b\":\" x  y \"}"},
        // An escaped quote does not end the string; an escaped backslash before a quote does.
        {"[\"a \\\" b\" , \"c\\\\\" , 1]", "[\"a \\\" b\",\"c\\\\\",1]"},
        {"{\r\n  \"a\": true\r\n}\r\n", "{\n\"a\":true\n}\n"},
        // Two words never meet: a text the loader refuses stays refused.
        {"[1 2, true  false, null\t-3, 1.5 e3]", "[1 2,true false,null -3,1.5 e3]"},
        {"{\"a\": \"open  string", "{\"a\":\"open  string"},
        {"", ""},
        {"   \n\n  ", "\n\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(compact_json_layout(c.in), c.out) << c.in;
}

TEST(JsonLayout, FaultsStayOnTheirLine) {
    const char* broken[] = {"{\n  \"a\": 1,\n}\n", "[\n  1,\n  2 3\n]", "{\n\n  \"a\": [1, 2\n"};
    for (const char* text : broken) {
        nlohmann::json a, b;
        auto before = engine::parse_json_text(text, &a);
        auto after = engine::parse_json_text(compact_json_layout(text), &b);
        ASSERT_TRUE(before) << text;
        ASSERT_TRUE(after) << text;
        EXPECT_EQ(after->line, before->line) << text;
    }
}

// Every JSON file the game ships: the same document, every key on the line the source has it.
TEST(JsonLayout, EveryShippedDocumentReadsTheSame) {
    const fs::path root = fs::path(NS_SOURCE_DIR) / "assets";
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        const std::string text = nstest::read_file(entry.path());
        const std::string packed = compact_json_layout(text);
        const std::string name = fs::relative(entry.path(), root).string();
        nlohmann::json a, b;
        ASSERT_FALSE(engine::parse_json_text(text, &a)) << name;
        ASSERT_FALSE(engine::parse_json_text(packed, &b)) << name;
        EXPECT_EQ(a, b) << name;
        EXPECT_EQ(a.dump(), b.dump()) << name;  // number forms too (1.0 stays a float)
        const engine::JsonLines lines_a(text), lines_b(packed);
        const auto& keys_a = lines_a.keys();
        const auto& keys_b = lines_b.keys();
        ASSERT_EQ(keys_a.size(), keys_b.size()) << name;
        for (size_t i = 0; i < keys_a.size(); ++i) {
            EXPECT_EQ(keys_a[i].path, keys_b[i].path) << name;
            EXPECT_EQ(keys_a[i].line, keys_b[i].line) << name;
        }
        ++files;
    }
    EXPECT_GT(files, 0) << "no JSON files' JSON files were not found under " << root;
}

}  // namespace
