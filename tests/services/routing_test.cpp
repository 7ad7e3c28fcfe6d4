// Ad routing: which source RemoteValues asks, in which order, for each remote "Android_Priority", and
// the operations that go to one network whatever the priority.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adsrun.h"
#include "services/remotevalues.h"

namespace {

using adstest::AdOp;
using adstest::RunResult;
using adstest::RunSpec;

std::vector<std::string> nets(const std::vector<AdOp>& ops) {
    std::vector<std::string> out;
    for (const auto& a : ops) out.push_back(a.net);
    return out;
}

std::vector<std::string> texts(const std::vector<AdOp>& ops) {
    std::vector<std::string> out;
    for (const auto& a : ops) out.push_back(a.text());
    return out;
}

// The requests among them (what the game asked the networks for).
std::vector<std::string> requests(const std::vector<AdOp>& ops) {
    std::vector<std::string> out;
    for (const auto& a : ops)
        if (a.op == "load" || a.op == "show" || a.op == "hide" || a.op == "destroy") out.push_back(a.text());
    return out;
}

void call_at(RunSpec& spec, double t, void (RemoteValues::*op)()) {
    spec.calls.emplace_back(t, [op] { (RemoteValues::Instance->*op)(); });
}

const char* kMediationEmpty = R"({"mediation": {"kinds": {"interstitial": {"fill": false},
                                                          "rewarded": {"fill": false}}}})";
const char* kDirectEmpty = R"({"direct": {"kinds": {"interstitial": {"fill": false},
                                                    "rewarded": {"fill": false}}}})";
const char* kBothEmpty =
    R"({"direct": {"defaults": {"fill": false}}, "mediation": {"defaults": {"fill": false}}})";

struct Case {
    int priority;
    const char* ads;  // nullptr: everything fills
    std::vector<std::string> interstitial_shows, rewarded_shows;
    std::vector<std::string> banner_show, banner_hide;
};

class Routing : public ::testing::TestWithParam<Case> {};

// Everything has loaded by 10 s (settings at 0.5 s, the direct start-up sequence's last loads at 8.6 s).
TEST_P(Routing, AsksTheSourcesInPriorityOrder) {
    const Case& c = GetParam();
    RunSpec spec;
    spec.settings = R"({"Android_Priority": )" + std::to_string(c.priority) + "}";
    if (c.ads) spec.ads = c.ads;
    call_at(spec, 10, &RemoteValues::ShowInterstitial);
    call_at(spec, 20, &RemoteValues::ShowRewardedVideo);
    call_at(spec, 30, &RemoteValues::ShowBanner);
    call_at(spec, 32, &RemoteValues::HideBanner);
    RunResult r = adstest::run(spec);

    EXPECT_EQ(nets(r.ads_with("show", "interstitial", 10, 10.1)), c.interstitial_shows);
    EXPECT_EQ(nets(r.ads_with("show", "rewarded", 20, 20.1)), c.rewarded_shows);
    EXPECT_EQ(texts(r.ads(30, 30.01)), c.banner_show);
    EXPECT_EQ(texts(r.ads(32, 32.01)), c.banner_hide);
}

const std::vector<std::string> kDirectBannerShow{"direct banner show nightshore-banner"};
const std::vector<std::string> kDirectBannerHide{"direct banner hide nightshore-banner"};
const std::vector<std::string> kMediationBannerLoad{"mediation banner load DefaultBanner"};
const std::vector<std::string> kMediationBannerDestroy{"mediation banner destroy DefaultBanner"};
const std::vector<std::string> kDirect{"direct"}, kMediation{"mediation"}, kNone{};

