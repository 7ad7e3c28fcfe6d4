// The seeded monkey soak: a headless run from the splash screen driven by random input (axes,
// buttons, any control of the menus and the level, the monster met on purpose, the app sent to the
// background), long enough for menus, deaths, revives, game over and restarts. The run must end
// by itself with no sanitizer report (in a sanitizer build every fault is one) and the trace must
// show that the run went through all of those.
//
// NS_SOAK_GAME_SECONDS sets the length (default 300 s); NS_SOAK_SEED the seed (default 26). The
// figures (game hours, scene loads, deaths, revives, memory at start and end) are printed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>

#include "support/enginefixture.h"

namespace {

using Json = nlohmann::json;

double env_number(const char* name, double fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atof(v) : fallback;
}

// The script of one monkey: every 0.05 to 1.2 s one random action. Controls that lead on through
// the menus, the dialogs and the end panels are picked more often than the rest, so the run keeps
// moving; `teleport Enemy 1` walks into the monster (a death).
std::string monkey_script(unsigned seed, double seconds) {
    std::mt19937 rng(seed);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto pick = [&](const std::vector<std::string>& v) { return v[rng() % v.size()]; };
    const std::vector<std::string> leading = {"PlayBtn",  "ContinuePanelBtn", "TextOkBtn", "GiveLife",
                                              "ReplyBtn", "ReplyBtn1",        "ReplyBtn2", "HomeBtn1"};
    const std::vector<std::string> others = {
        "HandBtn",      "TourchOn",    "TourchOff", "GunOn",       "GunOff",  "PauseBtn",
        "ResumeBtn",    "JumpBtn",     "CrouchBtn", "RunBtn",      "HomeBtn", "HomeBtn2",
        "MenuSoundOff", "MenuSoundOn", "RateUSBtn", "MoreGameBtn", "Offer",   "LightBtn"};
    const std::vector<std::string> buttons = {"Fire1",  "Fire2", "Jump",         "Crouch",    "Aim",
                                              "Reload", "Melee", "ThrowGrenade", "Inventory", "Action"};
    const std::vector<std::string> axes = {"Horizontal", "Vertical", "Mouse X", "Mouse Y"};
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(2);
    double t = 0;
    while (true) {
        t += uniform(0.05, 1.2);
        if (t > seconds) break;
        const double r = uniform(0, 1);
        s << t << ' ';
        if (r < 0.25) {
            std::string a = pick(axes);
            double v = a.rfind("Mouse", 0) == 0 ? uniform(-4, 4) : std::round(uniform(-1, 1) * 2) / 2;
            s << "axis \"" << a << "\" " << v;
        } else if (r < 0.40) {
            s << pick({"tap", "press", "release"}) << ' ' << pick(buttons);
        } else if (r < 0.70) {
            s << "click " << pick(leading);
        } else if (r < 0.85) {
            s << "click " << pick(others);
        } else if (r < 0.90) {
            s << "teleport Enemy 1";
        } else if (r < 0.94) {
            s << "teleport ObjectiveCollider" << rng() % 7;
        } else if (r < 0.96) {
            s << "pause\n" << t + 0.01 << " resume";
        } else if (r < 0.98) {
            s << "lookat Enemy";
        } else {
            s << "axis Horizontal 0\n" << t + 0.01 << " axis Vertical 0";
        }
        s << '\n';
    }
    s << seconds << " quit\n";
    return s.str();
}

long rss_kb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

struct Figures {
    int status = -1;
    double game_seconds = 0;
    std::map<std::string, int> scene_loads;
    int deaths = 0, revives = 0, game_overs = 0;
    long rss_start_kb = -1, rss_end_kb = -1;
    std::vector<std::string> sanitizer_lines;
};

// Runs the executable on the script, sampling its resident memory every 50 ms: "start" is the
// sample a tenth of the way through the run (the menus and the level loaded), "end" the last one.
Figures run_soak(const nstest::TempDir& dir, unsigned seed, double seconds) {
    auto script = dir.write("monkey.script", monkey_script(seed, seconds));
    const std::string trace = (dir.path() / "trace.jsonl").string(),
                      err = (dir.path() / "stderr.txt").string();
    Figures f;
    pid_t pid = fork();
    if (pid == 0) {
        int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 1);
        const std::string s = std::to_string(seed);
        const std::string data = (dir.path() / "data").string();
        execl(NS_EXE, NS_EXE, "--headless", "--script", script.c_str(), "--trace", trace.c_str(), "--seed",
              s.c_str(), "--data-dir", data.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    std::vector<long> samples;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (long kb = rss_kb(pid); kb > 0) samples.push_back(kb);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!samples.empty()) {
        f.rss_start_kb = samples[samples.size() / 10];
        f.rss_end_kb = samples.back();
    }
    f.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        Json e = Json::parse(line, nullptr, false);
        if (e.is_discarded()) continue;
        if (e.contains("t") && e["t"].is_number()) f.game_seconds = e["t"].get<double>();
        const std::string ev = e.value("ev", "");
        if (ev == "scene") {
            f.scene_loads[e.value("name", "")]++;
        } else if (ev == "active" && e.value("on", false)) {
            const std::string path = e.value("path", "");
            if (path.size() >= 9 && path.compare(path.size() - 9, 9, "Extralife") == 0) f.deaths++;
            if (path.size() >= 13 && path.compare(path.size() - 13, 13, "GameOverPanel") == 0) f.game_overs++;
        } else if (ev == "pref" && e.value("key", "") == "ReviveFuction" && e.value("value", 0) == 1) {
            f.revives++;
        }
    }
    std::ifstream errs(err);
    while (std::getline(errs, line))
        if (line.find("Sanitizer") != std::string::npos || line.find("runtime error:") != std::string::npos)
            f.sanitizer_lines.push_back(line);
    return f;
}

TEST(Soak, RandomPlayThroughMenusDeathsRevivesAndRestartsEndsCleanly) {
    const double seconds = env_number("NS_SOAK_GAME_SECONDS", 300);
    const unsigned seed = static_cast<unsigned>(env_number("NS_SOAK_SEED", 26));
    nstest::TempDir dir;
    Figures f = run_soak(dir, seed, seconds);

    int loads = 0;
    for (const auto& [name, n] : f.scene_loads) loads += n;
    std::printf(
        "soak: seed %u, %.3f game hours, %d scene loads (GamePlay %d, MainMenu %d), %d deaths, "
        "%d revives, %d game overs, %zu sanitizer reports, memory %ld kB at start, %ld kB at end\n",
        seed, f.game_seconds / 3600, loads, f.scene_loads["GamePlay"], f.scene_loads["MainMenu"], f.deaths,
        f.revives, f.game_overs, f.sanitizer_lines.size(), f.rss_start_kb, f.rss_end_kb);

    EXPECT_EQ(f.status, 0) << "see " << dir.path() / "stderr.txt";
    EXPECT_TRUE(f.sanitizer_lines.empty()) << f.sanitizer_lines.front();
    // The run lasted as long as its script: nothing hung or ended it early.
    EXPECT_GE(f.game_seconds, seconds);
    // It went through the menus into the level, died, was revived, lost and started again.
    EXPECT_GE(f.scene_loads["MainMenu"], 1);
    EXPECT_GE(f.scene_loads["GamePlay"], 2);
    EXPECT_GE(f.deaths, 1);
    EXPECT_GE(f.revives, 1);
    EXPECT_GE(f.game_overs, 1);
}

}  // namespace
