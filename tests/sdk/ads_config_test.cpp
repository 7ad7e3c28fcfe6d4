// The ads file: which behaviour each ad unit gets, and the one-line refusal of a bad file.

#include <gtest/gtest.h>

#include <string>

#include "engine/sdk/adconfig.h"
#include "support/enginefixture.h"

namespace {

using engine::AdBehaviour;
using engine::AdKind;
using engine::AdNet;
using engine::AdsConfig;

// Feeds small ads texts to AdsConfig::parse and checks the behaviour that resolve works out for an
// ad unit, or the exact message a bad text is refused with. Both big groups are tables: each row
// is a test that parses afresh, so no state passes between them. The text here gives different
// fields at different layers, which lets one lookup show where each value came from. The last
// tests cover broken JSON, a refusal that must leave the old configuration alone, and the check of
// a file on disk.
const char* kLayered = R"({
  "direct": {
    "defaults": {"latency": 0.2, "duration": 7},
    "kinds": {"interstitial": {"fill": false, "code": 7, "latency": 0.4},
              "rewarded": {"watched": false}},
    "units": {"u1": {"fill": true, "latency": 0.9, "message": "Unit says no"}}
  }
})";

// One lookup by network, kind and unit, followed by the whole behaviour it should give. Listing
// even the fields a layer doesn't touch shows that they pass through unchanged.
struct Resolved {
    AdNet net;
    AdKind kind;
    const char* unit;
    bool fill;
    int code;
    const char* message;
    double latency, duration;
    bool watched;
};

class AdsResolve : public ::testing::TestWithParam<Resolved> {};

// Layers are merged field by field, not entry by entry. For a direct interstitial of u1 the
// latency goes from 0.2 in the defaults to 0.4 for the kind to 0.9 for the unit. The code stays 7
// from the kind, the duration 7 from the defaults, and watched is true from the built-in values.
TEST_P(AdsResolve, UnitOverKindOverDefaultsOverBuiltIn) {
    AdsConfig cfg;
    ASSERT_TRUE(AdsConfig::parse(kLayered, "ads.json", &cfg).is_ok());
    const Resolved& e = GetParam();
    AdBehaviour b = cfg.resolve(e.net, e.kind, e.unit);
    EXPECT_EQ(b.fill, e.fill);
    EXPECT_EQ(b.code, e.code);
    EXPECT_EQ(b.message, e.message);
    EXPECT_DOUBLE_EQ(b.latency, e.latency);
    EXPECT_DOUBLE_EQ(b.duration, e.duration);
    EXPECT_EQ(b.watched, e.watched);
}

// Unit x has no entry, so its rows show what the kind and the defaults give alone. The mediation
// row uses the same u1 as the direct ones and still gets the built-in values: units belong to
// their own section.
INSTANTIATE_TEST_SUITE_P(
    Layers, AdsResolve,
    ::testing::Values(
        Resolved{AdNet::Direct, AdKind::Banner, "x", true, 3, "No fill", 0.2, 7, true},
        Resolved{AdNet::Direct, AdKind::Interstitial, "x", false, 7, "No fill", 0.4, 7, true},
        // The unit's entry wins where it says something; the kind's code stays.
        Resolved{AdNet::Direct, AdKind::Interstitial, "u1", true, 7, "Unit says no", 0.9, 7, true},
        Resolved{AdNet::Direct, AdKind::Rewarded, "u1", true, 3, "Unit says no", 0.9, 7, false},
        // A section the file leaves out keeps the built-in behaviour.
        Resolved{AdNet::Mediation, AdKind::Interstitial, "u1", true, 3, "No fill", 0.5, 5, true}));

struct Bad {
    const char* text;
    const char* message;  // the whole message, file and line included
};

class AdsFileRefused : public ::testing::TestWithParam<Bad> {};

