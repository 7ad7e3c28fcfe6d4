// Whole runs of the game through its command line: the quest played in chain order to the victory panel,
// the introduction's timings, a kill with a paid revive that rebuilds the quest and a second kill that
// ends the run, and the demo's printed story.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/assets.h"
#include "engine/core/jsonfile.h"
#include "support/enginefixture.h"
#include "support/run.h"

namespace {

using Json = nlohmann::json;
using nstest::only;

class LevelRun : public ::testing::Test {
protected:
    std::vector<Json> run(std::vector<std::string> args, const std::string& script) {
        const auto trace = dir_.path() / "trace.jsonl";
        args.insert(args.begin(), {"--headless", "--trace", trace.string(), "--data-dir", data_.string(),
                                   "--script", dir_.write("run.script", script).string()});
        auto r = nstest::run_nightshore(args);
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<Json> out = nstest::read_trace(trace.string());
        for (const std::string& l : r.err_lines())
            EXPECT_EQ(l.find("script"), std::string::npos) << "every command was carried out: " << l;
        return out;
    }
    // The paths of the objects switched on (or off) whose path starts with `prefix`, in order.
    static std::vector<std::string> switched(const std::vector<Json>& trace, const std::string& prefix,
                                             bool on) {
        std::vector<std::string> out;
        for (const Json& j : only(trace, "active", "on", on)) {
            const std::string p = j["path"];
            if (p.rfind(prefix, 0) == 0) out.push_back(p.substr(prefix.size()));
        }
        return out;
    }
    static double first_t(const std::vector<Json>& trace, const std::string& ev, const std::string& key,
                          const Json& value, double after = -1) {
        for (const Json& j : only(trace, ev, key, value))
            if (j["t"].get<double>() > after) return j["t"];
        ADD_FAILURE() << "no " << ev << " with " << key << " = " << value.dump() << " after " << after;
        return -1;
    }
    static double shown_t(const std::vector<Json>& trace, const std::string& path, double after = -1) {
        for (const Json& j : only(trace, "active", "path", path))
            if (j["on"] == true && j["t"].get<double>() > after) return j["t"];
        ADD_FAILURE() << path << " is not shown after " << after;
        return -1;
    }
    // The dialog lines as the level's data has them.
    static std::vector<std::string> dialog() {
        Json scene;
        EXPECT_TRUE(engine::read_json_asset("scenes/GamePlay.json", &scene));
        for (const Json& o : scene["objects"])
            if (o["name"] == "UiManager") return o["components"][0]["fields"]["Dialog"];
        ADD_FAILURE() << "no UiManager in the level";
        return {};
    }
    // Which dialog line each typed line is, by its first characters, in order of typing.
    static std::vector<int> lines_typed(const std::vector<Json>& trace) {
        const auto lines = dialog();
        std::vector<int> out;
        for (const Json& j : only(trace, "text", "path", "Canvas/TextDialog/TypeEffct")) {
            const std::string text = j["text"];
            if (text.size() != 16) continue;  // the moment each line's first sixteen characters are in
            for (size_t i = 0; i < lines.size(); ++i)
                if (lines[i].compare(0, 16, text) == 0) {
                    out.push_back(static_cast<int>(i));
                    break;
                }
        }
        return out;
    }

    nstest::TempDir dir_;
    std::filesystem::path data_ = dir_.path() / "data";
};

// Teleports, looks and hand presses through the whole chain; each OK comes when the panel allows it.
const char* kQuest = R"(16.5 click TextOkBtn
17 teleport ObjectiveCollider0
28 click TextOkBtn
28.5 teleport ObjectiveCollider1
39.5 click TextOkBtn
40 teleport ObjectiveCollider2
41 click TextOkBtn
41.5 teleport -8.5 0 -18.3
42.5 lookat ShotGun
42.6 click HandBtn
43 teleport -6 0 -19.6
44 lookat LightBtn
44.1 click HandBtn
45 click TextOkBtn
45.5 teleport ObjectiveCollider3
56.5 click TextOkBtn
57 teleport ObjectiveCollider4
58 click TextOkBtn
58.5 teleport 43.8 0 12.3
59.5 lookat SteeringWheel
59.6 click HandBtn
60 teleport 0.9 0.3 30.5
61 lookat SteeringPlace
61.1 click HandBtn
62 click TextOkBtn
62.5 teleport -40.3 0 -34
63.5 lookat EnvKey
63.6 click HandBtn
64 teleport 0.9 0.3 30.5
65 lookat KeyPlace
65.1 click HandBtn
66 click TextOkBtn
66.5 teleport 27.2 0 -32.2
67.5 lookat EnvFuelTank
67.6 click HandBtn
68 teleport 0.9 0.3 28
69 lookat FuelTankPlace
69.1 click HandBtn
79 quit
)";

