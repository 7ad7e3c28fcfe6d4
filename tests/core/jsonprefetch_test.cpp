// Documents parsed ahead on worker threads: each is what reading it then would give, taken once;
// anything else is read as usual.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/jsonfile.h"
#include "engine/core/jsonprefetch.h"
#include "support/enginefixture.h"

namespace {

class JsonPrefetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_root_ = engine::Assets::root();
        engine::Assets::set_root(dir_.path());
        // Enough files that the workers are still busy when the first ones are asked for.
        for (int i = 0; i < 60; ++i) {
            const std::string name = "docs/d" + std::to_string(i) + ".json";
            names_.push_back(name);
            if (i % 7 == 3)
                dir_.write(name, "{\"n\": " + std::to_string(i) + ",\n\"broken\": }");
            else
                dir_.write(name, "{\"n\": " + std::to_string(i) + ", \"list\": [1, 2, 3]}");
        }
    }
    void TearDown() override { engine::Assets::set_root(old_root_); }

    nstest::TempDir dir_;
    std::filesystem::path old_root_;
    std::vector<std::string> names_;
};

TEST_F(JsonPrefetchTest, EachDocumentIsWhatReadingItGivesTakenOnce) {
    std::vector<std::pair<engine::Status, nlohmann::json>> expected;
    for (const auto& n : names_) {
        nlohmann::json doc;
        engine::Status s = engine::parse_json_asset(n, &doc);
        expected.emplace_back(s, doc);
    }
    {
        engine::JsonPrefetch ahead(names_);
        // Asked for from the last to the first: some are parsed by now, some not begun.
        for (size_t i = names_.size(); i-- > 0;) {
            SCOPED_TRACE(names_[i]);
            nlohmann::json doc;
            const engine::Status s = engine::read_json_asset(names_[i], &doc);
            EXPECT_EQ(s.is_ok(), expected[i].first.is_ok());
            EXPECT_EQ(s.message(), expected[i].first.message());
            EXPECT_EQ(doc, expected[i].second);
        }
        // Taken once: asked again, a file is read again, as it is now.
        dir_.write(names_[0], R"({"n": "changed"})");
        nlohmann::json again;
        ASSERT_TRUE(engine::read_json_asset(names_[0], &again));
        EXPECT_EQ(again["n"], "changed");
        // A name not in the list is read as usual.
        dir_.write("docs/other.json", R"({"other": true})");
        nlohmann::json other;
        ASSERT_TRUE(engine::read_json_asset("docs/other.json", &other));
        EXPECT_EQ(other["other"], true);
    }
    // Once the prefetch is over, nothing is left of it.
    nlohmann::json doc;
    EXPECT_FALSE(engine::JsonPrefetch::take(names_[1], &doc, nullptr));
}

// Only one prefetch runs: a second made meanwhile leaves the first's documents to it, and the
// first ends (at the test's end) with documents never taken.
TEST_F(JsonPrefetchTest, ASecondMadeMeanwhileDoesNothing) {
    engine::JsonPrefetch first(names_);
    { engine::JsonPrefetch second({"docs/d2.json"}); }
    nlohmann::json doc;
    engine::Status s;
    ASSERT_TRUE(engine::JsonPrefetch::take("docs/d2.json", &doc, &s));
    EXPECT_TRUE(s);
    EXPECT_EQ(doc["n"], 2);
}

}  // namespace
