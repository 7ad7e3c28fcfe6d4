#pragma once
// The engine's log: plain lines on standard error, and `log` events in the trace.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Log {
public:
    static void info(std::string_view line);
    static void warning(std::string_view line);
    static void error(std::string_view line);

    // Standard error output can be silenced (tests, benchmarks); the trace still records.
    static void set_stderr_enabled(bool on);
    static bool stderr_enabled();
    // Extra listener for every line (used by tests to capture the log).
    using Listener = std::function<void(std::string_view level, std::string_view line)>;
    static void set_listener(Listener listener);
    // The calling thread becomes the game thread; lines from other threads are handed over to it.
    static void set_game_thread();
};

}  // namespace engine
