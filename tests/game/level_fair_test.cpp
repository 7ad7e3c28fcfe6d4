// Whole runs that show the level plays fair: a player who stands at the wake point is left alone, the
// walking routes finish the level on foot without sticking anywhere, and a revive flag left over from
// a run that ended just after its revive load does not turn the next level into a revive.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/assets.h"
#include "engine/platform/assetfiles.h"
#include "support/enginefixture.h"
#include "support/run.h"

namespace {

using Json = nlohmann::json;
using nstest::only;

constexpr double kSearchRange = 14;  // the monster's, as the level has it

struct Outcome {
    nstest::RunResult result;
    std::vector<Json> trace;
};

// Runs nightshore headless with `script` on `seed` (and `args`), its trace kept.
Outcome RunScript(const nstest::TempDir& dir, const std::string& name, uint64_t seed,
                  const std::string& script, std::vector<std::string> args = {}) {
    const auto trace = dir.path() / (name + ".jsonl");
    const auto data = dir.path() / (name + "-data");
    args.insert(args.begin(),
                {"--headless", "--seed", std::to_string(seed), "--trace", trace.string(), "--data-dir",
                 data.string(), "--script", (dir.path() / (name + ".script")).string()});
    std::ofstream(dir.path() / (name + ".script")) << script;
    Outcome r;
    r.result = nstest::run_nightshore(args);
    r.trace = nstest::read_trace(trace.string());
    return r;
}

// Runs every job at once (each is a process of its own) and returns their results in order.
std::vector<Outcome> RunAll(std::vector<std::function<Outcome()>> jobs) {
    std::vector<std::future<Outcome>> running;
    for (auto& j : jobs) running.push_back(std::async(std::launch::async, j));
    std::vector<Outcome> out;
    for (auto& f : running) out.push_back(f.get());
    return out;
}

bool Shown(const std::vector<Json>& trace, const std::string& path) {
    for (const Json& j : only(trace, "active", "path", path))
        if (j["on"] == true) return true;
    return false;
}

std::string ReadAsset(const std::string& name) {
    std::string bytes;
    return engine::AssetFiles::read(name, &bytes) ? bytes : std::string();
}

TEST(LevelFair, APlayerStandingAtTheWakePointIsNeverChasedOrKilledFor120s) {
    nstest::TempDir dir;
    // From the level's start the player does nothing at all; the monster is probed twice a second.
    std::string script;
    for (int k = 1; k <= 240; ++k)
        script += std::to_string(0.5 * k) +
                  " probe Enemy AI_Controller.disfromPlayerCheck AI_Controller.disfromPlayer\n";
    std::vector<std::function<Outcome()>> jobs;
    for (uint64_t seed = 1; seed <= 6; ++seed)
        jobs.push_back([&, seed] {
            return RunScript(dir, "still" + std::to_string(seed), seed, script, {"--scene", "GamePlay"});
        });
    const auto runs = RunAll(jobs);
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE("seed " + std::to_string(i + 1));
        ASSERT_EQ(runs[i].result.status, 0) << runs[i].result.err;
        const auto probes = only(runs[i].trace, "probe");
        ASSERT_EQ(probes.size(), 240u);
        double nearest = 1e9;
        for (const Json& p : probes) {
            EXPECT_EQ(p["fields"]["AI_Controller.disfromPlayerCheck"], false) << "chased at " << p["t"];
            nearest = std::min(nearest, p["fields"]["AI_Controller.disfromPlayer"].get<double>());
        }
        EXPECT_GT(nearest, kSearchRange) << "the monster never came within its search range";
        EXPECT_FALSE(Shown(runs[i].trace, "Enemy/DeathCam"));
    }
}

