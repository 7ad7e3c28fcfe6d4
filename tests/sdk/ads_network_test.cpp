// The two simulated ad networks: answers on the network's thread at the frame their latency fixes,
// full-screen ads and their close control, holding while the application is away, the next-frame
// executor, banners on screen, one full-screen ad at a time, repeatability and shutdown.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/automation/trace.h"
#include "engine/sdk/adsystem.h"
#include "engine/ui/uisystem.h"
#include "support/enginefixture.h"

namespace {

using engine::AdError;
using engine::AdKind;
using engine::AdRequest;
using engine::Dispatcher;
using engine::Time;

// Drives the direct and the mediation ad network inside a stepped engine and checks which event
// happens in which frame. A test configures latency and duration, makes requests between steps,
// and compares the ad events caught from the trace, counted from the frame of the request. Ad
// callbacks may run on the network's thread, so handlers pass their results to the game thread
// with Dispatcher::post or count in atomics. The engine runs 60 frames a second, so each expected
// frame number is a configured time multiplied by 60. The last two tests build their own engines
// to compare whole traces and to end with answers pending.
struct Ev {
    int64_t frame;
    std::string text;  // "net kind op unit"
};

class AdNets : public nstest::EngineFixture {
protected:
    // Has to be called first in each test, since the networks are built from the configuration
    // passed here. SetUp can't do it, as the texts differ from test to test.
    void start(const char* ads = "{}") {
        engine::AdsConfig cfg;
        engine::Status s = engine::AdsConfig::parse(ads, "ads", &cfg);
        ASSERT_TRUE(s.is_ok()) << s.message();
        ui_ = engine_->add_system(std::make_unique<engine::UiSystem>());
        nets_ = engine_->add_system(std::make_unique<engine::AdNetworks>(cfg));
        engine::Trace::set_listener([this](const std::string& line) {
            auto j = nlohmann::json::parse(line);
            // The trace carries other kinds of events too; only those of ads are kept.
            if (j["ev"] != "ad") return;
            std::string t = j["net"].get<std::string>() + " " + j["kind"].get<std::string>() + " " +
                            j["op"].get<std::string>() + " " + j["unit"].get<std::string>();
            events_.push_back({j["frame"].get<int64_t>(), t});
        });
    }
    void TearDown() override {
        // The listener holds a pointer to this fixture, so it is taken off before the engine shuts
        // down and can write more lines.
        engine::Trace::set_listener(nullptr);
        EngineFixture::TearDown();
    }
    // The frame the next step runs; calls made between steps belong to its start.
    static int64_t next_frame() { return Time::frame_count(); }
    engine::DirectAds& direct() { return nets_->direct(); }
    engine::MediationAds& mediation() { return nets_->mediation(); }
    // The events from frame `from` on, as "+FRAMES op" relative to it.
    std::vector<std::string> since(int64_t from) const {
        std::vector<std::string> out;
        for (const auto& e : events_)
            if (e.frame >= from) out.push_back("+" + std::to_string(e.frame - from) + " " + e.text);
        // An event in frame 115 seen from frame 100 reads "+15 direct interstitial loaded u".
        // Relative frames keep the expected lists independent of how many steps the loading took.
        return out;
    }
    std::optional<engine::UiRect> on_screen(const char* name) const {
        engine::GameObject* o = engine::find_object(name);
        // Empty when there is no object of that name, so a banner that is gone can be checked in
        // the same way as one that sits somewhere.
        return o ? ui_->screen_rect(*o) : std::nullopt;
    }
    // Loads an ad and steps the engine until it arrives, whichever of the load methods is passed
    // in. The result is null if no ad came within 120 steps, two seconds of game time, so the
    // configured latency has to fit in that.
    template <class T>
    std::shared_ptr<T> loaded(void (engine::DirectAds::*load)(const std::string&, const AdRequest&,
                                                              engine::DirectAds::LoadCallback<T>),
                              const std::string& unit) {
        std::shared_ptr<T> got;
        (direct().*load)(unit, AdRequest::Builder().build(),
                         [&got](std::shared_ptr<T> ad, std::optional<AdError>) {
                             // The callback may run while the loop below is reading `got`. Posting
                             // leaves the write to the dispatcher, and copying the pointer into
                             // the action keeps the ad alive until then.
                             Dispatcher::post([&got, ad] { got = ad; });
                         });
        for (int i = 0; i < 120 && !got; ++i) step();
        return got;
    }