// The message is compared whole, so a change to its wording, its order of accepted names or its
// line number has to be made in the table too.
TEST_P(AdsFileRefused, WithOneLineNamingTheFileLineAndKey) {
    AdsConfig cfg;
    engine::Status s = AdsConfig::parse(GetParam().text, "ads.json", &cfg);
    ASSERT_FALSE(s.is_ok());
    EXPECT_EQ(s.message(), GetParam().message);
    EXPECT_EQ(s.message().find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, AdsFileRefused,
    ::testing::Values(
        Bad{"[1, 2]", "ads.json:1: expected an object with the sections \"direct\" and \"mediation\""},
        Bad{"{\n  \"indirect\": {}\n}", "ads.json:2: indirect: unknown section (direct, mediation)"},
        Bad{"{\"direct\": []}", "ads.json:1: direct: expected an object, got []"},
        Bad{"{\"direct\": {\n \"default\": {}}}",
            "ads.json:2: direct.default: unknown key (defaults, kinds, units)"},
        Bad{"{\"direct\": {\"kinds\": {\n\n  \"video\": {}}}}",
            "ads.json:3: direct.kinds.video: unknown kind (banner, rect, interstitial, rewarded, appopen)"},
        Bad{"{\"mediation\": {\"units\": {\"u\": {\n  \"fil\": true}}}}",
            "ads.json:2: mediation.units.u.fil: unknown key (fill, code, message, latency, duration, "
            "watched)"},
        Bad{"{\"direct\": {\"defaults\": {\"fill\": \"yes\"}}}",
            "ads.json:1: direct.defaults.fill: expected true or false, got \"yes\""},
        Bad{"{\"direct\": {\"defaults\": {\n\"latency\": -1}}}",
            "ads.json:2: direct.defaults.latency: expected seconds from 0 to 3600, got -1"},
        Bad{"{\"direct\": {\"kinds\": {\"rect\": {\"duration\": \"5\"}}}}",
            "ads.json:1: direct.kinds.rect.duration: expected seconds from 0 to 3600, got \"5\""},
        Bad{"{\"direct\": {\"units\": {\"a\": {\"code\": 2.5}}}}",
            "ads.json:1: direct.units.a.code: expected a whole number, got 2.5"},
        Bad{"{\"direct\": {\"units\": {\"a\": {\"message\": 4}}}}",
            "ads.json:1: direct.units.a.message: expected a text, got 4"},
        Bad{"{\"direct\": {\"kinds\": {\"banner\": 3}}}",
            "ads.json:1: direct.kinds.banner: expected an object, got 3"},
        // A unit named with dots still gets its own line.
        Bad{"{\"direct\": {\"units\": {\n  \"a\": {},\n  \"a.b\": {\"watched\": 1}}}}",
            "ads.json:3: direct.units.a.b.watched: expected true or false, got 1"}));

TEST(AdsFile, MalformedJsonNamesItsLine) {
    AdsConfig cfg;
    engine::Status s =
        AdsConfig::parse("{\n  \"direct\": {\n    \"defaults\": {\"fill\": tru}\n  }\n}", "ads.json", &cfg);
    ASSERT_FALSE(s.is_ok());
    // Searching backwards from position 0 can only match at the start, so this tests a prefix.
    // What follows is the JSON parser's own wording, which isn't pinned down.
    EXPECT_EQ(s.message().rfind("ads.json:3: malformed JSON: parse error", 0), 0u) << s.message();
}

TEST(AdsFile, ARefusedTextLeavesTheConfigurationAsItWas) {
    AdsConfig cfg;
    ASSERT_TRUE(AdsConfig::parse(R"({"direct": {"defaults": {"latency": 2}}})", "a", &cfg).is_ok());
    // The latency of 1 is good and only the fill is wrong, as 0 is not a boolean. If parse wrote
    // into the configuration as it went, the new latency could be left behind; the 2 read below
    // shows that it wasn't.
    EXPECT_FALSE(
        AdsConfig::parse(R"({"direct": {"defaults": {"latency": 1, "fill": 0}}})", "b", &cfg).is_ok());
    EXPECT_DOUBLE_EQ(cfg.resolve(AdNet::Direct, AdKind::Banner, "").latency, 2.0);
}

TEST(AdsFile, CheckBeforeTheRunReadsTheBundledOrTheNamedFile) {
    EXPECT_TRUE(AdsConfig::check_file("").is_ok()) << AdsConfig::check_file("").message();
    nstest::TempDir dir;
    auto bad = dir.write("bad-ads.json", "{\"direct\": {\"kinds\": {\"popup\": {}}}}");
    engine::Status s = AdsConfig::check_file(bad.string());
    ASSERT_FALSE(s.is_ok());
    // The message opens with the path as it was passed in, in the place where the other tests see
    // ads.json.
    EXPECT_EQ(s.message(), bad.string() +
                               ":1: direct.kinds.popup: unknown kind (banner, rect, interstitial, "
                               "rewarded, appopen)");
    // A file that can't be read is an error and not an empty configuration. Only its name is
    // looked for, since the rest of the message isn't fixed here.
    engine::Status missing = AdsConfig::check_file((dir.path() / "none.json").string());
    ASSERT_FALSE(missing.is_ok());
    EXPECT_NE(missing.message().find("none.json"), std::string::npos) << missing.message();
}

}  // namespace
