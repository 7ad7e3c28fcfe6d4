// Tiered ad unit identifiers ("Android_AdsHML"): loads walk from slot 0 to slot 2 when they fail, and
// stay on slot 2 when tiered mode is off.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adsrun.h"
#include "services/googleadsmanager.h"
#include "services/remotevalues.h"

namespace {

using adstest::AdOp;
using adstest::RunResult;
using adstest::RunSpec;

// The direct network's units among them.
std::vector<std::string> units(const std::vector<AdOp>& ops) {
    std::vector<std::string> out;
    // The operations keep their order, so the result can be compared with a whole expected walk
    // through the slots. Entries of the other network are dropped, because both networks record
    // into the same list.
    for (const auto& a : ops)
        if (a.net == "direct") out.push_back(a.unit);
    return out;
}

// Only the tier switch is given. The identifier keys are absent, so all three slots keep their
// scene values, the "nightshore-..." names expected below.
const char* kTiered = R"({"Android_AdsHML": true})";

TEST(Tiered, InterstitialSlotsZeroAndOneFailThenSlotTwoShowsAndReloadsFromSlotTwo) {
    RunSpec spec;
    spec.settings = kTiered;
    // The first two units fail with different codes, so each log line can be matched to its own
    // slot. The slot 2 unit is not listed and fills, which ends the walk there.
    spec.ads =
        R"({"direct": {"units": {"nightshore-interstitial-high": {"fill": false, "code": 3, "message": "No fill"},
                                        "nightshore-interstitial-mid": {"fill": false, "code": 2, "message": "Network error"}}}})";
    int index_after_close = -1;
    spec.calls.emplace_back(10, [] { RemoteValues::Instance->ShowInterstitial(); });
    // Read six seconds after the show, when the reload has been made. The lambda captures the
    // local by reference; that works because run() returns before the local goes out of scope.
    spec.calls.emplace_back(16, [&] { index_after_close = GoogleAdsManager::Instance->currentInterstitial; });
    RunResult r = adstest::run(spec);

    // The window ends at 10 s, where the show is asked for, so the reload that follows the show is
    // not counted with the first walk.
    auto loads = r.ads_with("load", "interstitial", 6, 10);  // the direct start-up's load is at 6.6 s
    EXPECT_EQ(units(loads),
              (std::vector<std::string>{"nightshore-interstitial-high", "nightshore-interstitial-mid",
                                        "nightshore-interstitial"}));
    // Each retry starts at the frame of the failure before it.
    ASSERT_EQ(loads.size(), 3u);
    // Half a second passes from a load to its failure: a first load at 6.6 s gives retries at
    // about 7.1 s and 7.6 s. The tolerance allows for rounding in the sums.
    EXPECT_NEAR(loads[1].t, loads[0].t + 0.5, 1e-6);
    EXPECT_NEAR(loads[2].t, loads[1].t + 0.5, 1e-6);
    EXPECT_EQ(r.log_count("Interstitial ad failed to load an ad with error : Code: 3, Message: No fill"), 1u);
    EXPECT_EQ(
        r.log_count("Interstitial ad failed to load an ad with error : Code: 2, Message: Network error"), 1u);
    auto shows = r.ads_with("show", "interstitial");
    // The count is asserted, not just expected, since the next line reads element 0.
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].unit, "nightshore-interstitial");
    // Its close reloads from slot 2: the index stays there.
    EXPECT_EQ(units(r.ads_with("load", "interstitial", 10.1)),
              (std::vector<std::string>{"nightshore-interstitial"}));
    EXPECT_EQ(index_after_close, 2);
}