    engine::UiSystem* ui_ = nullptr;
    engine::AdNetworks* nets_ = nullptr;
    std::vector<Ev> events_;
};

TEST_F(AdNets, ALoadAnswersOnTheNetworkThreadAtTheFrameOfItsLatency) {
    start(R"({"direct": {"defaults": {"latency": 0.25}}})");
    const auto game = std::this_thread::get_id();
    std::thread::id answered_on;
    bool success = false;
    int64_t handed_at = -1;
    // Read before the request, because a request made between steps counts as part of the frame
    // about to run.
    int64_t asked = next_frame();
    direct().load_interstitial("unit-a", AdRequest::Builder().build(),
                               [&](std::shared_ptr<engine::InterstitialAd> ad, std::optional<AdError> error) {
                                   answered_on = std::this_thread::get_id();
                                   success = ad && !error;
                                   // A slow handler changes nothing: the run waits for it.
                                   std::this_thread::sleep_for(std::chrono::milliseconds(30));
                                   Dispatcher::post([&] { handed_at = next_frame(); });
                               });
    // 0.25 seconds are 15 frames; the steps beyond that would bring out a second answer if there
    // were one.
    step(20);
    // An id that was never set also differs from the game thread's, so it is `success` that shows
    // the handler ran.
    EXPECT_NE(answered_on, game);
    EXPECT_TRUE(success);
    // The posted action runs in the same frame as the answer, not one later, even though the
    // handler slept for 30 milliseconds.
    EXPECT_EQ(handed_at, asked + 15);
    EXPECT_EQ(since(asked), (std::vector<std::string>{"+0 direct interstitial load unit-a",
                                                      "+15 direct interstitial loaded unit-a"}));
}

TEST_F(AdNets, AFailedLoadGivesItsErrorAndNoAd) {
    start(R"({"direct": {"units": {"unit-a": {"fill": false, "code": 2, "message": "Network error"}}}})");
    std::optional<AdError> error;
    // Starts as true, so that a false at the end can only have come from the handler.
    bool had_ad = true;
    direct().load_rewarded("unit-a", AdRequest::Builder().build(),
                           [&](std::shared_ptr<engine::RewardedAd> ad, std::optional<AdError> e) {
                               // The ad and the error are copied into the action because the
                               // callback's parameters are gone by the time it runs.
                               Dispatcher::post([&, ad, e] {
                                   had_ad = ad != nullptr;
                                   error = e;
                               });
                           });
    // 31 steps cover a latency of up to half a second: 30 frames, and the one in which the answer
    // comes.
    step(31);
    ASSERT_TRUE(error);
    EXPECT_FALSE(had_ad);
    EXPECT_EQ(error->to_string(), "Code: 2, Message: Network error, Domain: direct");
    // No ad unit at all is an invalid request, refused without waiting.
    std::optional<AdError> invalid;
    direct().load_interstitial("", AdRequest::Builder().build(),
                               [&](std::shared_ptr<engine::InterstitialAd>, std::optional<AdError> e) {
                                   Dispatcher::post([&, e] { invalid = e; });
                               });
    // A single step is enough, as this refusal doesn't wait for the unit's latency.
    step(1);
    ASSERT_TRUE(invalid);
    EXPECT_EQ(invalid->code, 1);
}

// One full-screen ad from show to close: the configuration, the kind, the events with their frames
// after the show, and how often the reward is paid.
struct Timeline {
    const char* name;
    const char* ads;
    AdKind kind;
    std::vector<std::string> events;
    int rewards;
};

class FullScreen : public AdNets, public ::testing::WithParamInterface<Timeline> {};

// Shows one ad of the given kind and lets it run out by itself. The shared checks come after the
// switch, because the two kinds have different types and only the rewarded one takes a reward
// handler.
TEST_P(FullScreen, OpensAtOnceAndClosesWhenItsTimeIsUp) {
    start(GetParam().ads);
    // Atomic because the reward handler may be called on the network's thread.
    std::atomic<int> rewards{0};
    int64_t shown;
    switch (GetParam().kind) {
        case AdKind::Interstitial: {
            auto ad = loaded(&engine::DirectAds::load_interstitial, "u");
            ASSERT_TRUE(ad && ad->can_show());
            shown = next_frame();
            ad->show();
            // An ad can be shown once: it stops being showable with the call itself, before a step
            // has run.
            EXPECT_FALSE(ad->can_show());
            break;
        }
        case AdKind::Rewarded: {
            auto ad = loaded(&engine::DirectAds::load_rewarded, "u");
            ASSERT_TRUE(ad);
            shown = next_frame();
            ad->show([&](engine::Reward r) {
                EXPECT_EQ(r.type, "coins");
                rewards++;
            });
            break;
        }
        default:
            FAIL();
    }
    // The screen is up without a step in between. The test's own pointer to the ad ended with its
    // case block above, yet the ad still has to play to its close.
    EXPECT_TRUE(engine::find_object("AdScreen")->active_self());
    // One second is 60 frames, so 130 steps leave room for a late or repeated event to spoil the
    // exact list below.
    step(130);
    EXPECT_EQ(since(shown), GetParam().events);
    EXPECT_EQ(rewards, GetParam().rewards);
    EXPECT_FALSE(engine::find_object("AdScreen"));
    EXPECT_FALSE(nets_->presenter().showing());
}

// No latency, so that the loading takes few steps, and one second on screen, which puts the close
// at +60.
const char* kOneSecond = R"({"direct": {"defaults": {"latency": 0, "duration": 1}}})";
const char* kUnwatched = R"({"direct": {"defaults": {"latency": 0, "duration": 1, "watched": false}}})";

// A reward is paid in the frame of the close but before it, so a game that acts on the close
// already knows of the reward. The names become part of the test names and so have to differ and
// hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FullScreen,
    ::testing::Values(Timeline{"Interstitial",
                               kOneSecond,
                               AdKind::Interstitial,
                               {"+0 direct interstitial show u", "+0 direct interstitial opened u",
                                "+0 direct interstitial impression u", "+0 direct interstitial paid u",
                                "+60 direct interstitial closed u"},
                               0},
                      Timeline{"RewardedWatched",
                               kOneSecond,
                               AdKind::Rewarded,
                               {"+0 direct rewarded show u", "+0 direct rewarded opened u",
                                "+0 direct rewarded impression u", "+0 direct rewarded paid u",
                                "+60 direct rewarded rewarded u", "+60 direct rewarded closed u"},
                               1},
                      // Not watched: it closes half-way, before it pays.
                      Timeline{"RewardedUnwatched",
                               kUnwatched,
                               AdKind::Rewarded,
                               {"+0 direct rewarded show u", "+0 direct rewarded opened u",
                                "+0 direct rewarded impression u", "+0 direct rewarded paid u",
                                "+30 direct rewarded closed u"},
                               0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdNets, TheCloseControlEndsARewardedAdEarlyWithoutItsReward) {
    start(kOneSecond);
    auto ad = loaded(&engine::DirectAds::load_rewarded, "u");
    ASSERT_TRUE(ad);
    std::atomic<int> rewards{0};
    ad->show([&](engine::Reward) { rewards++; });
    // Half of the ad's 60 frames, so the reward is still to come when the control is pressed.
    step(30);
    engine::GameObject* screen = engine::find_object("AdScreen");
    ASSERT_TRUE(screen);
    int64_t pressed = next_frame();
    std::string detail;
    EXPECT_EQ(ui_->click("AdClose", &detail), engine::UiSystem::ClickResult::Clicked) << detail;
    // The click closes the ad at once; no step is needed for the screen to go.
    EXPECT_FALSE(screen->active_self());
    // The reward would have been due 30 frames after the press. Going on for 60 shows that it was
    // cancelled and not just late.
    step(60);
    EXPECT_EQ(since(pressed), (std::vector<std::string>{"+0 direct rewarded closed u"}));
    EXPECT_EQ(rewards, 0);
    // With no ad showing, the control is gone from the screen.
    EXPECT_EQ(ui_->click("AdClose", &detail), engine::UiSystem::ClickResult::NotClickable);
}

// Whether the ad's time stops while the application is away, and the frame of the close that
// follows from it.
struct Away {
    bool pause_on_background;
    int closes_after;  // frames after the show
};

class Background : public AdNets, public ::testing::WithParamInterface<Away> {};

// The ad lasts 2 seconds, or 120 frames, and the application is away from frame 30 to frame 150.
// With the option on, those 120 frames don't count and the close comes at 120 + 120 = 240. With it
// off, the ad closes at 120, while the application is still away.
TEST_P(Background, TheShowingAdStandsStillWhileTheApplicationIsAwayIfTheOptionIsOn) {
    start(R"({"direct": {"defaults": {"latency": 0, "duration": 2}}})");
    std::vector<engine::AppState> states;
    direct().app_state_changed.add(
        [&](engine::AppState s) { Dispatcher::post([&, s] { states.push_back(s); }); });
    direct().set_pause_on_background(GetParam().pause_on_background);
    auto ad = loaded(&engine::DirectAds::load_interstitial, "u");
    ASSERT_TRUE(ad);
    int64_t shown = next_frame();
    ad->show();
    step(30);
    engine_->set_application_paused(true);
    step(120);
    engine_->set_application_paused(false);
    // Together with the steps before, this makes 350, well past the later of the two closes.
    step(200);
    auto closed = since(shown);
    ASSERT_FALSE(closed.empty());
    EXPECT_EQ(closed.back(), "+" + std::to_string(GetParam().closes_after) + " direct interstitial closed u");
    EXPECT_EQ(states,
              (std::vector<engine::AppState>{engine::AppState::Background, engine::AppState::Foreground}));
}

INSTANTIATE_TEST_SUITE_P(Option, Background, ::testing::Values(Away{true, 240}, Away{false, 120}));

// The notice and the executor are different routes: what the notice posts runs in the frame of the
// pause, while run_next_frame waits for the one after. Both happen while the application is still
// paused, so being away doesn't hold back the executor.
TEST_F(AdNets, TheExecutorRunsItsActionOnTheGameThreadInTheFrameAfterTheNotice) {
    start();
    const auto game = std::this_thread::get_id();
    int64_t noticed = -1, ran = -1;
    bool on_game_thread = false;
    direct().app_state_changed.add([&](engine::AppState) {
        Dispatcher::post([&] { noticed = next_frame(); });
        direct().run_next_frame([&, game] {
            ran = next_frame();
            on_game_thread = std::this_thread::get_id() == game;
        });
    });
    int64_t paused = next_frame();
    engine_->set_application_paused(true);
    step(3);
    EXPECT_EQ(noticed, paused);
    EXPECT_EQ(ran, paused + 1);
    EXPECT_TRUE(on_game_thread);
}

TEST_F(AdNets, OneFullScreenAdShowsAtATimeAcrossBothNetworks) {
    start(R"({"direct": {"defaults": {"latency": 0, "duration": 1}},
              "mediation": {"defaults": {"latency": 0, "duration": 1}}})");
    mediation().init("key");
    mediation().load_interstitial();
    auto ad = loaded(&engine::DirectAds::load_interstitial, "u");
    // Both networks have an ad ready before either is shown, so the refusal below can only come
    // from the screen being taken.
    ASSERT_TRUE(ad && mediation().is_interstitial_ready());
    std::vector<int> failures;
    mediation().events.interstitial_ad_show_failed.add(
        [&](engine::MediationError e) { Dispatcher::post([&, e] { failures.push_back(e.code); }); });
    ad->show();
    int64_t refused = next_frame();
    mediation().show_interstitial();
    step(2);
    EXPECT_EQ(failures, (std::vector<int>{engine::MediationAds::kCodeShowFailed}));
    EXPECT_TRUE(mediation().is_interstitial_ready());  // still there for later
    // The direct ad's own events fall in this same frame, so the list may hold more than the two
    // that matter.
    EXPECT_THAT(since(refused),
                ::testing::IsSupersetOf({"+0 mediation interstitial show DefaultInterstitial",
                                         "+0 mediation interstitial showfailed DefaultInterstitial"}));
    // With the two steps before, 62 have passed and the direct ad has closed after its 60. The
    // interstitial that was refused can now be shown without loading it again.
    step(60);
    mediation().show_interstitial();
    EXPECT_EQ(nets_->presenter().showing_net(), engine::AdNet::Mediation);
}

// The game asks for no rewarded video here: init starts the first load, and each close starts the
// next. Availability follows that cycle, true when one is loaded, false when it is shown and true
// again with its successor.
TEST_F(AdNets, TheMediationNetworkLoadsItsRewardedVideosItself) {
    start(R"({"mediation": {"defaults": {"latency": 0.5, "duration": 1}}})");
    std::vector<bool> availability;
    mediation().events.rewarded_video_availability_changed.add(
        [&](bool a) { Dispatcher::post([&, a] { availability.push_back(a); }); });
    int64_t began = next_frame();
    mediation().init("key");
    // The latency of 0.5 seconds is 30 frames, and the answer comes in the step after those.
    step(31);
    ASSERT_TRUE(mediation().is_rewarded_video_available());
    int64_t shown = next_frame();
    mediation().show_rewarded_video();
    EXPECT_FALSE(mediation().is_rewarded_video_available());
    // Covers the 60 frames of the video and the 30 in which the next one loads, with ten to spare.
    step(100);
    EXPECT_TRUE(mediation().is_rewarded_video_available());
    EXPECT_EQ(availability, (std::vector<bool>{true, false, true}));
    auto all = since(began);
    EXPECT_EQ(all.front(), "+0 mediation rewarded load DefaultRewardedVideo");
    auto from_show = since(shown);
    // The whole list is compared, so it also states that this network reports no "paid" event,
    // unlike the direct one.
    EXPECT_EQ(from_show, (std::vector<std::string>{"+0 mediation rewarded show DefaultRewardedVideo",
                                                   "+0 mediation rewarded opened DefaultRewardedVideo",
                                                   "+0 mediation rewarded impression DefaultRewardedVideo",
                                                   "+60 mediation rewarded rewarded DefaultRewardedVideo",
                                                   "+60 mediation rewarded closed DefaultRewardedVideo",
                                                   // the next one, asked for as this one closes
                                                   "+60 mediation rewarded load DefaultRewardedVideo",
                                                   "+90 mediation rewarded loaded DefaultRewardedVideo"}));
}

TEST_F(AdNets, BannersSitAtTheirAnchorsAndGoWhenDestroyedOrDropped) {
    start(R"({"direct": {"defaults": {"latency": 0}}, "mediation": {"defaults": {"latency": 0}}})");
    mediation().init("key");
    mediation().load_banner(engine::MediationBannerSize::banner(), engine::MediationBannerPosition::Bottom);
    step(2);
    // The screen is 1280 by 720: centred, a banner 320 wide starts at (1280 - 320) / 2 = 480, and
    // at the bottom a height of 50 starts at 720 - 50 = 670.
    EXPECT_EQ(on_screen("MediationBanner"), (engine::UiRect{480, 670, 320, 50}));
    // A second load takes the place of the first banner, so the one object is now found at the
    // top.
    mediation().load_banner(engine::MediationBannerSize::banner(), engine::MediationBannerPosition::Top);
    step(2);
    EXPECT_EQ(on_screen("MediationBanner"), (engine::UiRect{480, 0, 320, 50}));
    mediation().destroy_banner();
    step(1);
    EXPECT_FALSE(on_screen("MediationBanner"));

    auto view = direct().create_banner_view("b", engine::AdSize::banner(), engine::AdPosition::BottomRight);
    view->load(AdRequest::Builder().build());
    step(2);
    // In the right corner it starts at 1280 - 320 = 960.
    EXPECT_EQ(on_screen("DirectBanner"), (engine::UiRect{960, 670, 320, 50}));
    view.reset();  // dropped without destroy: its place on screen goes all the same
    step(2);
    EXPECT_FALSE(on_screen("DirectBanner"));
}

// One scripted sequence of requests; the trace it writes as "frame text" lines.
std::vector<std::string> run_sequence(bool jittery_handlers) {
    std::vector<std::string> lines;
    engine::Log::set_stderr_enabled(false);
    // Takes down each line of the trace, not only those of ads, so the comparison covers what the
    // rest of the engine writes as well.
    engine::Trace::set_listener([&](const std::string& l) { lines.push_back(l); });
    {
        engine::Engine eng;
        eng.load_empty_scene("Test");
        engine::AdsConfig cfg;
        EXPECT_TRUE(engine::AdsConfig::parse(R"({"direct": {"defaults": {"latency": 0.2, "duration": 1}},
                                                 "mediation": {"defaults": {"latency": 0.3, "duration": 1}}})",
                                             "ads", &cfg)
                        .is_ok());
        auto* nets = eng.add_system(std::make_unique<engine::AdNetworks>(cfg));
        // Sleeps for up to 8 milliseconds in the handlers, about half a frame, to shift the
        // threads against each other. Each thread has its own generator, so no lock between them
        // evens out the timing.
        auto jitter = [jittery_handlers] {
            thread_local std::mt19937 rng(7);
            if (jittery_handlers) std::this_thread::sleep_for(std::chrono::microseconds(rng() % 8000));
        };
        nets->mediation().events.interstitial_ad_ready.add(jitter);
        nets->mediation().events.rewarded_video_availability_changed.add([&](bool) { jitter(); });
        nets->direct().app_state_changed.add([&](engine::AppState) { jitter(); });
        std::shared_ptr<engine::InterstitialAd> held;
        nets->mediation().init("key");
        nets->mediation().load_interstitial();
        nets->direct().load_interstitial(
            "u", AdRequest::Builder().build(),
            [&](std::shared_ptr<engine::InterstitialAd> ad, std::optional<AdError>) {
                jitter();
                Dispatcher::post([&, ad] { held = ad; });
            });
        // Latencies of 0.2 and 0.3 seconds are 12 and 18 frames, so both ads are there by step 30.
        // The direct one shows for 60 frames with the application away for 30 of them, and is
        // closed by step 120 at the latest. The screen is therefore free for the mediation ad at
        // 150.
        for (int i = 0; i < 240; ++i) {
            if (i == 30 && held) held->show();
            if (i == 60) eng.set_application_paused(true);
            if (i == 90) eng.set_application_paused(false);
            if (i == 150) nets->mediation().show_interstitial();
            eng.step();
        }
    }
    // Taken off only after the block above has destroyed the engine, so lines written during its
    // shutdown are part of the trace too.
    engine::Trace::set_listener(nullptr);
    return lines;
}

