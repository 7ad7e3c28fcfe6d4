// Settings documents and the --settings sources.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sdk/settingsdocument.h"
#include "engine/sdk/settingssource.h"
#include "support/enginefixture.h"

namespace {

using engine::SettingsDocument;
using engine::SettingsSource;

// std::get throws when the variant holds another type, so each of these lines checks the type read
// from the document as well as the value.
TEST(SettingsDocument, ReadsTextsBooleansAndIntegers) {
    SettingsDocument doc;
    ASSERT_TRUE(SettingsDocument::parse(
        R"({"HCP_no": "unit-a", "Android_Ads": true, "Android_Priority": -3, "big": 9223372036854775807,
            "esc": "a\u00e9\"b", "empty": ""})",
        &doc));
    // The empty text counts as an entry: three settings, then big, esc and empty make six.
    EXPECT_EQ(doc.size(), 6u);
    EXPECT_EQ(std::get<std::string>(*doc.find("HCP_no")), "unit-a");
    EXPECT_EQ(std::get<bool>(*doc.find("Android_Ads")), true);
    EXPECT_EQ(std::get<int64_t>(*doc.find("Android_Priority")), -3);
    // 9223372036854775807 is 2^63 - 1, the largest value an int64_t can hold, so it must come
    // through without rounding.
    EXPECT_EQ(std::get<int64_t>(*doc.find("big")), INT64_MAX);
    EXPECT_EQ(std::get<std::string>(*doc.find("esc")), "a\xc3\xa9\"b");
    EXPECT_EQ(doc.find("absent"), nullptr);

    // The same document is parsed into again: the six earlier entries must be gone, and spaces
    // around the object are allowed.
    ASSERT_TRUE(SettingsDocument::parse(" {} ", &doc));
    EXPECT_TRUE(doc.empty());
}

TEST(SettingsDocument, RefusesWholeDocumentsThatAreNotFlatTypedObjects) {
    struct Case {
        const char* text;
        const char* message;  // a part of the expected message
    };
    const std::vector<Case> cases = {
        {"{\"a\": 1,\n \"Android_Priority\": 1.5}",
         "line 2: \"Android_Priority\" holds a number that is not"},
        {"{\"a\": 1e3}", "line 1: \"a\" holds a number"},
        {"{\"a\": 99999999999999999999}", "\"a\" holds a number that is not a 64-bit integer"},
        {"{\"a\": 18446744073709551615}", "\"a\" holds an integer out of range"},
        {"{\"x\": \"[{\",\n\n \"a\": null}", "line 3: \"a\" holds null"},
        {"{\"a\": [1]}", "\"a\" holds an array"},
        {"{\"a\": {\"b\": 1}}", "\"a\" holds an object"},
        {"\n[1, 2]", "line 2: the document is not a JSON object"},
        {"\"text\"", "not a JSON object"},
        {"{\"a\": 1,\n \"b\": tru}", "line 2, column"},
        {"{\"a\": 1} x", "malformed JSON"},
        {"", "malformed JSON"},
        {"{\"a\": \"\xff\"}", "malformed JSON"},
        {"{\"a\": 1,}", "malformed JSON"},
    };
    for (const auto& c : cases) {
        SettingsDocument doc;
        // Gives the document a known entry, so that the lookup after the refusal shows whether the
        // failed parse touched it.
        ASSERT_TRUE(SettingsDocument::parse(R"({"kept": 1})", &doc));
        engine::Status s = SettingsDocument::parse(c.text, &doc);
        EXPECT_FALSE(s) << c.text;
        EXPECT_NE(s.message().find(c.message), std::string::npos) << c.text << " -> " << s.message();
        EXPECT_NE(doc.find("kept"), nullptr) << "a refused document leaves the old values: " << c.text;
    }
}

TEST(SettingsDocument, BoundsTheSizeAndNeverQuotesValuesInErrors) {
    // Well-formed JSON, so only its size can get it refused: 7 bytes before the filler and 2 after
    // it bring the text to kMaxBytes + 9.
    std::string big = "{\"a\": \"" + std::string(SettingsDocument::kMaxBytes, 'x') + "\"}";
    engine::Status s = SettingsDocument::parse(big, nullptr);
    EXPECT_FALSE(s);
    EXPECT_NE(s.message().find("larger than 65536 bytes"), std::string::npos);

    // The value could leak in three ways: a syntax error after it, a syntax error inside it, and a
    // type error in valid JSON.
    for (const char* text : {R"({"id": "ca-app-secret", "b": tr})", R"({"id": ca-app-secret})",
                             R"({"id": "ca-app-secret", "f": 1.25})"}) {
        s = SettingsDocument::parse(text, nullptr);
        ASSERT_FALSE(s) << text;
        EXPECT_EQ(s.message().find("secret"), std::string::npos) << s.message();
        // "last read" is how nlohmann's parse errors introduce the input they quote, so its
        // absence shows that this part was not passed on.
        EXPECT_EQ(s.message().find("last read"), std::string::npos) << s.message();
    }
}