INSTANTIATE_TEST_SUITE_P(
    Priorities, Routing,
    ::testing::Values(Case{0, nullptr, kDirect, kDirect, kDirectBannerShow, kDirectBannerHide},
                      Case{1, nullptr, kMediation, kMediation, kDirectBannerShow, kDirectBannerHide},
                      Case{2, nullptr, kMediation, kMediation, kMediationBannerLoad, kMediationBannerDestroy},
                      Case{3, nullptr, kDirect, kDirect, kDirectBannerShow, kDirectBannerHide},
                      Case{-1, nullptr, kDirect, kDirect, kDirectBannerShow, kDirectBannerHide},
                      // The first source has nothing ready: the second is asked in the same call,
                      // except with priority 2, which asks the mediation source only.
                      Case{1, kMediationEmpty, kDirect, kDirect, kDirectBannerShow, kDirectBannerHide},
                      Case{2, kMediationEmpty, kNone, kNone, kMediationBannerLoad, kMediationBannerDestroy},
                      Case{0, kDirectEmpty, kMediation, kMediation, kDirectBannerShow, kDirectBannerHide},
                      Case{-1, kDirectEmpty, kMediation, kMediation, kDirectBannerShow, kDirectBannerHide},
                      // Nothing fills: the direct banner view exists all the same (its load failed), so it is
                      // asked to show and hide; nothing appears.
                      Case{0, kBothEmpty, kNone, kNone, kDirectBannerShow, kDirectBannerHide}));

TEST(RoutingFallback, ASourceWithNothingReadyStartsItsOwnReload) {
    // Priority 1 with no mediation interstitial: the mediation manager asks its network for one and
    // the direct one shows, all in the same frame.
    RunSpec spec;
    spec.settings = R"({"Android_Priority": 1})";
    spec.ads = kMediationEmpty;
    call_at(spec, 10, &RemoteValues::ShowInterstitial);
    spec.seconds = 17;
    RunResult r = adstest::run(spec);
    ASSERT_EQ(requests(r.ads(10, 10.01)),
              (std::vector<std::string>{"mediation interstitial load DefaultInterstitial",
                                        "direct interstitial show nightshore-interstitial"}));
    // The direct interstitial closes after its 5 s and exactly one new load follows.
    EXPECT_EQ(texts(r.ads_with("load", "interstitial", 10.1, 16)),
              (std::vector<std::string>{"direct interstitial load nightshore-interstitial"}));
}

TEST(RoutingFixedNetwork, LoadingAdAndAdmobOnlyUseTheDirectNetworkWhateverThePriority) {
    RunSpec spec;
    spec.settings = R"({"Android_Priority": 2})";
    call_at(spec, 10, &RemoteValues::ShowLoadingAd);
    call_at(spec, 11, &RemoteValues::HideLoadingAd);
    call_at(spec, 12, &RemoteValues::AdmobOnly);
    RunResult r = adstest::run(spec);
    EXPECT_EQ(texts(r.ads(10, 10.01)),
              (std::vector<std::string>{"direct rect show nightshore-loading-rect"}));
    EXPECT_EQ(texts(r.ads(11, 11.01)),
              (std::vector<std::string>{"direct rect hide nightshore-loading-rect"}));
    EXPECT_EQ(requests(r.ads(12, 12.01)),
              (std::vector<std::string>{"direct interstitial show nightshore-interstitial"}));
}

TEST(RoutingBanner, ShowBannerBeforeTheDirectBannerExistsDoesNothing) {
    // The direct banner is created 2 s after the network's start-up (about 2.6 s into the run).
    RunSpec spec;
    call_at(spec, 1, &RemoteValues::ShowBanner);
    spec.seconds = 3;
    RunResult r = adstest::run(spec);
    EXPECT_TRUE(r.ads_with("show", "banner").empty());
    EXPECT_FALSE(r.ads_with("load", "banner", 2.5, 3).empty());
}

TEST(RoutingBanner, PriorityTwoLoadsANewMediationBannerAtEachShow) {
    RunSpec spec;
    spec.settings = R"({"Android_Priority": 2})";
    call_at(spec, 10, &RemoteValues::ShowBanner);
    call_at(spec, 12, &RemoteValues::ShowBanner);
    call_at(spec, 14, &RemoteValues::HideBanner);
    RunResult r = adstest::run(spec);
    EXPECT_EQ(texts(r.ads(9.9, 20)),
              (std::vector<std::string>{
                  "mediation banner load DefaultBanner", "mediation banner loaded DefaultBanner",
                  "mediation banner load DefaultBanner", "mediation banner loaded DefaultBanner",
                  "mediation banner destroy DefaultBanner"}));
}

}  // namespace
