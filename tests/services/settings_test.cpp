// The remote settings as RemoteValues applies them, from a local settings server that answers well,
// with a malformed document, slowly, or with an error; and from the kept answer.

#include <gtest/gtest.h>

#include <string>

#include "adsrun.h"
#include "sdk/testserver.h"
#include "services/adsmanager.h"
#include "services/googleadsmanager.h"
#include "services/remotevalues.h"
#include "support/enginefixture.h"

namespace {

using adstest::RunResult;
using adstest::RunSpec;
using nstest::Reply;
using nstest::TestServer;

// What the services hold one second into the run (the answer comes at 0.5 s).
struct Seen {
    int priority = -100;
    bool ads_status = true, revision = true, hml = true;
    bool direct_enabled = false, mediation_enabled = false;
    AdUnitIds interstitial, rewarded, banner;
};

// Before the answer, the switches are set away from their defaults, so that a reset shows.
void preset(RunSpec& spec) {
    spec.calls.emplace_back(0.1, [] {
        RemoteValues::Instance->Priority = 2;
        RemoteValues::Instance->AdsStatus = true;
        RemoteValues::Instance->isHML = true;
    });
}

void watch(RunSpec& spec, Seen* seen) {
    spec.calls.emplace_back(1.0, [seen] {
        RemoteValues* rv = RemoteValues::Instance;
        seen->priority = rv->Priority;
        seen->ads_status = rv->AdsStatus;
        seen->revision = rv->revision;
        seen->hml = rv->isHML;
        seen->direct_enabled = rv->AdmobManager->enabled();
        seen->mediation_enabled = rv->AdManager->enabled();
        seen->interstitial = rv->AdmobManager->AdmobInterstitialIds;
        seen->rewarded = rv->AdmobManager->AdmobRewardedId;
        seen->banner = rv->AdmobManager->bannerId;
    });
}

const AdUnitIds kSceneInterstitials{
    {"nightshore-interstitial-high", "nightshore-interstitial-mid", "nightshore-interstitial"}};
const AdUnitIds kSceneRewarded{
    {"nightshore-rewarded-high", "nightshore-rewarded-mid", "nightshore-rewarded"}};
const AdUnitIds kSceneBanners{{"nightshore-banner-high", "nightshore-banner-mid", "nightshore-banner"}};

const char* kAllKeys = R"({"HCP_no": "r-int-0", "MCP_no": "r-int-1",
  "Rewarded_Android_HCP_no": "r-rew-0", "Rewarded_Android_MCP_no": "r-rew-1",
  "Banner_Android_HCP_no": "r-ban-0", "Banner_Android_MCP_no": "r-ban-1",
  "Android_AdsHML": true, "Android_Priority": 1, "Android_Ads": false, "Android_Ads_Revi_11": true})";

class SettingsServer : public ::testing::Test {
protected:
    TestServer server_;
};

TEST_F(SettingsServer, AGoodAnswerSetsTheTenValuesAndEnablesBothManagers) {
    server_.reply(Reply{200, kAllKeys});
    RunSpec spec;
    spec.source = server_.url("/settings");
    Seen seen;
    watch(spec, &seen);
    RunResult r = adstest::run(spec);

    EXPECT_EQ(seen.priority, 1);
    EXPECT_TRUE(seen.hml);
    EXPECT_FALSE(seen.ads_status);
    EXPECT_TRUE(seen.revision);
    // Slots 0 and 1 come from the settings; slot 2 keeps its scene value.
    EXPECT_EQ(seen.interstitial.slots, (AdUnitIds{{"r-int-0", "r-int-1", "nightshore-interstitial"}}.slots));
    EXPECT_EQ(seen.rewarded.slots, (AdUnitIds{{"r-rew-0", "r-rew-1", "nightshore-rewarded"}}.slots));
    EXPECT_EQ(seen.banner.slots, (AdUnitIds{{"r-ban-0", "r-ban-1", "nightshore-banner"}}.slots));
    EXPECT_TRUE(seen.direct_enabled);
    EXPECT_TRUE(seen.mediation_enabled);
    // "Fetched Settings" is written when the request goes out, before any answer; the managers start
    // at the answer's frame.
    EXPECT_DOUBLE_EQ(r.logged_at("Fetched Settings"), 0.0);
    EXPECT_DOUBLE_EQ(r.logged_at("[mediation] initialising the mediation ad network"), 0.5);
    EXPECT_EQ(server_.count(), 1u);
}

