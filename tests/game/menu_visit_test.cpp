// A visit to the main menu, in process: the start sequence (audio and time, the music setting, the
// cross-promotion rotation, the banner, the wolf howl) and what the controls do.

#include <gtest/gtest.h>

#include <set>

#include "engine/audio/audiolistener.h"
#include "engine/audio/audiosource.h"
#include "engine/core/jsonfile.h"
#include "engine/storage/prefs.h"
#include "game/mainmenu.h"
#include "game/menu_fixture.h"

namespace {

using engine::Prefs;
using menutest::AdDoorCalls;
using menutest::Json;

// Each test runs the real menu scene in a headless engine, presses controls by object name, then
// reads the effects back from object visibility, stored keys and the parsed trace. load() runs
// only the awake hooks, so the menu's start sequence happens in the first step() after it. State
// that the start must react to is therefore set before that step. Tests that count events clear
// trace_ first, so only the action under test is counted. The last test uses its own fixture, with
// a temporary assets folder in place of the bundled scene.
class MenuVisit : public menutest::MenuFixture {
protected:
    // Looked up anew on every call, because load() builds a new engine and a pointer kept from an
    // earlier load would dangle.
    engine::AudioSource* music() const { return obj("MenuMusic")->get_component<engine::AudioSource>(); }
    MainMenu* menu() const { return obj("MainMenu")->get_component<MainMenu>(); }
    // The pref events written so far, as "key=value".
    std::vector<std::string> pref_writes() const {
        std::vector<std::string> out;
        // Events keep the order of the trace, so comparing the result with a list checks the order
        // of the writes as well as their values. It reaches back to the last trace_.clear().
        for (const Json& j : events("pref"))
            out.push_back(j["key"].get<std::string>() + "=" + std::to_string(j["value"].get<int>()));
        return out;
    }
};

// Both keys are read and advanced by the start. With 1 and 1 stored, the cross panel shows, pair 2
// is chosen and only LoadinCrossPro=0 is written, so the next visit (1, 0) gets pair 1 and writes
// 1 again. CrossProOnetime is written only when it was zero.
TEST_F(MenuVisit, EachVisitShowsTheOtherPairAndTheCrossPanelFromTheSecondVisitOn) {
    struct Case {
        int once, load;    // stored before the visit
        bool cross_panel;  // CrossPanel shown
        int pair;  // 1: CrossPromoPanel1 and LoadingCrosPromo2; 2: CrossPromoPanel2 and LoadingCrosPromo1
        std::vector<std::string> writes;
    };
    const Case cases[] = {
        {0, 0, false, 1, {"CrossProOnetime=1", "LoadinCrossPro=1"}},  // first launch
        {1, 1, true, 2, {"LoadinCrossPro=0"}},
        {1, 0, true, 1, {"LoadinCrossPro=1"}},
        {0, 1, false, 2, {"CrossProOnetime=1", "LoadinCrossPro=0"}},
        {7, -3, true, 2, {"LoadinCrossPro=0"}},  // any non-zero value counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("CrossProOnetime " + std::to_string(c.once) + ", LoadinCrossPro " +
                     std::to_string(c.load));
        Prefs::reset_memory();
        // A zero is left unset, so those rows also cover a key that has never been stored.
        if (c.once) Prefs::set_int("CrossProOnetime", c.once);
        if (c.load) Prefs::set_int("LoadinCrossPro", c.load);
        // Clears the trace after the keys are seeded, so that the writes compared below are the
        // menu's own.
        trace_.clear();
        load("MainMenu");
        step();
        EXPECT_EQ(active("CrossPanel"), c.cross_panel);
        EXPECT_EQ(active("CrossPromoPanel1"), c.pair == 1);
        EXPECT_EQ(active("LoadingCrosPromo2"), c.pair == 1);
        EXPECT_EQ(active("CrossPromoPanel2"), c.pair == 2);
        EXPECT_EQ(active("LoadingCrosPromo1"), c.pair == 2);
        EXPECT_EQ(pref_writes(), c.writes);
    }
}

