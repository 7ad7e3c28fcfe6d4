#pragma once
// "ScreenshotKey": the button "Screenshot" (F12, Print Screen) writes a picture of the frame to
// <data-dir>/screenshots/nightshore-YYYY-MM-DD-HHMMSS.png (the local date and time; -2, -3, ... for
// more in the same second) and says so for a few seconds in a small on-screen line.

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/core.h"

class ScreenshotKey : public engine::Component {
public:
    engine::GameObject* Line = nullptr;  // the on-screen line (a text), shown while it has something to say
    float ShowSeconds = 3.0f;            // unscaled seconds the line stays

    void update() override;

    // Asks for the picture of this frame; the line says where it goes, or why there is none.
    void Take();
    // A file name in `dir` not yet taken, from the local date and time `epoch_seconds`.
    static std::filesystem::path file_for(const std::filesystem::path& dir, double epoch_seconds);

private:
    void say(const std::string& text);

    float shown_for_ = 0;
    std::string pending_;  // what the line says once the picture is taken
    int64_t pending_frame_ = 0;
};
