#pragma once
// The device services as game code sees them: open an address in the browser or the store, quit,
// vibrate. Each writes its trace event; the real system calls sit behind a PlatformHandler that
// the desktop build installs (none headless).

#include <memory>
#include <string>
#include <string_view>

namespace engine {

// What the device does for the services; the desktop build supplies one.
class PlatformHandler {
public:
    virtual ~PlatformHandler() = default;
    // Hands an address that passed the checks to the system's browser or store (never a shell).
    virtual void open_url(const std::string& url) = 0;
    virtual void vibrate() = 0;
    // The application is about to quit (the engine's loop ends by itself).
    virtual void quit() {}
};

class Platform {
public:
    // Opens an http://, https:// or market:// address (scheme in any case, something after it,
    // no spaces or control characters): writes {"ev":"url","url":...} and hands it to the handler.
    // Any other address is refused with one log line; returns whether it was accepted.
    static bool open_url(std::string_view url);
    // Asks the engine to quit and writes {"ev":"quit"} (once: nothing more once quit was asked).
    static void quit();
    // Writes {"ev":"vibrate"} and vibrates through the handler.
    static void vibrate();

    // Whether open_url would accept the address.
    static bool is_openable_url(std::string_view url);

    // Installs the device's handler (null: none) and returns the previous one.
    static std::unique_ptr<PlatformHandler> set_handler(std::unique_ptr<PlatformHandler> handler);
    static PlatformHandler* handler();
};

}  // namespace engine