TEST(Tiered, AllThreeRewardedSlotsFailThenNothingUntilTheNextShowStartsAtSlotZero) {
    RunSpec spec;
    spec.settings = kTiered;
    // A rule on the kind covers all its units, so every rewarded slot fails, slot 2 included.
    spec.ads = R"({"direct": {"kinds": {"rewarded": {"fill": false}}}})";
    int index_after_chain = -1;
    spec.calls.emplace_back(12, [&] { index_after_chain = GoogleAdsManager::Instance->currentRewarded; });
    // The show comes eight seconds after the index is read, so the loads before 20 s belong to the
    // first chain and the one at 20 s to the show.
    spec.calls.emplace_back(20, [] { RemoteValues::Instance->ShowRewardedVideo(); });
    RunResult r = adstest::run(spec);

    EXPECT_EQ(units(r.ads_with("load", "rewarded", 0, 20)),
              (std::vector<std::string>{"nightshore-rewarded-high", "nightshore-rewarded-mid",
                                        "nightshore-rewarded"}));
    EXPECT_EQ(r.log_count("Rewarded ad failed to load an ad with error : ", 0, 20), 3u);
    // After slot 2 fails the index goes back to 0 instead of staying at 2. The starting value of
    // -1 would show that the call at 12 s never ran.
    EXPECT_EQ(index_after_chain, 0);
    // The show finds no direct video (the mediation network's shows instead): the direct manager
    // starts again at slot 0.
    EXPECT_EQ(units(r.ads_with("load", "rewarded", 20, 20.01)),
              (std::vector<std::string>{"nightshore-rewarded-high"}));
}

TEST(Tiered, TheRemoteSlotsAreTheOnesTriedFirst) {
    RunSpec spec;
    spec.settings = R"({"Android_AdsHML": true, "HCP_no": "remote-high", "MCP_no": "remote-mid"})";
    spec.ads = R"({"direct": {"units": {"remote-high": {"fill": false}}}})";
    spec.seconds = 10;
    RunResult r = adstest::run(spec);
    // "remote-high" fails and "remote-mid" is not listed as failing, so the walk ends at slot 1
    // and slot 2 is never loaded. Without the remote keys the scene's -high and -mid names would
    // stand here.
    EXPECT_EQ(units(r.ads_with("load", "interstitial")),
              (std::vector<std::string>{"remote-high", "remote-mid"}));
}

TEST(Tiered, ABannerThatFailsIsCreatedAgainHiddenOnTheNextSlot) {
    RunSpec spec;
    spec.settings = kTiered;
    spec.ads = R"({"direct": {"units": {"nightshore-banner-high": {"fill": false}}}})";
    spec.seconds = 5;
    RunResult r = adstest::run(spec);
    std::vector<std::string> ops;
    // Every banner operation is kept, not just the loads, because the order is the point: each
    // banner is hidden before it loads, and the failed one is destroyed before the next slot's is
    // created.
    for (const auto& a : r.ads(0, 5))
        if (a.kind == "banner") ops.push_back(a.op + " " + a.unit);
    EXPECT_EQ(ops,
              (std::vector<std::string>{"hide nightshore-banner-high", "load nightshore-banner-high",
                                        "failed nightshore-banner-high", "destroy nightshore-banner-high",
                                        "hide nightshore-banner-mid", "load nightshore-banner-mid",
                                        "loaded nightshore-banner-mid", "impression nightshore-banner-mid",
                                        "paid nightshore-banner-mid"}));
}

TEST(TieredOff, EveryLoadUsesSlotTwoAndAFailureIsNotRetried) {
    RunSpec spec;
    // All three kinds fail on every unit, so any retry would show up as an extra load in the lists
    // below.
    spec.ads = R"({"direct": {"kinds": {"interstitial": {"fill": false}, "rewarded": {"fill": false},
                                        "banner": {"fill": false}}}})";
    spec.calls.emplace_back(10, [] { RemoteValues::Instance->AdmobOnly(); });
    RunResult r = adstest::run(spec);
    // Both loads name the slot 2 unit. A walk through the slots would bring in the -high or -mid
    // names.
    EXPECT_EQ(units(r.ads_with("load", "interstitial")),
              (std::vector<std::string>{"nightshore-interstitial", "nightshore-interstitial"}));
    EXPECT_EQ(units(r.ads_with("load", "rewarded")), (std::vector<std::string>{"nightshore-rewarded"}));
    EXPECT_EQ(units(r.ads_with("load", "banner")), (std::vector<std::string>{"nightshore-banner"}));
    // Untiered interstitial failures write no line; rewarded ones do.
    EXPECT_EQ(r.log_count("Interstitial ad failed"), 0u);
    EXPECT_EQ(r.log_count("Rewarded ad failed to load an ad with error : "), 1u);
}

}  // namespace