// The walking routes of assets/demo: the whole level on foot, each on its own seed. Probes of the
// player every quarter second show where it walked; the route's own axis lines say when it meant to.
TEST(LevelFair, TheWalkingRoutesFinishTheLevelOnFootAndNeverStick) {
    nstest::TempDir dir;
    const std::vector<int> seeds = {1, 2, 3, 4, 5, 6, 7, 8};
    const int kSeeds = static_cast<int>(seeds.size());
    std::vector<std::string> routes;
    for (int seed : seeds) {
        const std::string file = "demo/walk-seed" + std::to_string(seed) + ".script";
        routes.push_back(ReadAsset(file));
        ASSERT_FALSE(routes.back().empty()) << file;
    }
    std::vector<std::function<Outcome()>> jobs;
    for (int i = 0; i < kSeeds; ++i)
        jobs.push_back([&, i] {
            const int seed = seeds[static_cast<size_t>(i)];
            std::string script;
            std::istringstream in(routes[static_cast<size_t>(i)]);
            std::string line;
            double next_probe = 19;
            while (std::getline(in, line)) {
                const double t = line.empty() || line[0] == '#' ? -1 : std::stod(line);
                for (; t >= next_probe; next_probe += 0.25)
                    script += std::to_string(next_probe) + " probe playerController\n";
                script += line + "\n";
            }
            return RunScript(dir, "walk" + std::to_string(seed), static_cast<uint64_t>(seed), script);
        });
    const auto runs = RunAll(jobs);
    for (int i = 0; i < kSeeds; ++i) {
        const int seed = seeds[static_cast<size_t>(i)];
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string& route = routes[static_cast<size_t>(i)];
        for (const char* command : {" teleport ", " lookat "})
            EXPECT_EQ(route.find(command), std::string::npos) << "on foot: no" << command;
        const Outcome& r = runs[static_cast<size_t>(i)];
        ASSERT_EQ(r.result.status, 0) << r.result.err;
        EXPECT_TRUE(Shown(r.trace, "Canvas/TheEnd")) << "the victory panel";
        EXPECT_FALSE(Shown(r.trace, "Enemy/DeathCam")) << "never killed";

        // Wherever the route walks forwards for a whole second, the player gets at least 2 units on.
        std::vector<std::pair<double, double>> walking;  // spans with "Vertical" at 1
        std::istringstream in(route);
        std::string line;
        double since = -1;
        while (std::getline(in, line)) {
            if (line.find(" axis Vertical ") == std::string::npos) continue;
            const double t = std::stod(line);
            const bool on = std::stod(line.substr(line.rfind(' '))) > 0.5;
            if (on && since < 0) since = t;
            if (!on && since >= 0) walking.emplace_back(since, t), since = -1;
        }
        ASSERT_GT(walking.size(), 10u);
        std::vector<std::pair<double, Json>> at;
        for (const Json& p : only(r.trace, "probe")) at.emplace_back(p["t"].get<double>(), p["pos"]);
        int checked = 0;
        for (size_t i = 0; i < at.size(); ++i)
            for (size_t j = i + 1; j < at.size() && at[j].first - at[i].first <= 1.0 + 1e-6; ++j) {
                if (at[j].first - at[i].first < 1.0 - 1e-6) continue;
                const bool inside = std::any_of(walking.begin(), walking.end(), [&](const auto& w) {
                    return w.first + 0.3 <= at[i].first && at[j].first <= w.second;
                });
                if (!inside) continue;
                ++checked;
                const double dx = at[j].second[0].get<double>() - at[i].second[0].get<double>();
                const double dz = at[j].second[2].get<double>() - at[i].second[2].get<double>();
                EXPECT_GT(std::hypot(dx, dz), 2.0) << "stuck from " << at[i].first << " at " << at[i].second;
            }
        EXPECT_GT(checked, 300) << "most of the way is walked";
    }
}

TEST(LevelFair, ALevelEnteredFromTheMenuIsANormalStartEvenWithAStaleReviveFlag) {
    nstest::TempDir dir;
    // The first run: a kill, the paid revive, and the application closed half a second into the
    // revived level, before the flag is cleared.
    const std::string first = R"(13 click PlayBtn
13.5 click ContinuePanelBtn
35 click TextOkBtn
37.5 teleport Enemy 2
42 click GiveLife
)";
    Outcome a = RunScript(dir, "revive", 1, first + "47.7 quit\n");
    ASSERT_EQ(a.result.status, 0) << a.result.err;
    const auto scenes = only(a.trace, "scene");
    ASSERT_EQ(scenes.size(), 4u) << "splash, menu, the level, the revived level";
    const auto flags = only(a.trace, "pref", "key", "ReviveFuction");
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0]["value"], 1) << "the run ended with the flag still set";
    ASSERT_LT(47.7 - scenes[3]["t"].get<double>(), 1.0);

    // The next launch, on the same stored keys: from the menu into a fresh level.
    const auto data = dir.path() / "revive-data";
    const auto trace = dir.path() / "next.jsonl";
    std::ofstream(dir.path() / "next.script") << "13 click PlayBtn\n13.5 click ContinuePanelBtn\n36 quit\n";
    auto r = nstest::run_nightshore({"--headless", "--trace", trace.string(), "--data-dir", data.string(),
                                     "--script", (dir.path() / "next.script").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto next = nstest::read_trace(trace.string());
    const auto next_scenes = only(next, "scene");
    ASSERT_EQ(next_scenes.size(), 3u);
    const double level = next_scenes[2]["t"];
    const auto cleared = only(next, "pref", "key", "ReviveFuction");
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_EQ(cleared[0]["value"], 0);
    EXPECT_LE(cleared[0]["t"].get<double>(), level) << "cleared before the level starts";
    // A normal start: the introduction is typed, and the controls come 16 s in.
    bool typed = false;
    for (const Json& j : only(next, "text", "path", "Canvas/TextDialog/TypeEffct"))
        typed = typed || j["t"].get<double>() >= level;
    EXPECT_TRUE(typed) << "the introduction";
    double controls = -1;
    for (const Json& j : only(next, "active", "path", "Canvas/ControlPanel"))
        if (j["on"] == true && controls < 0 && j["t"].get<double>() >= level) controls = j["t"];
    EXPECT_NEAR(controls - level, 16, 0.05);
}

}  // namespace
