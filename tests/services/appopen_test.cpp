// The application going to the background and coming back: the direct network's application-state
// notifier and the app-open ad with its 4-hour limit, and both networks holding a showing ad while the
// application is away.

#include <gtest/gtest.h>

#include <string>

#include "adsrun.h"
#include "services/googleadsmanager.h"
#include "services/remotevalues.h"

namespace {

using adstest::frame_time;
using adstest::RunResult;
using adstest::RunSpec;

// Everything has loaded by 10 s; the app-open ad loaded at 9.1 s.
constexpr double kAppOpenLoaded = 9.1;

TEST(AppOpen, ShowsOnTheFrameAfterTheForegroundNoticeAndReloadsWhenClosed) {
    RunSpec spec;
    spec.script = "12 pause\n13 resume\n";
    spec.seconds = 20;
    RunResult r = adstest::run(spec);

    EXPECT_DOUBLE_EQ(r.logged_at("App State is Background"), 12.0);
    EXPECT_DOUBLE_EQ(r.logged_at("App State is Foreground"), 13.0);
    EXPECT_DOUBLE_EQ(r.logged_at("[mediation] OnApplicationPause = True"), 12.0);
    EXPECT_DOUBLE_EQ(r.logged_at("[mediation] OnApplicationPause = False"), 13.0);
    // Going to the background shows nothing; the foreground action runs in the next frame.
    auto shows = r.ads_with("show");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].text(), "direct appopen show nightshore-appopen");
    EXPECT_EQ(shows[0].frame, 13 * 60 + 1);
    EXPECT_GT(r.logged_at("App open ad opened."), 13.0);
    // It closes after its 5 s; that close is the only thing that loads the next one.
    double closed = r.logged_at("App open ad closed.");
    EXPECT_NEAR(closed, frame_time(13 * 60 + 1) + 5, 1e-6);
    auto loads = r.ads_with("load", "appopen", kAppOpenLoaded);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_DOUBLE_EQ(loads[0].t, closed);
}

struct Aging {
    double seconds_on;  // the local clock moves on this far while the application is away
    bool shows;
};

class AppOpenAge : public ::testing::TestWithParam<Aging> {};

TEST_P(AppOpenAge, IsNotShownOnceOlderThanFourHours) {
    RunSpec spec;
    spec.script = "12 pause\n12.5 clock " + std::to_string(GetParam().seconds_on) + "\n13 resume\n";
    spec.seconds = 20;
    RunResult r = adstest::run(spec);
    EXPECT_GE(r.logged_at("App State is Foreground"), 13.0);
    EXPECT_EQ(r.ads_with("show", "appopen").size(), GetParam().shows ? 1u : 0u);
    if (!GetParam().shows) {
        // An expired app-open ad is never replaced.
        EXPECT_TRUE(r.ads_with("load", "appopen", kAppOpenLoaded).empty());
    }
}

// Loaded at 9.1 s, it expires at 9.1 s + 4 h; the application comes back at 13 s plus the clock's move.
INSTANTIATE_TEST_SUITE_P(Ages, AppOpenAge,
                         ::testing::Values(Aging{0, true}, Aging{4 * 3600 - 10, true}, Aging{4 * 3600, false},
                                           Aging{5 * 3600, false}));

TEST(AppOpen, AFailedLoadIsNotRetried) {
    RunSpec spec;
    spec.ads = R"({"direct": {"kinds": {"appopen": {"fill": false, "code": 3, "message": "No fill"}}}})";
    spec.script = "12 pause\n13 resume\n";
    spec.seconds = 16;
    RunResult r = adstest::run(spec);
    EXPECT_EQ(r.log_count("App open ad failed to load with error: No fill"), 1u);
    EXPECT_EQ(r.ads_with("load", "appopen").size(), 1u);
    EXPECT_TRUE(r.ads_with("show").empty());
}

struct Held {
    const char* settings;
    const char* net;
};

class BackgroundHold : public ::testing::TestWithParam<Held> {};

// The direct network holds by its pause-on-background option, the mediation network when its
// manager passes the pause on.
TEST_P(BackgroundHold, TheShowingNetworkHoldsItsAdWhileAway) {
    RunSpec spec;
    spec.settings = GetParam().settings;
    spec.calls.emplace_back(10, [] { RemoteValues::Instance->ShowInterstitial(); });
    spec.script = "11 pause\n14 resume\n";
    spec.seconds = 20;
    RunResult r = adstest::run(spec);
    auto closed = r.ads_with("closed", "interstitial");
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].net, GetParam().net);
    EXPECT_DOUBLE_EQ(closed[0].t, 18.0);  // 5 s of showing, 3 s of them away
    // The foreground's app-open ad cannot show over it.
    EXPECT_EQ(r.log_count("App open ad failed to show with error: Another ad is showing."), 1u);
}

INSTANTIATE_TEST_SUITE_P(Networks, BackgroundHold,
                         ::testing::Values(Held{"{}", "direct"},
                                           Held{R"({"Android_Priority": 2})", "mediation"}));

TEST(Background, AnAdShownWhileInTheForegroundRunsItsFullTime) {
    RunSpec spec;
    spec.calls.emplace_back(10, [] { RemoteValues::Instance->ShowInterstitial(); });
    spec.seconds = 20;
    RunResult r = adstest::run(spec);
    auto closed = r.ads_with("closed", "interstitial");
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_DOUBLE_EQ(closed[0].t, 15.0);
}

}  // namespace
