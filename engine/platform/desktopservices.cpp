/*
 * Opens addresses through SDL and shakes the connected gamepads through the event pump. A failed
 * open is only logged, and the pump's answer to a rumble is dropped, so callers learn of neither.
 */
#include "engine/platform/desktopservices.h"

#include "engine/platform/sdllibrary.h"

#include "engine/core/log.h"
#include "engine/platform/eventpump.h"

namespace engine {

namespace {
constexpr float kRumbleStrength = 0.8f;
constexpr int kRumbleMilliseconds = 400;  // about as long as a phone's vibration
}  // namespace

void DesktopServices::open_url(const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0)
        Log::warning("open_url: the system could not open it (" + std::string(SDL_GetError()) + ")");
}

void DesktopServices::vibrate() {
    pump_.rumble(kRumbleStrength, kRumbleMilliseconds);
}

}  // namespace engine