TEST_F(LevelRun, TheQuestPlayedInChainOrderEndsOnTheVictoryPanel) {
    const auto trace = run({"--scene", "GamePlay"}, kQuest);
    std::vector<std::string> keys;
    for (const Json& j : only(trace, "pref"))
        keys.push_back(j["key"].get<std::string>() + "=" + j["value"].dump());
    EXPECT_EQ(keys, (std::vector<std::string>{"GunInHand=1", "DetectObjIndex2=1", "DetectObjIndex3=1",
                                              "DetectObjIndex4=1", "DetectObjIndex5=1", "DetectObjIndex6=1",
                                              "DetectObjIndex7=1"}));
    std::vector<std::string> markers;
    for (int k = 1; k <= 10; ++k) markers.push_back("CheckPoints" + std::to_string(k));
    EXPECT_EQ(switched(trace, "CheckPoints/", true), markers) << "one marker after the other";
    EXPECT_EQ(switched(trace, "Objectives/", false),
              (std::vector<std::string>{"ObjectiveCollider0", "ObjectiveCollider1", "ObjectiveCollider2",
                                        "ObjectiveCollider3", "ObjectiveCollider4"}));
    std::vector<int> all(15);
    for (int i = 0; i < 15; ++i) all[static_cast<size_t>(i)] = i;
    EXPECT_EQ(lines_typed(trace), all) << "every dialog line, in order";
    for (const char* item : {"Canvas/ItemIcons/Steering", "Canvas/ItemIcons/Keys", "Canvas/ItemIcons/Fuel"})
        EXPECT_GT(shown_t(trace, item), 0) << item;

    // The fuel goes in at 69.1: the ending, and 8 s later the victory panel with time stopped.
    const double ending = shown_t(trace, "BoatEndingCam");
    EXPECT_NEAR(ending, 69.1, 0.02);
    const double end = shown_t(trace, "Canvas/TheEnd");
    EXPECT_NEAR(end - ending, 8, 0.02);
    EXPECT_DOUBLE_EQ(first_t(trace, "timescale", "value", 0), end);
    const auto progress = only(trace, "analytics");
    ASSERT_EQ(progress.size(), 2u);
    EXPECT_EQ(progress[0]["status"], "start");
    EXPECT_EQ(progress[1]["status"], "complete");
    EXPECT_DOUBLE_EQ(progress[1]["t"].get<double>(), end);
    EXPECT_TRUE(only(trace, "active", "path", "Enemy/DeathCam").empty()) << "the monster never struck";
}

TEST_F(LevelRun, TheIntroductionFollowsItsTimings) {
    // The player waits in a hiding shed, where the monster leaves them be.
    const auto trace = run({"--scene", "GamePlay"}, "20 click TextOkBtn\n20.5 teleport Shed0\n81 quit\n");
    const auto lines = dialog();
    std::vector<double> starts;
    for (const Json& j : only(trace, "text", "path", "Canvas/TextDialog/TypeEffct"))
        if (j["text"].get<std::string>().size() == 1) starts.push_back(j["t"]);
    ASSERT_EQ(starts.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(starts[i], 5.0 * static_cast<double>(i), 0.02) << "line " << i;
    EXPECT_NEAR(shown_t(trace, "Canvas/ControlPanel"), 16, 0.02);
    EXPECT_NEAR(shown_t(trace, "Canvas/TextDialog/TextOkBtn"), 16, 0.02);
    // Two ad breaks: the controls' schedule (76 s) and the OK press's (80 s), each gone 3 s later.
    EXPECT_NEAR(shown_t(trace, "Canvas/AdsLoadingDialog"), 76, 0.02);
    EXPECT_NEAR(shown_t(trace, "Canvas/AdsLoadingDialog", 76.5), 80, 0.02);
    const auto off = only(trace, "active", "on", false);
    EXPECT_TRUE(std::any_of(off.begin(), off.end(), [](const Json& j) {
        return j["path"] == "Canvas/AdsLoadingDialog" && std::abs(j["t"].get<double>() - 79) < 0.02;
    }));
}

// The menu's way into the level, two quest steps, a kill, the paid revive, and the second kill.
const char* kKillAndRevive = R"(13 click PlayBtn
13.5 click ContinuePanelBtn
35 click TextOkBtn
35.5 teleport -6 0 -19.6
36.5 lookat LightBtn
36.7 click HandBtn
37 click TextOkBtn
42.1 teleport -8.5 0 -18.3
42.5 lookat ShotGun
42.7 click HandBtn
44.5 teleport Enemy 2
49 click GiveLife
59 teleport Enemy 2
65 quit
)";

