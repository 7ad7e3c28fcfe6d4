// The level's interface: the introduction, the dialog chain's OK presses and their interstitials, the
// periodic ad break and what cancels it, pause and resume, home and replay, the end panels, the revive
// load, and the gun and torch toggles.

#include <gtest/gtest.h>

#include "engine/audio/audiolistener.h"
#include "engine/nav/navmeshagent.h"
#include "engine/storage/prefs.h"
#include "game/level_fixture.h"
#include "game/storedkeys.h"

namespace leveltest {
namespace {

constexpr double kFrame = 1.0 / 60;

class LevelDialogs : public LevelFixture {
protected:
    // The monster's mind stays out of these tests (it would come for a player who stands still); its
    // navigation agent, which dialogs and pause stop, is still there.
    void open_level() {
        LevelFixture::open_level();
        if (!HasFatalFailure()) monster().set_enabled(false);
    }
    // Unscaled times of the trace, as seconds since the level loaded.
    std::vector<double> since_load(const std::vector<double>& ts) const {
        std::vector<double> out;
        for (double t : ts) out.push_back(t - level_loaded_at_);
        return out;
    }
    // Runs until `seconds` after the level loaded.
    void run_to(double seconds) { run(level_loaded_at_ + seconds - engine_->clock().unscaled); }
    bool monster_stopped() const { return monster().AI_Player->is_stopped(); }
};

void ExpectTimes(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size()) << ::testing::PrintToString(got);
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 2 * kFrame) << "entry " << i;
}

TEST_F(LevelDialogs, TheIntroductionTypesFourLinesFiveSecondsApartAndTheControlsComeAt16s) {
    open_level();
    EXPECT_TRUE(active("TextDialog"));
    EXPECT_FALSE(active("ControlPanel"));
    EXPECT_FALSE(active("TextOkBtn"));
    run_to(80);

    const auto lines = dialog_lines();
    ASSERT_GE(lines.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i].text, ui().Dialog[i]) << "line " << i << " is typed whole";
        EXPECT_NEAR(lines[i].t - level_loaded_at_, 5.0 * static_cast<double>(i), 2 * kFrame);
    }
    EXPECT_EQ(lines.size(), 4u) << "nothing else is typed without the player";
    ExpectTimes(since_load(shown_at("Canvas/ControlPanel")), {16});
    ExpectTimes(since_load(shown_at("Canvas/TextDialog/TextOkBtn")), {16});
    // The periodic interstitial started at 16 s: its ad pause dialog 60 s later, the advertisement 3 s after.
    ExpectTimes(since_load(shown_at("Canvas/AdsLoadingDialog")), {76});
    EXPECT_FALSE(active("AdsLoadingDialog"));
    ASSERT_EQ(interstitials(), 1);
    EXPECT_NEAR(events("ad", "op", "show").back()["t"].get<double>() - level_loaded_at_, 79, 2 * kFrame);
    ASSERT_EQ(events("analytics").size(), 1u);
    EXPECT_EQ(events("analytics")[0]["status"], "start");
}

