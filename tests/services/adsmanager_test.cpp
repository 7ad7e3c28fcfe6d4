// AdsManager's side of the mediation network: the exact line of every notification, the two that act
// (reward, interstitial shown), the answers of its show requests, and subscriptions made once a run.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "adsrun.h"
#include "engine/automation/trace.h"
#include "engine/sdk/adsystem.h"
#include "services/adsmanager.h"
#include "services/remotevalues.h"
#include "support/enginefixture.h"

namespace {

using engine::MediationAds;
using engine::MediationError;
using engine::MediationPlacement;

class MediationManager : public nstest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::Trace::set_listener([this](const std::string& line) { trace_.push_back(line); });
        // Clears the revive count left by an earlier test and notes this thread as the game
        // thread.
        adstest::reset_stand_in();
        // Everything fails to fill, so that the network itself raises nothing during a test.
        engine::AdsConfig cfg;
        ASSERT_TRUE(
            engine::AdsConfig::parse(R"({"mediation": {"defaults": {"fill": false}}})", "ads", &cfg).is_ok());
        ads_ = engine_->add_system(std::make_unique<engine::AdNetworks>(cfg));
        auto* root = make("RemoteValues");
        root->add_component<RemoteValues>();
        manager_ = make("AdManager", root)->add_component<AdsManager>();
        // Set after the component is added but before the first frame, which is early enough for
        // the network to start with it.
        manager_->AppKey = "test-key";
        make("Ui_manager")->add_component("Ui_manager");
        step(90);  // started; its loads have failed
        // The start lines are moved aside for the test that checks them, so that the others can
        // compare the whole of log_ with just their own lines.
        start_log_ = log_;
        log_.clear();
    }
    void TearDown() override {
        EngineFixture::TearDown();
        // The listener captures this fixture, so it must be removed before the fixture is
        // destroyed. Doing it after the base teardown lets trace lines written during that
        // teardown still reach a live trace_.
        engine::Trace::set_listener(nullptr);
    }
    MediationAds::Events& events() { return ads_->mediation().events; }

    engine::AdNetworks* ads_ = nullptr;
    AdsManager* manager_ = nullptr;
    std::vector<std::string> start_log_;
    // Collected from the beginning of SetUp, so it covers the network's start, when the key is in
    // use.
    std::vector<std::string> trace_;
};

// One event to raise and all that it may cause: the complete log in order, and the number of
// revives. An empty list of lines means that nothing may be logged.
struct Notice {
    const char* name;
    std::function<void(MediationAds::Events&)> raise;
    std::vector<std::string> lines;
    int revives = 0;
};

class MediationNotices : public MediationManager, public ::testing::WithParamInterface<Notice> {};

TEST_P(MediationNotices, WriteTheirLineOnTheGameThread) {
    // The event's handlers must not run inside raise(): the log stays empty until the next frame,
    // and only then do the lines and the revive appear.
    GetParam().raise(events());
    // Raised here, outside a network delivery: handed over to the next frame.
    EXPECT_TRUE(log_.empty());
    step(1);
    EXPECT_EQ(log_, GetParam().lines);
    // Checked for each notice, so one that should merely be logged fails here if it grants a
    // revive.
    EXPECT_EQ(adstest::stand_in_revives().count, GetParam().revives);
}

// The two short values make the spacing around them easy to see in the expected lines.
const MediationError kError{5, "d"};
// The reward line prints the amount and the second text, "Virtual Item"; the first text, the
// placement's name, appears in no expected line.
const MediationPlacement kPlacement{"DefaultRewardedVideo", "Virtual Item", 1};

