// The windowed half of the application: the window, its loop, and screenshots.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "app/exitstatus.h"
#include "app/systems.h"
#include "engine/automation/runrecorder.h"
#include "engine/automation/script.h"
#include "engine/core/core.h"
#include "engine/platform/desktopservices.h"
#include "engine/platform/eventpump.h"
#include "engine/platform/platformservices.h"
#include "engine/platform/window.h"
#include "engine/render/gl/glrenderer.h"
#include "engine/render/renderworld.h"

namespace app {

namespace {

// A frame never counts for more than this (seconds), so a stall (a dragged window, a breakpoint)
// does not throw the game forward.
constexpr double kMaxFrameTime = 0.1;
constexpr double kFirstFrameTime = 1.0 / 60.0;
// A frame that warmed shader programs up counts the time that took in full (a splash or loading
// screen then lasts as long as without the warm-up), but no more than this in all.
constexpr double kMaxWarmupFrameTime = 1.0;

// What the last frame counts for in game time: its wall time, stalls cut short, but the
// renderer's warm-up (`warmup` seconds of it) is no stall.
double frame_time(double wall, double warmup) {
    warmup = std::clamp(warmup, 0.0, wall);
    const double rest = std::clamp(wall - warmup, 0.0, kMaxFrameTime);
    return std::min(rest + warmup, kMaxWarmupFrameTime);
}

// The run's frame, second and script limits, as a headless run keeps them.
bool limits_reached(const engine::Engine& eng, const Options& opt, const engine::ScriptRunner* runner,
                    double script_end) {
    if (opt.frames && eng.clock().frame >= *opt.frames) return true;
    if (opt.seconds && eng.clock().unscaled >= *opt.seconds - 1e-9) return true;
    return runner && runner->finished() && eng.clock().unscaled >= script_end - 1e-9;
}

}  // namespace

bool windowed_available() {
    return engine::Window::available().is_ok();
}

int run_windowed(engine::Engine& eng, const Options& opt, engine::ScriptRunner* runner,
                 engine::RunRecorder* recorder) {
    engine::WindowOptions wo;
    wo.width = opt.window_width;
    wo.height = opt.window_height;
    wo.fullscreen = opt.fullscreen;
    engine::Result<std::unique_ptr<engine::Window>> opened = engine::Window::open(wo);
    if (!opened) {
        engine::Log::report(engine::LogLevel::error, opened.message());
        return kExitRunFailure;
    }
    std::unique_ptr<engine::Window> window = std::move(opened).value();
    engine::GlRenderer* renderer = eng.system<engine::GlRenderer>();
    if (renderer) {
        if (engine::Status s = renderer->init_context(); !s) {
            engine::Log::report(engine::LogLevel::error, s.message());
            return kExitRunFailure;
        }
        renderer->set_present(true);
    }
    int status = 0;
    {
        std::function<void(const engine::RecordedEvent&)> observer;
        if (recorder) observer = [recorder](const engine::RecordedEvent& e) { recorder->device(e); };
        engine::EventPump pump(eng, *window, std::move(observer));
        auto previous = engine::Platform::set_handler(std::make_unique<engine::DesktopServices>(pump));
        const double script_end = runner ? runner->script().end_time() + 1.0 : -1.0;
        using Clock = std::chrono::steady_clock;
        Clock::time_point last = Clock::now();
        bool first = true;
        for (;;) {
            pump.poll();
            // Closing the window is the application quitting.
            if (pump.close_requested() && !eng.quit_requested()) pump.close();
            if (eng.quit_requested() || limits_reached(eng, opt, runner, script_end)) break;
            const Clock::time_point now = Clock::now();
            const double dt = first ? kFirstFrameTime
                                    : frame_time(std::chrono::duration<double>(now - last).count(),
                                                 renderer ? renderer->stats().warmup_seconds : 0.0);
            last = now;
            first = false;
            if (recorder) recorder->before_step(dt);
            eng.step(dt);
            if (recorder) recorder->after_step(eng);
            pump.apply_cursor();
            window->swap();
            // A minimised window is not waited for by the display.
            if (window->minimized()) std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        if (!opt.screenshot.empty()) {
            engine::Status s = renderer ? renderer->write_screenshot(opt.screenshot)
                                        : engine::Status::fail("this run has no renderer that can draw");
            if (!s) {
                engine::Log::report(engine::LogLevel::error,
                                    "--screenshot " + opt.screenshot + ": " + s.message());
                status = kExitBadInput;
            }
        }
        engine::Platform::set_handler(std::move(previous));
    }
    if (renderer) renderer->release_context();
    return status;
}

void write_final_screenshot(engine::Engine& eng, const std::string& path) {
    // A headless run has no window: the last frame is drawn once, offscreen (EGL, no display).
    engine::WindowOptions wo;
    wo.offscreen = true;
    wo.vsync = false;
    if (auto* world = eng.system<engine::RenderWorld>()) {
        wo.width = world->screen_width();
        wo.height = world->screen_height();
    }
    engine::Result<std::unique_ptr<engine::Window>> window = engine::Window::open(wo);
    if (!window) {
        engine::Log::error("screenshot " + path + ": no offscreen graphics context (" + window.message() +
                           ")");
        return;
    }
    engine::GlRenderer renderer;  // the active renderer while it lives
    engine::Status s = renderer.init_context();
    if (s) {
        renderer.render();
        s = renderer.write_screenshot(path);
    }
    if (!s) engine::Log::error("screenshot " + path + ": " + s.message());
    renderer.release_context();
}

}  // namespace app