TEST_F(LevelDialogs, OkAsksForAnInterstitialOnlyAfterTheLinesThatSetTheFlag) {
    open_level();
    run_to(17);
    // The OK press of the introduction asks for none.
    ASSERT_TRUE(click("TextOkBtn"));
    EXPECT_FALSE(active("TextDialog")) << "the OK control's press closes the panel";
    EXPECT_TRUE(active("ControlPanel"));
    run(6);
    EXPECT_EQ(interstitials(), 0);

    // Each case opens a dialog as its trigger would, waits for it, presses OK; between them an
    // interstitial has time to close and the next to load.
    struct Case {
        void (Ui_manager::*open)();
        double wait;  // before OK can be pressed
        int asked;    // interstitials asked by the OK press
    };
    const std::vector<Case> cases = {
        {&Ui_manager::WaitforDialog4, 10.5, 1},  // line 5 sets the flag
        {&Ui_manager::WaitforDialog8, 1, 0},     // keeps it as the last OK left it: cleared
        {&Ui_manager::WaitforDialog9, 1, 1},     {&Ui_manager::WaitforDialog6, 10.5, 1},
        {&Ui_manager::WaitforDialog10, 10.5, 1}, {&Ui_manager::WaitforDialog12, 1, 1},
        {&Ui_manager::WaitforDialog13, 1, 1},    {&Ui_manager::WaitforDialog14, 1, 1},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        (ui().*cases[i].open)();
        EXPECT_TRUE(active("TextDialog")) << "case " << i;
        EXPECT_FALSE(active("ControlPanel")) << "case " << i;
        EXPECT_TRUE(monster_stopped()) << "case " << i << ": an open dialog holds the monster";
        run(cases[i].wait);
        const int before = interstitials();
        ASSERT_TRUE(click("TextOkBtn")) << "case " << i;
        EXPECT_FALSE(monster_stopped()) << "case " << i;
        EXPECT_TRUE(active("ControlPanel")) << "case " << i;
        run(7);
        EXPECT_EQ(interstitials() - before, cases[i].asked) << "case " << i;
    }
}

TEST_F(LevelDialogs, TimedLinesHideTheOkControlUntilTheirFollowUp) {
    open_level();
    run_to(17);
    ASSERT_TRUE(click("TextOkBtn"));
    for (auto [open, follow] :
         {std::pair{&Ui_manager::WaitforDialog4, 5}, std::pair{&Ui_manager::WaitforDialog6, 7},
          std::pair{&Ui_manager::WaitforDialog10, 11}}) {
        (ui().*open)();
        EXPECT_FALSE(active("TextOkBtn"));
        EXPECT_FALSE(click("TextOkBtn"));
        run(10 - 2 * kFrame);
        EXPECT_FALSE(active("TextOkBtn"));
        run(4 * kFrame);
        EXPECT_TRUE(active("TextOkBtn"));
        EXPECT_TRUE(ui().TextDialogAdsCheck);
        const std::string typed = dialog_lines().back().text;
        EXPECT_EQ(ui().Dialog[static_cast<size_t>(follow)].rfind(typed, 0), 0u) << typed;
        ASSERT_TRUE(click("TextOkBtn"));
        run(7);
    }
}

TEST_F(LevelDialogs, PeriodicSchedulesAddUpUntilADialogCancelsThemAllButAPendingAdvertisement) {
    open_level();
    run_to(20);
    // The 16 s schedule and the one the OK press starts now run side by side.
    ASSERT_TRUE(click("TextOkBtn"));
    run_to(77);
    ExpectTimes(since_load(shown_at("Canvas/AdsLoadingDialog")), {76});
    // An opening cancels every schedule; the advertisement the dialog announced still comes.
    ui().WaitforDialog8();
    run_to(200);
    ExpectTimes(since_load(shown_at("Canvas/AdsLoadingDialog")), {76});
    EXPECT_FALSE(active("AdsLoadingDialog"));
    EXPECT_EQ(interstitials(), 1);

    // Without a dialog both schedules go on: 80 and 140 s of game time from the OK press, 136 from 16 s;
    // each advertisement (5 s, from 79 and 83 s of game time) holds the level's time.
    open_level();
    run_to(20);
    ASSERT_TRUE(click("TextOkBtn"));
    clear_trace();
    run_to(156);
    ExpectTimes(since_load(shown_at("Canvas/AdsLoadingDialog")), {76, 80 + 5, 136 + 10, 140 + 15});
}