// The texts are compared exactly, with their uneven spacing: some lines have "code :  5" with two
// spaces, others "code: 5", and the offerwall lines lack the [mediation] prefix. Don't tidy one
// side alone. Rewarded is the sole entry with a revive; its demand-only twin writes a line and
// leaves the count at 0.
INSTANTIATE_TEST_SUITE_P(
    Lines, MediationNotices,
    ::testing::Values(
        Notice{"Availability",
               [](auto& e) { e.rewarded_video_availability_changed.raise(true); },
               {"[mediation] I got RewardedVideoAvailabilityChangedEvent, value = True"}},
        Notice{"Rewarded",
               [](auto& e) { e.rewarded_video_ad_rewarded.raise(kPlacement); },
               {"[mediation] I got RewardedVideoAdRewardedEvent, amount = 1 name = Virtual Item",
                "Ui_manager stand-in: GiveReward"},
               1},
        Notice{"RewardedShowFailed",
               [](auto& e) { e.rewarded_video_ad_show_failed.raise(kError); },
               {"[mediation] I got RewardedVideoAdShowFailedEvent, code :  5, description : d"}},
        Notice{"RewardedClicked",
               [](auto& e) { e.rewarded_video_ad_clicked.raise(kPlacement); },
               {"[mediation] I got RewardedVideoAdClickedEvent, name = Virtual Item"}},
        Notice{"DemandOnlyRewardGrantsNothing",
               [](auto& e) { e.rewarded_video_ad_rewarded_demand_only.raise("inst-7"); },
               {"[mediation] I got RewardedVideoAdRewardedDemandOnlyEvent for instance: inst-7"}},
        Notice{"DemandOnlyLoadFailed",
               [](auto& e) { e.rewarded_video_ad_load_failed_demand_only.raise("inst-7", kError); },
               {"[mediation] I got RewardedVideoAdLoadFailedDemandOnlyEvent for instance: inst-7, code :  5, "
                "description : d"}},
        Notice{"OfferwallShowFailed",
               [](auto& e) { e.offerwall_show_failed.raise(kError); },
               {"I got OfferwallShowFailedEvent, code :  5, description : d"}},
        Notice{"OfferwallCredited",
               [](auto& e) {
                   e.offerwall_ad_credited.raise({{"credits", "3"}, {"totalCredits", "9"}});
               },
               {"I got OfferwallAdCreditedEvent, current credits = 3 totalCredits = 9"}},
        Notice{"OfferwallCreditedWithoutTotal",
               [](auto& e) {
                   // With totalCredits absent the handler writes nothing at all, not even the
                   // credits it did get.
                   e.offerwall_ad_credited.raise({{"credits", "3"}});
               },
               {}},
        Notice{"OfferwallAvailable",
               [](auto& e) { e.offerwall_available.raise(false); },
               {"I got OfferwallAvailableEvent, value = False"}},
        Notice{"InterstitialLoadFailed",
               [](auto& e) { e.interstitial_ad_load_failed.raise(kError); },
               {"[mediation] I got InterstitialAdLoadFailedEvent, code: 5, description : d"}},
        Notice{"InterstitialShowSucceededLoadsTheNext",
               [](auto& e) { e.interstitial_ad_show_succeeded.raise(); },
               {"[mediation] I got InterstitialAdShowSucceededEvent",
                "[mediation] LoadInterstitialButtonClicked"}},
        Notice{
            "DemandOnlyInterstitialLoadFailed",
            [](auto& e) { e.interstitial_ad_load_failed_demand_only.raise("i", kError); },
            {"[mediation] I got InterstitialAdLoadFailedDemandOnlyEvent for instance: i, error code: 5,error "
             "description : d"}},
        Notice{"DemandOnlyInterstitialShowFailed",
               [](auto& e) { e.interstitial_ad_show_failed_demand_only.raise("i", kError); },
               {"[mediation] I got InterstitialAdShowFailedDemandOnlyEvent for instance: i, error code :  "
                "5,error "
                "description : d"}},
        Notice{"DemandOnlyInterstitialOpened",
               [](auto& e) { e.interstitial_ad_opened_demand_only.raise("i"); },
               {"[mediation] I got InterstitialAdOpenedDemandOnlyEvent for instance: i"}},
        Notice{"BannerLoadFailed",
               [](auto& e) { e.banner_ad_load_failed.raise(kError); },
               {"[mediation] I got BannerAdLoadFailedEvent, code: 5, description : d"}},
        Notice{"BannerLeftApplication",
               [](auto& e) { e.banner_ad_left_application.raise(); },
               {"[mediation] I got BannerAdLeftApplicationEvent"}},
        Notice{"Impression",
               [](auto& e) {
                   // The two members are logged separately, the text form first and the raw data
                   // second, so one event gives two lines.
                   e.impression_success.raise({"text form", "{\"all\":1}"});
               },
               {"[mediation impression] I got ImpressionSuccessEvent ToString(): text form",
                "[mediation impression] I got ImpressionSuccessEvent allData: {\"all\":1}"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MediationManager, ShowsAnswerFalseWhenNothingIsReadyAndOnlyTheInterstitialReloads) {
    // Counted relative to what is already queued, so the test does not rely on the queue being
    // empty after the start.
    size_t loads_before = ads_->mediation().worker().queued();
    EXPECT_FALSE(manager_->ShowInterstitial());
    // A failed interstitial show asks for the next load itself, which is also why the log below
    // has a load line after "not ready yet".
    EXPECT_EQ(ads_->mediation().worker().queued(), loads_before + 1);  // exactly one new load
    EXPECT_FALSE(manager_->ShowRewardedVideo());
    EXPECT_EQ(ads_->mediation().worker().queued(), loads_before + 1);  // and nothing for the video
    // No frame is stepped in this test, so these five lines were written during the two calls; the
    // outcome of the new load is not among them.
    EXPECT_EQ(log_, (std::vector<std::string>{"[mediation] ShowInterstitialButtonClicked",
                                              "[mediation] the mediation interstitial is not ready yet",
                                              "[mediation] LoadInterstitialButtonClicked",
                                              "[mediation] ShowRewardedVideoButtonClicked",
                                              "[mediation] no mediation rewarded video is available"}));
}

TEST_F(MediationManager, PauseAndResumeAreLoggedAndForwarded) {
    engine_->set_application_paused(true);
    engine_->set_application_paused(false);
    // Both lines are there without a step, so the manager logs within the call and does not wait
    // for a frame.
    EXPECT_EQ(log_, (std::vector<std::string>{"[mediation] OnApplicationPause = True",
                                              "[mediation] OnApplicationPause = False"}));
}

TEST_F(MediationManager, SubscribesOnceARunHoweverOftenEnabledOrCopied) {
    // The baseline: one subscription from the manager that SetUp added.
    EXPECT_EQ(events().rewarded_video_ad_rewarded.size(), 1u);
    manager_->set_enabled(false);
    manager_->set_enabled(true);
    // A second manager in the same run must neither subscribe again nor take over Instance, as the
    // checks below show.
    make("Second")->add_component<AdsManager>();
    EXPECT_EQ(events().rewarded_video_ad_rewarded.size(), 1u);
    events().rewarded_video_ad_rewarded.raise(kPlacement);
    step(1);
    // Subscribing twice would show up here as 2: the player would be rewarded twice for one video.
    EXPECT_EQ(adstest::stand_in_revives().count, 1);
    EXPECT_EQ(AdsManager::Instance, manager_);
}

TEST_F(MediationManager, StartsTheNetworkWithTheApplicationKeyAndNeverWritesIt) {
    EXPECT_TRUE(ads_->mediation().initialized());
    // The entire start log in order. The load is requested during the start and its failure
    // follows; code 3 is the no-fill answer that the fixture's configuration brings about.
    EXPECT_EQ(
        start_log_,
        (std::vector<std::string>{
            "RemoteValues: no remote-settings service; the ad switches keep their defaults",
            "[mediation] mediation plugin version 4.2.0-sim",
            "[mediation] initialising the mediation ad network", "[mediation] LoadInterstitialButtonClicked",
            "[mediation] I got InterstitialAdLoadFailedEvent, code: 3, description : No fill"}));
    // Without this check the loop below would pass on an empty trace and prove nothing.
    ASSERT_FALSE(trace_.empty());
    for (const auto& l : trace_) EXPECT_EQ(l.find("test-key"), std::string::npos) << l;
}

// Works without the fixture, because the fixture sets a key before the first frame; here AppKey is
// left as the component has it.
TEST(MediationKey, WithoutAnApplicationKeyTheNetworkDoesNotStartAndEveryLoadFails) {
    engine::Log::set_stderr_enabled(false);
    std::vector<std::string> log;
    engine::Log::set_listener([&](std::string_view, std::string_view l) { log.emplace_back(l); });
    {
        // The engine lives in an inner block, so it is destroyed while the listener and the log it
        // writes to still exist.
        engine::Engine eng;
        eng.load_empty_scene("Test");
        auto* ads = eng.add_system(std::make_unique<engine::AdNetworks>());
        engine::create_object("AdManager")->add_component<AdsManager>();
        // The same 90 frames as in the fixture, enough for the load to be requested and its
        // failure to be delivered.
        for (int i = 0; i < 90; ++i) eng.step();
        EXPECT_FALSE(ads->mediation().initialized());
    }
    // The listener refers to the local log and would outlive it if left in place.
    engine::Log::set_listener(nullptr);
    // Searched for rather than compared as a whole log, so other start lines do not matter.
    EXPECT_NE(
        std::find(log.begin(), log.end(), "mediation ad network: initialisation failed: no application key"),
        log.end());
    // The load still gets an answer, but with code 508 in place of the 3 that an initialised
    // network without fill gives.
    EXPECT_NE(
        std::find(log.begin(), log.end(),
                  "[mediation] I got InterstitialAdLoadFailedEvent, code: 508, description : The SDK is not "
                  "initialised"),
        log.end());
}

}  // namespace