TEST_F(MenuVisit, StartsWithSoundAndTimeRunningAtFullVolume) {
    // The engine is started separately from the scene here, to leave room for spoiling the
    // listener and time scale before the menu's start runs.
    start_engine();
    // Left as a paused or finished level leaves them.
    engine::AudioListener::set_pause(true);
    engine::AudioListener::set_volume(0.2f);
    engine::Time::set_time_scale(0);
    ASSERT_TRUE(engine_->load_first_scene("MainMenu"));
    step();
    EXPECT_FALSE(engine::AudioListener::paused());
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1.0f);
    EXPECT_FLOAT_EQ(engine::Time::time_scale(), 1.0f);
    EXPECT_TRUE(music()->is_playing());
    EXPECT_TRUE(music()->loop);
    EXPECT_FALSE(active("Loading1"));
}

TEST_F(MenuVisit, TheStoredMusicSettingMutesOnlyAtOne) {
    struct Case {
        int stored;
        bool muted;
    };
    for (const Case& c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        SCOPED_TRACE("MenuSound " + std::to_string(c.stored));
        Prefs::reset_memory();
        Prefs::set_int("MenuSound", c.stored);
        load("MainMenu");
        music()->mute = true;  // the start unmutes what it does not mute
        step();
        EXPECT_EQ(music()->mute, c.muted);
        // The control on show is the one that would change the setting: MenuSoundOn while muted,
        // MenuSoundOff while the music plays.
        EXPECT_EQ(active("MenuSoundOn"), c.muted);
        EXPECT_EQ(active("MenuSoundOff"), !c.muted);
    }
}

TEST_F(MenuVisit, SoundControlsStoreTheSettingAndSwapPlaces) {
    load("MainMenu");
    step();
    // The names pressed are spelled differently from the names whose visibility is checked
    // (MenusoundOFF against MenuSoundOff). Both spellings matter, since objects are found by name.
    click("MenusoundOFF");
    EXPECT_EQ(Prefs::get_int("MenuSound"), 1);
    EXPECT_TRUE(music()->mute);
    EXPECT_FALSE(active("MenuSoundOff"));
    EXPECT_TRUE(active("MenuSoundOn"));
    click("MenusoundOn");
    EXPECT_EQ(Prefs::get_int("MenuSound"), 0);
    EXPECT_FALSE(music()->mute);
    EXPECT_TRUE(active("MenuSoundOff"));
    EXPECT_FALSE(active("MenuSoundOn"));
    // Each press also clicked.
    EXPECT_EQ(events("sound", "clip", "ui/click").size(), 2u);
}

// The delay is drawn from the engine's seed, so fixed seeds make the result repeatable. There are
// 25 possible delays, and 300 seeds give about twelve draws for each if they are even.
TEST_F(MenuVisit, TheWolfHowlsOnceAWholeNumberOfSecondsFrom5To29AfterTheStart) {
    std::set<int> delays;
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        trace_.clear();
        // Quarter-second frames keep 300 runs short and still land exactly on whole seconds, which
        // the rounding check below needs.
        load("MainMenu", seed, 0.25);
        const double started = engine_->clock().time;
        // Longer than twice the latest delay (58 s), so a howl that repeated would be counted a
        // second time.
        run_for(65);
        auto howls = events("sound", "path", "WolfSound");
        ASSERT_EQ(howls.size(), 1u);
        EXPECT_EQ(howls[0]["clip"], "monster/wolf_howl");
        const double delay = howls[0]["gt"].get<double>() - started;
        EXPECT_NEAR(delay, std::round(delay), 1e-4);
        EXPECT_GE(delay, 5 - 1e-4);
        EXPECT_LE(delay, 29 + 1e-4);
        delays.insert(static_cast<int>(std::lround(delay)));
    }
    // Both ends of the range come up.
    EXPECT_EQ(*delays.begin(), 5);
    EXPECT_EQ(*delays.rbegin(), 29);
}