TEST_F(LevelDialogs, PauseStopsSoundAndTheMonsterButNotTimeAndResumeShowsTheAdBreakEvery10s) {
    open_level();
    run_to(20);
    ASSERT_TRUE(click("TextOkBtn"));
    run_to(30);
    ASSERT_TRUE(click("PauseBtn"));
    EXPECT_TRUE(active("PausePanel"));
    EXPECT_TRUE(engine::AudioListener::paused());
    EXPECT_TRUE(monster_stopped());
    EXPECT_EQ(events("ad", "kind", "rect").back()["op"], "show") << "the loading advertisement";
    EXPECT_EQ(interstitials(), 1);
    // The interstitial pause asks for holds time while it shows (5 s); then pause leaves it running.
    EXPECT_EQ(engine::Time::time_scale(), 0.0f);
    const double gt = level_time();
    wait_out_ad();
    EXPECT_NEAR(engine_->clock().unscaled - level_loaded_at_, 35, 0.05);
    EXPECT_EQ(engine::Time::time_scale(), 1.0f);
    EXPECT_TRUE(engine::AudioListener::paused()) << "still paused";
    run_to(100);
    EXPECT_NEAR(level_time() - gt, 65, 0.1) << "game time runs on";
    EXPECT_TRUE(shown_at("Canvas/AdsLoadingDialog").empty()) << "pause cancels the periodic interstitial";

    ASSERT_TRUE(click("ResumeBtn"));
    EXPECT_FALSE(active("PausePanel"));
    EXPECT_FALSE(engine::AudioListener::paused());
    EXPECT_FALSE(monster_stopped());
    EXPECT_EQ(events("ad", "kind", "rect").back()["op"], "hide");
    // Each break's advertisement (5 s) holds the level's time.
    run_to(141);
    ExpectTimes(since_load(shown_at("Canvas/AdsLoadingDialog")), {110, 120 + 5, 130 + 10});
}

TEST_F(LevelDialogs, HomeAndReplayResetTheProgressAndLoadFiveSecondsLater) {
    struct Case {
        const char* control;
        const char* scene;
        bool audio_paused_while_waiting;
    };
    for (const Case& c : {Case{"HomeBtn", "MainMenu", false}, Case{"ReplyBtn", "GamePlay", true}}) {
        SCOPED_TRACE(c.control);
        open_level();
        engine::Prefs::set_int("GunInHand", 1);
        engine::Prefs::set_int("DetectObjIndex5", 1);
        run_to(17);
        ASSERT_TRUE(click("TextOkBtn"));
        ASSERT_TRUE(click("PauseBtn"));
        // From the game-over panel too, where time stands still.
        ui().GameOverDialog();
        clear_trace();
        ASSERT_TRUE(click(c.control));
        EXPECT_EQ(engine::Time::time_scale(), 1.0f);
        EXPECT_EQ(engine::AudioListener::paused(), c.audio_paused_while_waiting);
        EXPECT_TRUE(active("LoadingCross"));
        for (const char* key : keys::Progress) EXPECT_EQ(engine::Prefs::get_int(key, -1), 0) << key;
        EXPECT_EQ(events("pref").size(), keys::Progress.size());
        run(5 - 2 * kFrame);
        EXPECT_TRUE(events("scene").empty());
        run(4 * kFrame);
        ASSERT_EQ(events("scene").size(), 1u);
        EXPECT_EQ(events("scene")[0]["name"], c.scene);
    }
}

TEST_F(LevelDialogs, TheEndPanelsStopTimeReportTheRunAndAskForAnInterstitial) {
    open_level();
    run_to(17);
    ASSERT_TRUE(click("TextOkBtn"));
    run(6);
    ui().GameOverDialog();
    EXPECT_EQ(engine::Time::time_scale(), 0.0f);
    EXPECT_TRUE(active("GameOverPanel"));
    EXPECT_EQ(events("analytics").back()["status"], "fail");
    EXPECT_EQ(interstitials(), 1);
    EXPECT_TRUE(ui().is_invoking("Waitforads")) << "game over leaves the schedule, which time holds";

    open_level();
    run_to(17);
    ASSERT_TRUE(click("TextOkBtn"));
    run(6);
    clear_trace();
    ui().TheEndDialog();
    EXPECT_EQ(engine::Time::time_scale(), 0.0f);
    EXPECT_TRUE(active("TheEnd"));
    ASSERT_EQ(events("analytics").size(), 1u);
    EXPECT_EQ(events("analytics")[0]["status"], "complete");
    EXPECT_EQ(interstitials(), 1);
    EXPECT_FALSE(ui().is_invoking("Waitforads"));
}

