/*
 * Writes a numbered, time-stamped picture when the button is pressed and reports the outcome in a
 * text line. Take checks that something can be drawn, makes the folder, picks a free name and
 * hands it to the renderer. A failure is said at once, while success waits in pending_ until a
 * later update passes it to say, which also starts the countdown that hides the line.
 */
#include "game/screenshotkey.h"

#include <cmath>
#include <ctime>
#include <system_error>

#include "engine/core/wallclock.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/ui/text.h"

NS_REGISTER(ScreenshotKey) {
    c.field("Line", &ScreenshotKey::Line);
    c.field("ShowSeconds", &ScreenshotKey::ShowSeconds);
    c.op("Take", &ScreenshotKey::Take);
}

std::filesystem::path ScreenshotKey::file_for(const std::filesystem::path& dir, double epoch_seconds) {
    const std::time_t t = static_cast<std::time_t>(std::floor(epoch_seconds));
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    const std::string base = std::string("nightshore-") + stamp;
    std::filesystem::path file = dir / (base + ".png");
    std::error_code ec;
    // A name taken at 21:05:09 ends in -210509.png, the next in the same second in -210509-2.png.
    // With an error code passed, exists returns false on failure, so the loop ends instead of
    // throwing.
    for (int n = 2; std::filesystem::exists(file, ec); ++n)
        file = dir / (base + "-" + std::to_string(n) + ".png");
    return file;
}

void ScreenshotKey::say(const std::string& text) {
    if (!engine::alive(Line)) return;
    // The line is usually hidden at this point, so the search has to include inactive children.
    if (auto* t = Line->get_component_in_children<engine::Text>(true)) t->set_text(text);
    Line->set_active(true);
    shown_for_ = ShowSeconds;
}

void ScreenshotKey::Take() {
    engine::Renderer* renderer = engine::Renderer::active();
    if (!renderer || !renderer->can_draw()) {
        say("No screenshot: nothing is drawn in this run");
        return;
    }
    const std::filesystem::path dir = engine::Engine::get().config().data_dir / "screenshots";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        say("No screenshot: " + dir.string() + ": " + ec.message());
        return;
    }
    const std::filesystem::path file = file_for(dir, engine::WallClock::now());
    if (engine::Status s = renderer->request_screenshot(file); !s) {
        say("No screenshot: " + s.message());
        return;
    }
    engine::Log::info("screenshot: " + file.string());
    // From the next frame on, so the picture does not show its own notice.
    pending_ = "Screenshot saved: screenshots/" + file.filename().string();
    pending_frame_ = engine::Time::frame_count() + 1;
}

void ScreenshotKey::update() {
    if (engine::Input::get_button_down("Screenshot")) Take();
    if (!pending_.empty() && engine::Time::frame_count() >= pending_frame_) {
        say(pending_);
        pending_.clear();
    }
    if (shown_for_ <= 0) return;
    // Unscaled time lets the notice run out even while the game's time is stopped.
    shown_for_ -= engine::Time::unscaled_delta_time();
    if (shown_for_ <= 0 && engine::alive(Line)) Line->set_active(false);
}