TEST_F(MenuVisit, AsksTheAdDoorForTheBannerAtStartAndTheLoadingAdAroundTheLoad) {
    load("MainMenu");
    // Must come before the first step, because the start already asks for the banner.
    if (!AdDoorCalls::attach_recorder()) {
        // The real door is in this build: the menu's calls must name operations it has.
        const engine::ClassInfo* door = engine::Registry::find("RemoteValues");
        for (const char* op : {"ShowBanner", "ShowLoadingAd", "HideLoadingAd"})
            EXPECT_NE(door->op(op), nullptr) << op;
        return;
    }
    step();
    EXPECT_EQ(AdDoorCalls::list(), (std::vector<std::string>{"ShowBanner"}));

    click("PlayBtn");
    click("ContinuePanelBtn");
    const double first = engine_->clock().time;
    EXPECT_TRUE(active("Loading1"));
    run_for(2);
    click("ContinuePanelBtn");  // a second press within the 5 s
    // Twelve seconds in all since the first press. A load scheduled by the second press would fall
    // at 7 s and be seen.
    run_for(10);

    auto loads = events("scene");
    ASSERT_EQ(loads.size(), 2u);  // the menu, then the gameplay scene once
    EXPECT_EQ(loads[1]["name"], "GamePlay");
    // Timed from the first press: the second one neither delays the load nor adds another, though
    // it does ask for the advertisement again. The tolerance is one and a half frames, 0.025 s.
    EXPECT_NEAR(loads[1]["gt"].get<double>() - first, 5.0, 1.5 / 60);
    EXPECT_EQ(AdDoorCalls::list(),
              (std::vector<std::string>{"ShowBanner", "ShowLoadingAd", "ShowLoadingAd", "HideLoadingAd"}));
}

TEST_F(MenuVisit, PlayResetsTheProgressInStepOrderAndOpensTheContinuePanel) {
    load("MainMenu");
    step();
    // Only some of the progress keys are set, yet seven writes are expected below: Play writes the
    // zeros whatever was stored.
    for (const char* key : {"GunInHand", "DetectObjIndex4", "DetectObjIndex7", "ReviveFuction", "MenuSound"})
        Prefs::set_int(key, 1);
    trace_.clear();
    click("PlayBtn");
    EXPECT_EQ(pref_writes(), (std::vector<std::string>{
                                 "GunInHand=0", "DetectObjIndex2=0", "DetectObjIndex3=0", "DetectObjIndex4=0",
                                 "DetectObjIndex5=0", "DetectObjIndex6=0", "DetectObjIndex7=0"}));
    EXPECT_EQ(Prefs::get_int("ReviveFuction"), 1) << "never reset";
    EXPECT_EQ(Prefs::get_int("MenuSound"), 1) << "never reset";
    EXPECT_TRUE(active("ContinuePanel"));
    EXPECT_TRUE(events("scene").empty()) << "Play loads nothing";
    // Twice the 5 s that a press on the continue panel takes to load the level, so a delayed load
    // would show.
    run_for(10);
    EXPECT_TRUE(events("scene").empty());
}

TEST_F(MenuVisit, CrossPromotionControlsReportAndOpenTheirOwnGame) {
    struct Case {
        const char* control;
        const char* event;
        const char* game;  // part of the store address
    };
    const Case cases[] = {
        {"CorssPromotL", "Grimhollow_CP_Event", "grimhollow"},   // CrossPromoPanel1
        {"CorssPromotL2", "Duskvane_CP_Event", "duskvane"},      // CrossPromoPanel2
        {"CorssPromotL3", "Grimhollow_CP_Event", "grimhollow"},  // CrossPanel
        {"CorssPromotL4", "Duskvane_CP_Event", "duskvane"},
    };
    load("MainMenu");
    step();
    // The start shows one promotion panel of the two and may hide CrossPanel, and click() fails
    // the test when nothing was clicked, so all three are forced on.
    for (const char* panel : {"CrossPromoPanel1", "CrossPromoPanel2", "CrossPanel"})
        obj(panel)->set_active(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        trace_.clear();
        click(c.control);
        auto reports = events("analytics");
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0]["kind"], "design");
        EXPECT_EQ(reports[0]["name"], c.event);
        auto urls = events("url");
        ASSERT_EQ(urls.size(), 1u);
        EXPECT_NE(urls[0]["url"].get<std::string>().find(c.game), std::string::npos) << urls[0]["url"];
    }
}

TEST_F(MenuVisit, CrossPromotionIndexZeroIsTheFirstGameAndAnyOtherTheSecond) {
    load("MainMenu");
    step();
    for (int i : {0, 1, 2, -1}) {
        trace_.clear();
        // Called by name with an argument, which reaches values that no control passes; the
        // assertion fails if the operation is not found.
        ASSERT_TRUE(engine::call_operation(*menu(), "CPAnalytics", i));
        auto reports = events("analytics");
        ASSERT_EQ(reports.size(), 1u) << i;
        EXPECT_EQ(reports[0]["name"], i == 0 ? "Grimhollow_CP_Event" : "Duskvane_CP_Event") << i;
    }
}

