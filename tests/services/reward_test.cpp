// The revive path: a rewarded ad of either network that pays reaches the level's interface manager
// exactly once, on the game thread; one closed early or not watched to its end pays nothing.

#include <gtest/gtest.h>

#include <string>

#include "adsrun.h"
#include "services/googleadsmanager.h"
#include "services/remotevalues.h"

namespace {

using adstest::RunResult;
using adstest::RunSpec;

struct RewardCase {
    const char* name;
    int priority;
    const char* ads;     // nullptr: the bundled behaviour (5 s, watched)
    const char* script;  // what the player does after the ad shows at 10 s
    int revives;
    double closed_at;
};

class Reward : public ::testing::TestWithParam<RewardCase> {};

TEST_P(Reward, ReachesTheReviveOnlyWhenWatchedToItsEnd) {
    const RewardCase& c = GetParam();
    RunSpec spec;
    spec.settings = "{\"Android_Priority\": " + std::to_string(c.priority) + "}";
    if (c.ads) spec.ads = c.ads;
    spec.script = c.script;
    spec.calls.emplace_back(10, [] { RemoteValues::Instance->ShowRewardedVideo(); });
    spec.seconds = 18;
    RunResult r = adstest::run(spec);

    auto shows = r.ads_with("show", "rewarded");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].net, c.priority == 2 ? "mediation" : "direct");
    auto closed = r.ads_with("closed", "rewarded");
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_NEAR(closed[0].t, c.closed_at, 1e-6);
    EXPECT_EQ(r.ads_with("rewarded", "rewarded").size(), static_cast<size_t>(c.revives));
    EXPECT_EQ(r.revives.count, c.revives);
    EXPECT_TRUE(r.revives.all_on_game_thread);
    if (c.revives) {
        EXPECT_GE(r.logged_at("Ui_manager stand-in: GiveReward"), 15.0);
    }
}

const char* kDirectUnwatched = R"({"direct": {"kinds": {"rewarded": {"watched": false}}}})";
const char* kMediationUnwatched = R"({"mediation": {"kinds": {"rewarded": {"watched": false}}}})";

INSTANTIATE_TEST_SUITE_P(
    Cases, Reward,
    ::testing::Values(RewardCase{"DirectWatched", 0, nullptr, "", 1, 15.0},
                      RewardCase{"MediationWatched", 2, nullptr, "", 1, 15.0},
                      RewardCase{"DirectUnwatched", 0, kDirectUnwatched, "", 0, 12.5},
                      RewardCase{"MediationUnwatched", 2, kMediationUnwatched, "", 0, 12.5},
                      // AdClose pressed: the ad closes at once and pays nothing.
                      RewardCase{"DirectClosedEarly", 0, nullptr, "12 click AdClose\n", 0, 12.0},
                      RewardCase{"MediationClosedEarly", 2, nullptr, "12 click AdClose\n", 0, 12.0},
                      // Pressed in the very frame its time is up: it has been watched; it pays.
                      RewardCase{"ClosedAsItEnds", 0, nullptr, "15 click AdClose\n", 1, 15.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RewardOnce, AfterTheServicesSceneLoadsAgainEachRewardStillRevivesOnce) {
    for (int priority : {0, 2}) {
        SCOPED_TRACE("priority " + std::to_string(priority));
        RunSpec spec;
        spec.settings = "{\"Android_Priority\": " + std::to_string(priority) + "}";
        // A second copy of the services arrives with the scene; the first ones survive and stay in charge.
        RemoteValues* first = nullptr;
        spec.calls.emplace_back(5, [&first] {
            first = RemoteValues::Instance;
            engine::Engine::get().request_scene_load("AdsCheck");
        });
        spec.calls.emplace_back(10, [] { RemoteValues::Instance->ShowRewardedVideo(); });
        bool same_instance = false;
        spec.calls.emplace_back(16, [&] { same_instance = RemoteValues::Instance == first && first; });
        RunResult r = adstest::run(spec);

        EXPECT_TRUE(same_instance);
        EXPECT_EQ(r.log_count("Fetched Settings"), 2u);
        EXPECT_EQ(r.ads_with("rewarded", "rewarded").size(), 1u);
        EXPECT_EQ(r.revives.count, 1);
        // The direct network was initialised once: one start-up sequence, one banner.
        EXPECT_EQ(r.ads_with("load", "banner").size(), 1u);
    }
}

}  // namespace