TEST(AdNetsRepeatable, TheSameRequestsWriteTheSameTraceWhateverTheThreadsTiming) {
    auto calm = run_sequence(false);
    auto jittery = run_sequence(true);
    // Two empty traces would also be equal, so the first has to hold something.
    EXPECT_GT(calm.size(), 10u);
    EXPECT_EQ(calm, jittery);
}

TEST(AdNetsShutdown, AnswersStillOnTheirWayAreDroppedWithTheEngine) {
    engine::Log::set_stderr_enabled(false);
    // Declared outside the engine's block, because the callbacks refer to it and must not outlive
    // it.
    std::atomic<int> answers{0};
    {
        engine::Engine eng;
        eng.load_empty_scene("Test");
        engine::AdsConfig cfg;
        ASSERT_TRUE(
            engine::AdsConfig::parse(R"({"direct": {"defaults": {"latency": 30}}})", "ads", &cfg).is_ok());
        auto* nets = eng.add_system(std::make_unique<engine::AdNetworks>(cfg));
        for (int i = 0; i < 5; ++i)
            nets->direct().load_rewarded(
                "u" + std::to_string(i), AdRequest::Builder().build(),
                [&](std::shared_ptr<engine::RewardedAd>, std::optional<AdError>) { answers++; });
        // Ten frames out of the 1800 that a latency of 30 seconds takes, so the five answers are
        // still pending when the block ends.
        for (int i = 0; i < 10; ++i) eng.step();
    }
    // Read after the engine is gone: shutting down neither delivers the pending answers early nor
    // turns them into errors for the callbacks.
    EXPECT_EQ(answers, 0);
}

}  // namespace
