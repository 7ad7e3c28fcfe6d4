// The desktop build from the command line: a windowed run on the offscreen driver that writes its
// screenshots, the headless run's final screenshot drawn offscreen, and a window that cannot open.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/ui/sprite.h"
#include "support/enginefixture.h"
#include "support/run.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kOffscreen = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                             "ALSOFT_DRIVERS=null"};

// Mean and spread of a PNG's brightness (0..255); false when it cannot be read.
bool png_stats(const fs::path& file, int* width, float* mean, float* spread) {
    auto decoded = engine::Sprite::decode("shot", nstest::read_file(file));
    if (!decoded) return false;
    const auto& sprite = *decoded;
    const auto& px = sprite->pixels();
    double sum = 0, squares = 0;
    const size_t n = px.size() / 4;
    for (size_t i = 0; i < n; ++i) {
        const double l = 0.2126 * px[i * 4] + 0.7152 * px[i * 4 + 1] + 0.0722 * px[i * 4 + 2];
        sum += l;
        squares += l * l;
    }
    *width = sprite->width();
    *mean = static_cast<float>(sum / n);
    *spread = static_cast<float>(std::sqrt(std::max(0.0, squares / n - (sum / n) * (sum / n))));
    return true;
}

class DesktopRuns : public ::testing::Test {
protected:
    // Runs the game; skips when the machine cannot make an offscreen OpenGL context.
    nstest::RunResult run(std::vector<std::string> args, std::vector<std::string> env = kOffscreen) {
        args.insert(args.end(), {"--data-dir", dir_.path().string()});
        nstest::RunResult r = nstest::run_nightshore(args, env);
        if (r.status != 0 && r.err.find("OpenGL") != std::string::npos &&
            r.err.find("context") != std::string::npos)
            skip_ = r.err;
        return r;
    }
    nstest::TempDir dir_;
    std::string skip_;
};

TEST_F(DesktopRuns, WindowedRunWritesTheLastFrameAndScriptedScreenshots) {
    const fs::path last = dir_.path() / "last.png", early = dir_.path() / "early.png";
    std::ofstream(dir_.path() / "shots.script") << "0.1 screenshot " << early.string() << "\n";
    // A windowed run keeps the wall clock: it runs for a time, not for a number of frames, so the
    // scripted screenshot comes however fast the frames are.
    auto r = run({"--scene", "RenderCheck", "--window", "800x360", "--seconds", "0.5", "--script",
                  (dir_.path() / "shots.script").string(), "--screenshot", last.string()});
    if (!skip_.empty()) GTEST_SKIP() << skip_;
    ASSERT_EQ(r.status, 0) << r.err;
    for (const auto& file : {early, last}) {
        SCOPED_TRACE(file.string());
        int width = 0;
        float mean = 0, spread = 0;
        ASSERT_TRUE(png_stats(file, &width, &mean, &spread));
        EXPECT_EQ(width, 800);
        EXPECT_GT(spread, 8.0f) << "a blank picture";
        EXPECT_LT(mean, 90.0f) << "a night scene is dark";
    }
}

TEST_F(DesktopRuns, HeadlessRunDrawsItsLastFrameOffscreenForTheScreenshot) {
    const fs::path shot = dir_.path() / "headless.png";
    auto r = run({"--headless", "--scene", "RenderCheck", "--frames", "10", "--screenshot", shot.string()},
                 {"SDL_AUDIODRIVER=dummy"});
    ASSERT_EQ(r.status, 0) << r.err;
    int width = 0;
    float mean = 0, spread = 0;
    if (!fs::exists(shot)) {
        // Without any way to make a context the run still ends well, and says why there is no picture.
        EXPECT_NE(r.err.find("no offscreen graphics context"), std::string::npos) << r.err;
        GTEST_SKIP() << r.err;
    }
    ASSERT_TRUE(png_stats(shot, &width, &mean, &spread));
    EXPECT_EQ(width, 1280);
    EXPECT_GT(spread, 8.0f);
}

// A machine that cannot give a window is not bad input: its own exit status (4), one error line.
TEST_F(DesktopRuns, AWindowedRunWithNoWindowToOpenEndsWithTheRunFailureStatus) {
    struct Case {
        std::vector<std::string> env;
        const char* says;
    };
    const Case cases[] = {
        {{"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}, "cannot open a window here"},
        // A video driver asked for that this machine does not have.
        {{"SDL_VIDEODRIVER=nosuchdriver", "SDL_AUDIODRIVER=dummy"}, "cannot open a window here"},
    };
    for (const Case& c : cases) {
        auto r = run({"--scene", "RenderCheck", "--frames", "5"}, c.env);
        EXPECT_EQ(r.status, 4) << c.says << "\n" << r.err;
        auto lines = r.err_lines();
        ASSERT_FALSE(lines.empty()) << c.says;
        const std::string& last = lines.back();
        EXPECT_EQ(last.rfind("error: ", 0), 0u) << last;
        EXPECT_NE(last.find(c.says), std::string::npos) << r.err;
    }
}

}  // namespace
