// The two remote switches that turn the routed ads off ("Android_Ads", "Android_Ads_Revi_11"): every
// guarded operation is silent, the doors to the mediation manager and the reward still work.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adsrun.h"
#include "services/remotevalues.h"

namespace {

using adstest::RunResult;
using adstest::RunSpec;

class AdsSwitchedOff : public ::testing::TestWithParam<const char*> {};

TEST_P(AdsSwitchedOff, GuardedOperationsAreSilentAndTheOthersWork) {
    RunSpec spec;
    spec.settings = std::string("{\"") + GetParam() + "\": true}";
    // Guarded, one a second from 10 s; nothing may reach a network then.
    const std::vector<void (RemoteValues::*)()> guarded{
        &RemoteValues::ShowBanner,       &RemoteValues::HideBanner, &RemoteValues::ShowLoadingAd,
        &RemoteValues::HideLoadingAd,    &RemoteValues::AdmobOnly,  &RemoteValues::ShowInterstitial,
        &RemoteValues::ShowRewardedVideo};
    double t = 10;
    for (auto op : guarded) spec.calls.emplace_back(t++, [op] { (RemoteValues::Instance->*op)(); });
    // Unguarded.
    spec.calls.emplace_back(20, [] { RemoteValues::Instance->ShowISinterstitial(); });
    spec.calls.emplace_back(30, [] { RemoteValues::Instance->showISrewarded(); });
    spec.calls.emplace_back(40, [] { RemoteValues::Instance->ShowISBanner(); });
    spec.calls.emplace_back(42, [] { RemoteValues::Instance->HideISBanner(); });
    spec.calls.emplace_back(44, [] { RemoteValues::Instance->GiveReward(); });
    RunResult r = adstest::run(spec);

    EXPECT_TRUE(r.ads(10, 18).empty()) << r.ads(10, 18).front().text();
    auto shows = r.ads_with("show");
    ASSERT_EQ(shows.size(), 2u);
    EXPECT_EQ(shows[0].text(), "mediation interstitial show DefaultInterstitial");
    EXPECT_EQ(shows[1].text(), "mediation rewarded show DefaultRewardedVideo");
    EXPECT_EQ(r.ads_with("load", "banner", 40, 41).size(), 1u);
    EXPECT_EQ(r.ads_with("destroy", "banner", 42, 43).size(), 1u);
    // Both mediation ads ran their course: the rewarded one paid (30 + 5 s), and so did GiveReward.
    EXPECT_EQ(r.ads_with("rewarded", "rewarded").size(), 1u);
    EXPECT_EQ(r.revives.count, 2);
}

TEST_P(AdsSwitchedOff, NoAppOpenAdOnReturningToTheForeground) {
    RunSpec spec;
    spec.settings = std::string("{\"") + GetParam() + "\": true}";
    spec.script = "12 pause\n13 resume\n";
    spec.seconds = 16;
    RunResult r = adstest::run(spec);
    EXPECT_GE(r.logged_at("App State is Foreground"), 13.0);
    EXPECT_TRUE(r.ads_with("show").empty());
}

INSTANTIATE_TEST_SUITE_P(Switches, AdsSwitchedOff, ::testing::Values("Android_Ads", "Android_Ads_Revi_11"));

TEST(AdsSwitches, FalseLetsTheRoutedAdsRun) {
    RunSpec spec;
    spec.settings = R"({"Android_Ads": false, "Android_Ads_Revi_11": false})";
    spec.calls.emplace_back(10, [] { RemoteValues::Instance->ShowInterstitial(); });
    RunResult r = adstest::run(spec);
    EXPECT_EQ(r.ads_with("show", "interstitial", 10, 10.1).size(), 1u);
}

}  // namespace