TEST_F(LevelRun, AKillOffersARevivePaidByARewardedAdAndTheNextKillEndsTheRun) {
    const auto trace = run({}, kKillAndRevive);
    const auto scenes = only(trace, "scene");
    ASSERT_EQ(scenes.size(), 4u);
    EXPECT_EQ(scenes[2]["name"], "GamePlay");
    EXPECT_EQ(scenes[3]["name"], "GamePlay");

    // The first kill: the death camera at once, the blow 0.8 s later, the offer 3 s after that.
    const double kill = shown_t(trace, "Enemy/DeathCam");
    EXPECT_NEAR(kill, 44.5, 0.05);
    EXPECT_NEAR(first_t(trace, "sound", "path", "Enemy/HitSound") - kill, 0.8, 0.02);
    EXPECT_NEAR(shown_t(trace, "Canvas/Extralife") - kill, 3.8, 0.02);

    // Accepting pays out a rewarded ad, whose reward reloads the level as a revive.
    const double paid = first_t(trace, "ad", "op", "rewarded");
    EXPECT_GT(paid, 49);
    const double flag = first_t(trace, "pref", "key", "ReviveFuction");
    EXPECT_DOUBLE_EQ(flag, paid);
    EXPECT_DOUBLE_EQ(scenes[3]["t"].get<double>(), paid);

    // The revive load rebuilds the two steps done before the kill, and no introduction is typed.
    std::vector<std::string> after;
    for (const Json& j : only(trace, "active", "on", true))
        if (j["t"].get<double>() >= paid && j["t"].get<double>() < paid + 0.5) after.push_back(j["path"]);
    for (const char* p : {"Canvas/ControlPanel/GunOn", "Tower/TowerLight", "ControlRoom/ControlRoomLight",
                          "CheckPoints/CheckPoints3", "Objectives/ObjectiveCollider3", "Canvas/ControlPanel",
                          "Canvas/TextDialog/TextOkBtn"})
        EXPECT_NE(std::find(after.begin(), after.end(), p), after.end()) << p;
    for (const Json& j : only(trace, "text", "path", "Canvas/TextDialog/TypeEffct"))
        EXPECT_LT(j["t"].get<double>(), paid);
    const auto revive_flags = only(trace, "pref", "key", "ReviveFuction");
    ASSERT_EQ(revive_flags.size(), 2u);
    EXPECT_EQ(revive_flags[1]["value"], 0);
    EXPECT_NEAR(revive_flags[1]["t"].get<double>() - paid, 1, 0.05);

    // The second kill goes straight to game over.
    const double second = shown_t(trace, "Enemy/DeathCam", paid);
    EXPECT_NEAR(second, 59, 0.05);
    const double over = shown_t(trace, "Canvas/GameOverPanel");
    EXPECT_NEAR(over - second, 3.8, 0.02);
    EXPECT_EQ(only(trace, "active", "path", "Canvas/Extralife").size(), 1u);
    // Time stops on the panel (before it, only under the advertisements).
    EXPECT_DOUBLE_EQ(first_t(trace, "timescale", "value", 0, second), over);
    EXPECT_EQ(only(trace, "analytics").back()["status"], "fail");
}

TEST_F(LevelRun, TheDemoPrintsTheStoryOfTheWholeLevel) {
    auto r =
        nstest::run_nightshore({"--demo", "--data-dir", data_.string()}, {"DISPLAY=", "WAYLAND_DISPLAY="});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto out = r.out_lines();
    auto has = [&](const std::string& s) {
        return std::any_of(out.begin(), out.end(),
                           [&](const std::string& l) { return l.find(s) != std::string::npos; });
    };
    for (const char* s :
         {"scene Splash", "scene MainMenu", "scene GamePlay", "the touch controls come up",
          "the lights come on", "the steering wheel is fitted to the boat", "the keys are in the boat",
          "the boat pulls away", "time stops", "THE END", "progression: Level 0 complete"})
        EXPECT_TRUE(has(s)) << s;
    EXPECT_FALSE(has("the creature strikes"));
    // Each of the fifteen lines, whole, once.
    const auto lines = dialog();
    for (const std::string& line : lines) {
        const auto n = std::count_if(out.begin(), out.end(), [&](const std::string& l) {
            return l.find("dialog: " + line) != std::string::npos;
        });
        EXPECT_EQ(n, 1) << line;
    }
}

}  // namespace
