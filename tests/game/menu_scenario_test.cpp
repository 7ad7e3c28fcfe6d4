// Whole headless runs of the game from the splash scene or the menu, driven by scripts, checked on
// their traces: the hand-over to the menu, the cross-promotion rotation across launches, the music
// setting, the wolf howl and the way into the level.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "support/enginefixture.h"
#include "support/run.h"

namespace {

using Json = nlohmann::json;
using nstest::only;

// Each test has its own temporary folder, while the runs within a test share its data folder. That
// is how a second run sees what the first one stored.
class MenuRun : public ::testing::Test {
protected:
    // Runs the game headless on this test's data folder and returns its trace.
    std::vector<Json> run(std::vector<std::string> args, const std::string& script = "") {
        // The same file serves every run of a test, so each trace is read back before the next run
        // starts.
        const auto trace = dir_.path() / "trace.jsonl";
        // Put in front of the caller's arguments, with the script option added at the end.
        args.insert(args.begin(), {"--headless", "--trace", trace.string(), "--data-dir", data_.string()});
        if (!script.empty()) {
            args.push_back("--script");
            args.push_back(dir_.write("run.script", script).string());
        }
        auto r = nstest::run_nightshore(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return nstest::read_trace(trace.string());
    }
    // The menu's objects switched on, in order.
    static std::vector<std::string> shown(const std::vector<Json>& trace) {
        std::vector<std::string> out;
        for (const Json& j : only(trace, "active", "on", true)) {
            const std::string path = j["path"];
            // rfind with position 0 is a starts-with test. Other objects switched on during the
            // run are dropped.
            if (path.rfind("Canvas/", 0) == 0 || path == "WolfSound") out.push_back(path);
        }
        return out;
    }
    static std::vector<std::string> writes(const std::vector<Json>& trace) {
        std::vector<std::string> out;
        for (const Json& j : only(trace, "pref"))
            out.push_back(j["key"].get<std::string>() + "=" + std::to_string(j["value"].get<int>()));
        return out;
    }

    nstest::TempDir dir_;
    // Initialized from dir_, so dir_ has to be declared before it.
    std::filesystem::path data_ = dir_.path() / "data";
};

TEST_F(MenuRun, FromTheSplashTheMenuComesAt12SecondsAndRotatesItsPanelsAcrossLaunches) {
    // First launch, nothing stored.
    auto first = run({"--seconds", "43"});
    auto scenes = only(first, "scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0]["name"], "Splash");
    EXPECT_EQ(scenes[1]["name"], "MainMenu");
    EXPECT_EQ(scenes[1]["t"], 12);
    EXPECT_EQ(writes(first), (std::vector<std::string>{"CrossProOnetime=1", "LoadinCrossPro=1"}));
    EXPECT_EQ(shown(first), (std::vector<std::string>{"Canvas/CrossPromoPanel1",
                                                      "Canvas/Loading1/LoadingCrosPromo2", "WolfSound"}));
    EXPECT_EQ(only(first, "sound", "path", "MenuMusic").size(), 1u);
    auto howls = only(first, "sound", "path", "WolfSound");
    ASSERT_EQ(howls.size(), 1u);
    // Counted from the menu's arrival at 12 s. The latest howl, at 12 + 29 = 41 s, still falls
    // inside the 43 s run; the upper limit below adds one and a half frames, 0.025 s.
    const double after = howls[0]["t"].get<double>() - 12.0;
    EXPECT_GE(after, 5.0);
    EXPECT_LE(after, 29.0 + 1.5 / 60);

    // Second launch on the same data: the cross panel and the other pair.
    auto second = run({"--seconds", "13"});
    // Only one write this time: CrossProOnetime is already 1, and LoadinCrossPro flips from 1 back
    // to 0. The run ends at 13 s, before the earliest howl at 17 s, so WolfSound is absent from
    // the list below.
    EXPECT_EQ(writes(second), (std::vector<std::string>{"LoadinCrossPro=0"}));
    EXPECT_EQ(shown(second), (std::vector<std::string>{"Canvas/CrossPanel", "Canvas/CrossPromoPanel2",
                                                       "Canvas/Loading1/LoadingCrosPromo1"}));
}

TEST_F(MenuRun, MusicTurnedOffStaysOffOnTheNextVisit) {
    auto first = run({"--scene", "MainMenu"}, "1 click MenusoundOFF\n");
    // Pressing the control stores 1, which means muted. The next run starts from that stored
    // value.
    EXPECT_EQ(only(first, "pref", "key", "MenuSound").size(), 1u);
    EXPECT_EQ(only(first, "pref", "key", "MenuSound").at(0)["value"], 1);
    EXPECT_EQ(only(first, "sound", "clip", "ui/click").size(), 1u);

    auto next = run({"--scene", "MainMenu"},
                    "0.5 probe MenuMusic AudioSource.mute\n0.5 probe MenuSoundOn\n0.5 probe MenuSoundOff\n");
    auto probes = only(next, "probe");
    // The three probes share one time and are read by index, so their order in the script matters.
    ASSERT_EQ(probes.size(), 3u);
    EXPECT_EQ(probes[0]["fields"]["AudioSource.mute"], true);
    EXPECT_EQ(probes[1]["visible"], true);
    EXPECT_EQ(probes[2]["visible"], false);
    // Applying the stored setting must not write it again.
    EXPECT_TRUE(only(next, "pref", "key", "MenuSound").empty());
}

TEST_F(MenuRun, ContinueShowsTheLoadingScreenAndLoadsTheLevel5SecondsLater) {
    auto trace = run({"--scene", "MainMenu"}, "1 click PlayBtn\n1.5 click ContinuePanelBtn\n8 quit\n");
    // Filtering on the value 0 picks out what Play resets. On a fresh data folder the menu's own
    // start writes only ones, so those do not mix in.
    auto progress = only(trace, "pref", "value", 0);
    ASSERT_EQ(progress.size(), 7u);
    EXPECT_EQ(progress[0]["key"], "GunInHand");
    EXPECT_EQ(progress[6]["key"], "DetectObjIndex7");
    auto loading = only(trace, "active", "path", "Canvas/Loading1");
    // A single event means the loading screen is switched on and not off again before the level
    // comes.
    ASSERT_EQ(loading.size(), 1u);
    EXPECT_EQ(loading[0]["on"], true);
    EXPECT_EQ(loading[0]["t"], 1.5);
    auto scenes = only(trace, "scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[1]["name"], "GamePlay");
    // Pressed at 1.5 s plus the 5 s wait. The script quits at 8 s, which leaves time for the load
    // to show in the trace.
    EXPECT_EQ(scenes[1]["t"], 6.5);
    EXPECT_EQ(only(trace, "sound", "clip", "ui/click").size(), 2u);
}

}  // namespace