TEST_F(LevelDialogs, TheRewardReloadsTheLevelAsARevive) {
    open_level();
    run_to(17);
    ASSERT_TRUE(click("TextOkBtn"));
    clear_trace();
    ui().GiveReward();
    EXPECT_EQ(engine::Prefs::get_int(keys::ReviveFuction), 1);
    EXPECT_TRUE(active("Loading2"));
    step();
    ASSERT_EQ(events("scene").size(), 1u);
    const double loaded = events("scene")[0]["t"];
    step();

    // No introduction: the OK control at once, the panel closed, the controls up, the revive used.
    EXPECT_TRUE(ui().onelifeCheck);
    EXPECT_FALSE(active("Loading2"));
    EXPECT_TRUE(active("TextOkBtn"));
    EXPECT_FALSE(active("TextDialog"));
    EXPECT_TRUE(active("ControlPanel"));
    run(62);
    EXPECT_TRUE(dialog_lines().empty());
    const auto flags = events("pref", "key", keys::ReviveFuction);
    ASSERT_EQ(flags.size(), 2u);
    EXPECT_EQ(flags[1]["value"], 0);
    EXPECT_NEAR(flags[1]["t"].get<double>() - loaded, 1, 2 * kFrame);
    std::vector<double> ads;
    for (double t : shown_at("Canvas/AdsLoadingDialog")) ads.push_back(t - loaded);
    ExpectTimes(ads, {61});
}

TEST_F(LevelDialogs, GunAndTorchControlsShowTheOppositeActionAndTrackTheGunInHand) {
    open_level();
    run_to(17);
    ASSERT_TRUE(click("TextOkBtn"));
    const std::vector<std::string> controls = {"GunOn",     "GunOff",        "TourchOn",
                                               "TourchOff", "CartigesPanel", "Shotbtn"};
    auto visible = [&] {
        std::vector<std::string> out;
        for (const auto& c : controls)
            if (active(c)) out.push_back(c);
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(visible(), (V{"TourchOn"}));
    // What the player holds once the weapon selector's sequences are over.
    auto in_hand = [&] {
        const bool torch = shown("Torch"), gun = shown("Shotgun");
        return torch && gun ? std::string("both") : torch ? "Torch" : gun ? "Shotgun" : "";
    };
    struct Step {
        const char* press;  // a control, or "" for the shotgun's pick-up
        V shown;
        bool equipped;
        const char* held;
    };
    const std::vector<Step> steps = {
        {"TourchOn", {"TourchOff"}, false, "Torch"},
        {"", {"GunOff", "TourchOn", "CartigesPanel", "Shotbtn"}, true, "Shotgun"},
        {"GunOff", {"GunOn", "TourchOn"}, true, ""},  // putting the gun away leaves it "equipped"
        {"TourchOn", {"GunOn", "TourchOff"}, false, "Torch"},
        {"GunOn", {"GunOff", "TourchOn", "CartigesPanel", "Shotbtn"}, true, "Shotgun"},
        {"TourchOn", {"GunOn", "TourchOff"}, false, "Torch"},
        {"TourchOff", {"GunOn", "TourchOn"}, false, ""},
    };
    EXPECT_EQ(in_hand(), "");
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].press[0] == '\0') {
            ui().GunPicked();
            ui().GunPick = true;
        } else {
            ASSERT_TRUE(click(steps[i].press)) << "step " << i;
        }
        EXPECT_EQ(visible(), steps[i].shown) << "step " << i;
        EXPECT_EQ(ui().GunEquipt, steps[i].equipped) << "step " << i;
        run(0.6);
        EXPECT_EQ(in_hand(), steps[i].held) << "step " << i;
    }
}

}  // namespace
}  // namespace leveltest