TEST_F(SettingsServer, AnAnswerWithNoneOfTheKeysKeepsTheSceneIdentifiersAndResetsTheSwitches) {
    server_.reply(Reply{200, R"({"Unrelated": 3})"});
    RunSpec spec;
    spec.source = server_.url("/settings");
    preset(spec);
    Seen seen;
    watch(spec, &seen);
    adstest::run(spec);
    EXPECT_EQ(seen.priority, 0);
    EXPECT_FALSE(seen.ads_status);
    EXPECT_FALSE(seen.revision);
    EXPECT_FALSE(seen.hml);
    EXPECT_EQ(seen.interstitial.slots, kSceneInterstitials.slots);
    EXPECT_EQ(seen.rewarded.slots, kSceneRewarded.slots);
    EXPECT_EQ(seen.banner.slots, kSceneBanners.slots);
    EXPECT_TRUE(seen.direct_enabled && seen.mediation_enabled);
}

struct Failure {
    const char* name;
    Reply reply;
    double timeout;
};

class SettingsServerFails : public ::testing::TestWithParam<Failure> {};

// With nothing kept, a failed fetch completes with the defaults (origin 0): the switches reset and
// both managers start all the same.
TEST_P(SettingsServerFails, TheDefaultsResetTheSwitchesAndEnableBothManagers) {
    TestServer server;
    server.reply(GetParam().reply);
    RunSpec spec;
    spec.source = server.url("/settings");
    spec.settings_timeout = GetParam().timeout;
    preset(spec);
    Seen seen;
    watch(spec, &seen);
    RunResult r = adstest::run(spec);
    EXPECT_EQ(seen.priority, 0);
    EXPECT_FALSE(seen.ads_status);
    EXPECT_FALSE(seen.hml);
    EXPECT_EQ(seen.interstitial.slots, kSceneInterstitials.slots);
    EXPECT_TRUE(seen.direct_enabled && seen.mediation_enabled);
    EXPECT_DOUBLE_EQ(r.logged_at("[mediation] initialising the mediation ad network"), 0.5);
}

INSTANTIATE_TEST_SUITE_P(Answers, SettingsServerFails,
                         ::testing::Values(Failure{"Malformed", Reply{200, "{\"Android_Priority\": 1,"}, 5.0},
                                           Failure{"ServerError", Reply{500, "{}"}, 5.0},
                                           Failure{"TooSlow", Reply{200, kAllKeys, 1000}, 0.3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsServer, ASlowAnswerArrivesAtTheSameFrameAsAFastOne) {
    // The run waits for the late worker: the answer lands at 0.5 s of the run's clock either way.
    server_.reply(Reply{200, kAllKeys, 400});
    RunSpec spec;
    spec.source = server_.url("/settings");
    Seen seen;
    watch(spec, &seen);
    RunResult r = adstest::run(spec);
    EXPECT_EQ(seen.priority, 1);
    EXPECT_DOUBLE_EQ(r.logged_at("[mediation] initialising the mediation ad network"), 0.5);
}

TEST_F(SettingsServer, TheKeptAnswerChangesNothingAndEnablesNothing) {
    nstest::TempDir data;
    server_.reply(Reply{200, kAllKeys});
    RunSpec first;
    first.source = server_.url("/settings");
    first.data_dir = data.path();
    first.seconds = 1;
    adstest::run(first);

    // The server now fails: the client answers from the kept settings (origin 1).
    server_.reply(Reply{503, "{}"});
    RunSpec spec;
    spec.source = server_.url("/settings");
    spec.data_dir = data.path();
    preset(spec);
    Seen seen;
    watch(spec, &seen);
    spec.seconds = 12;
    RunResult r = adstest::run(spec);
    EXPECT_EQ(seen.priority, 2);  // as preset, not the kept 1
    EXPECT_TRUE(seen.ads_status);
    EXPECT_TRUE(seen.hml);
    EXPECT_FALSE(seen.revision);
    EXPECT_EQ(seen.interstitial.slots, kSceneInterstitials.slots);
    EXPECT_FALSE(seen.direct_enabled);
    EXPECT_FALSE(seen.mediation_enabled);
    // The managers never start: no ad network is asked for anything.
    EXPECT_TRUE(r.ads().empty());
    EXPECT_EQ(r.log_count("[mediation]"), 0u);
}

}  // namespace