TEST(SettingsSource, ReadsEveryKindOfAddress) {
    struct Case {
        std::string spec;
        SettingsSource::Kind kind;
        // Compared with file() or url() depending on the kind; for None it is not compared.
        std::string file_or_url;
        std::string display;
    };
    // File addresses lose their scheme and a localhost host, and %20 becomes a space; the scheme
    // may be in capitals. For a web address, url() keeps the whole text, while display() drops the
    // user and password, the query and the fragment, so that it can be printed without them.
    const std::vector<Case> cases = {
        {"none", SettingsSource::Kind::None, "", "no source"},
        {"conf/remote.json", SettingsSource::Kind::File, "conf/remote.json", "conf/remote.json"},
        {"file:///tmp/a%20b.json", SettingsSource::Kind::File, "/tmp/a b.json", "/tmp/a b.json"},
        {"FILE://localhost/tmp/x.json", SettingsSource::Kind::File, "/tmp/x.json", "/tmp/x.json"},
        {"http://127.0.0.1:8080/s", SettingsSource::Kind::Http, "http://127.0.0.1:8080/s",
         "http://127.0.0.1:8080/s"},
        {"https://me:pw@cfg.example/app/s.json?key=tok#x", SettingsSource::Kind::Http,
         "https://me:pw@cfg.example/app/s.json?key=tok#x", "https://cfg.example/app/s.json"},
    };
    for (const auto& c : cases) {
        SettingsSource s;
        ASSERT_TRUE(SettingsSource::parse(c.spec, &s)) << c.spec;
        EXPECT_EQ(s.kind(), c.kind) << c.spec;
        if (c.kind == SettingsSource::Kind::File) {
            EXPECT_EQ(s.file().string(), c.file_or_url);
        }
        if (c.kind == SettingsSource::Kind::Http) {
            EXPECT_EQ(s.url(), c.file_or_url);
        }
        EXPECT_EQ(s.display(), c.display) << c.spec;
    }
    SettingsSource bundled;
    ASSERT_TRUE(SettingsSource::parse("", &bundled));
    EXPECT_EQ(bundled.kind(), SettingsSource::Kind::Bundled);
    // Only the last part of the path is compared, so the test does not depend on the folder it
    // lies in.
    EXPECT_EQ(bundled.file().filename(), "remote.json");
}

TEST(SettingsSource, CheckRefusesBadInputBeforeTheRun) {
    nstest::TempDir dir;
    auto good = dir.write("good.json", R"({"Android_Priority": 2})");
    auto spaced = dir.write("with space.json", "{}");
    // The unquoted word stands on the third line, which is the number expected after the file name
    // in the message.
    auto broken = dir.write("broken.json", "{\n  \"Android_Ads\": true,\n  \"HCP_no\": unit\n}");
    auto typed = dir.write("typed.json", "{\n\n  \"Android_Priority\": 1.0\n}");
    // 70000 filler bytes are already past the limit of 65536.
    auto huge = dir.write("huge.json", "{\"a\": \"" + std::string(70000, 'x') + "\"}");

    struct Case {
        std::string spec;
        std::string problem;  // empty: accepted
    };
    // The test starts no server, so the web addresses have to be accepted by their form alone.
    // Files, by contrast, are opened and parsed: a missing, malformed, wrongly typed or oversized
    // one is refused here.
    const std::vector<Case> cases = {
        {"none", ""},
        {"", ""},  // the bundled file
        {good.string(), ""},
        {"file://" + good.string(), ""},
        {"file://localhost" + good.string(), ""},
        {"file://" + dir.path().string() + "/with%20space.json", ""},
        {"http://127.0.0.1:1/never-contacted", ""},
        {"https://settings.example/remote.json", ""},
        {(dir.path() / "missing.json").string(), "missing.json: no such file"},
        {dir.path().string(), "not a regular file"},
        {broken.string(), "broken.json:3, column"},
        {typed.string(), "typed.json:3: \"Android_Priority\" holds"},
        {huge.string(), "larger than 65536 bytes"},
        {"file://otherhost/x.json", "names a file on this machine"},
        {"file:///tmp/bad%zz.json", "malformed %-escape"},
        {"ftp://host/remote.json", "unsupported address"},
        {"http://", "--settings http://: "},
        {"https://:443/x", "--settings https://:443/x: "},
    };
    for (const auto& c : cases) {
        engine::Status s = SettingsSource::check(c.spec);
        if (c.problem.empty()) {
            EXPECT_TRUE(s) << c.spec << ": " << s.message();
        } else {
            EXPECT_FALSE(s) << c.spec;
            EXPECT_NE(s.message().find(c.problem), std::string::npos) << c.spec << " -> " << s.message();
            // Holds for the broken files too, whose text spans several lines.
            EXPECT_EQ(s.message().find('\n'), std::string::npos) << "one line: " << s.message();
        }
    }
}

}  // namespace
