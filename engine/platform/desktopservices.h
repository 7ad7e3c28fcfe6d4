#pragma once
// The device services of the desktop build: addresses open in the system's browser through SDL
// (never a shell), vibration is a rumble of the gamepads when one is connected, and quitting
// leaves the loop, which closes the window.

#include "engine/platform/platformservices.h"

namespace engine {

class EventPump;

class DesktopServices : public PlatformHandler {
public:
    explicit DesktopServices(EventPump& pump) : pump_(pump) {}

    void open_url(const std::string& url) override;
    void vibrate() override;

private:
    EventPump& pump_;
};

}  // namespace engine