TEST_F(MenuVisit, LinkControlsOpenTheBundledAddresses) {
    engine::Json links;
    ASSERT_TRUE(engine::read_json_asset("settings/links.json", &links));
    load("MainMenu");
    step();
    const std::pair<const char*, const char*> controls[] = {
        {"RateUSBtn", "store_page"}, {"MoreGameBtn", "developer_page"}, {"PrivacyPolicy", "privacy_policy"}};
    for (const auto& [control, key] : controls) {
        SCOPED_TRACE(control);
        trace_.clear();
        click(control);
        auto urls = events("url");
        ASSERT_EQ(urls.size(), 1u);
        // Indexing a missing key of a non-const JSON object would insert a null, so its presence
        // is checked first.
        ASSERT_TRUE(links.contains(key));
        EXPECT_EQ(urls[0]["url"], links[key]);
        EXPECT_EQ(events("sound", "clip", "ui/click").size(), 1u);
    }
}

TEST_F(MenuVisit, ExitWaitsForTheConfirmation) {
    load("MainMenu");
    step();
    click("ExitBtn");
    EXPECT_TRUE(active("ExitPanel"));
    click("Exitno");
    EXPECT_FALSE(active("ExitPanel"));
    EXPECT_FALSE(engine_->quit_requested());
    click("ExitBtn");
    click("Exityes");
    EXPECT_TRUE(engine_->quit_requested());
    EXPECT_EQ(events("quit").size(), 1u);
}

// The address file is read from the assets folder; one that is missing a key or broken opens nothing
// and says so.
class MenuLinksFile : public nstest::EngineFixture {
protected:
    void SetUp() override {
        // The assets root is shared by the whole process. It is saved before the base set-up and
        // restored after the base tear-down, so later tests find the bundled assets again.
        saved_root_ = engine::Assets::root();
        EngineFixture::SetUp();
    }
    void TearDown() override {
        EngineFixture::TearDown();
        engine::Assets::set_root(saved_root_);
    }
    std::filesystem::path saved_root_;
    nstest::TempDir assets_;
};

TEST_F(MenuLinksFile, AMissingOrBrokenAddressOpensNothingAndIsLogged) {
    struct Case {
        const char* content;  // null: no file
        const char* logged;
    };
    // MoreGameBtn needs developer_page. In turn the value is a number instead of a string, the
    // text is cut short, the top level is an array, and the file does not exist.
    const Case cases[] = {
        {R"({"store_page": "market://details?id=x", "developer_page": 5})",
         "has no address \"developer_page\""},
        {"{\"store_page\": ", "malformed JSON"},
        {"[1, 2]", "expected a JSON object"},
        {nullptr, "links.json"},
    };
    std::vector<std::string> urls;
    // The listener holds a reference to the local urls, so it must be removed before the test
    // returns. An ASSERT added below would return early and skip that.
    engine::Trace::set_listener([&](const std::string& line) {
        if (line.find("\"ev\":\"url\"") != std::string::npos) urls.push_back(line);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content ? c.content : "no file");
        // Without this the last case would still find the file written by the one before.
        std::filesystem::remove_all(assets_.path() / "settings");
        if (c.content) assets_.write("settings/links.json", c.content);
        engine::Assets::set_root(assets_.path());
        log_.clear();
        urls.clear();
        MainMenu* menu = make("Menu")->add_component<MainMenu>();
        menu->MoreGameBtn();
        EXPECT_TRUE(urls.empty());
        bool said = false;
        for (const auto& l : log_) said |= l.find(c.logged) != std::string::npos;
        std::string all;
        for (const auto& l : log_) all += l + "\n";
        EXPECT_TRUE(said) << all;
    }
    // The good key of the first file still opens.
    assets_.write("settings/links.json", cases[0].content);
    // urls was emptied at the start of the last case and stayed empty, so the single entry comes
    // from this press. One bad key does not spoil the others in the file.
    make("Menu")->add_component<MainMenu>()->RateUSBtn();
    EXPECT_EQ(urls.size(), 1u);
    engine::Trace::set_listener(nullptr);
}

}  // namespace
