// A session played in a window, recorded, and replayed headless: the same trace, although the
// window's frames took whatever time they took. Under an X server with xdotool the keys and the
// mouse are real X input; elsewhere (the offscreen driver) a script plays the player.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "engine/automation/recording.h"
#include "support/enginefixture.h"
#include "support/run.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool real_x_input() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const char* display = std::getenv("DISPLAY");
    return driver && std::string(driver) == "x11" && display && *display &&
           std::system("command -v xdotool >/dev/null 2>&1") == 0;
}

// A player at the keyboard and mouse: answers the radio, walks, turns, jumps.
void play_with_xdotool() {
    auto run = [](const char* cmd) { return std::system(cmd); };
    run("xdotool search --sync --onlyvisible --name . >/dev/null 2>&1");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    run("xdotool key Return");
    run("xdotool keydown w; sleep 0.8; xdotool keyup w");
    run("xdotool mousemove_relative -- 60 5; sleep 0.2; xdotool mousemove_relative -- -30 0");
    run("xdotool keydown a; sleep 0.4; xdotool keyup a; xdotool key space");
}

TEST(WindowedRecording, ASessionInAWindowReplaysHeadlessToTheSameTrace) {
    nstest::TempDir dir;
    const bool x_input = real_x_input();
    std::vector<std::string> env = {"SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null"};
    if (!x_input) env.push_back("SDL_VIDEODRIVER=offscreen");
    const auto script =
        dir.write("walk.script",
                  "0.5 click TextOkBtn\n1 axis Vertical 1\n2 axis Mouse_X 0.5\n2.5 axis Mouse_X 0\n"
                  "3 tap Jump\n3.5 axis Vertical 0\n");
    const fs::path data = dir.path() / "data";
    std::thread player;
    if (x_input) player = std::thread(play_with_xdotool);
    auto r = nstest::run_nightshore(
        {"--scene", "GamePlay", "--window", "960x540", "--seconds", "5", "--script", script.string(),
         "--data-dir", data.string(), "--trace", (dir.path() / "window.jsonl").string()},
        env);
    if (player.joinable()) player.join();
    if (r.status != 0 && r.err.find("OpenGL") != std::string::npos) GTEST_SKIP() << r.err;
    ASSERT_EQ(r.status, 0) << r.err;

    // The session kept its recording in the data folder, made of a window's uneven frames.
    const fs::path rec = data / "last.rec";
    engine::Recording recording;
    ASSERT_TRUE(engine::Recording::load(rec.string(), &recording));
    EXPECT_TRUE(recording.complete);
    std::set<double> steps;
    bool keys = false, screen = false;
    for (const auto& f : recording.frames) {
        if (f.stepped) steps.insert(f.dt);
        for (const auto& e : f.events) {
            keys = keys || e.kind == engine::RecordedEvent::Kind::Key;
            screen = screen || e.kind == engine::RecordedEvent::Kind::Screen;
        }
    }
    EXPECT_GT(steps.size(), 3u) << "a window's frames do not all take the same time";
    EXPECT_TRUE(screen) << "the window's size is part of what the game was given";
    if (x_input) {
        EXPECT_TRUE(keys) << "the keys pressed in the window are in the recording";
    }

    auto back =
        nstest::run_nightshore({"--replay", rec.string(), "--trace", (dir.path() / "replay.jsonl").string()},
                               {"SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(back.status, 0) << back.err;
    const std::string window = read_file(dir.path() / "window.jsonl");
    ASSERT_GT(window.size(), 1000u);
    EXPECT_TRUE(window == read_file(dir.path() / "replay.jsonl"))
        << "the replay's trace differs from the session's";
}

}  // namespace
