#pragma once
// The engine's log: lines on standard error, each starting with its level ("warning: ..."), and
// `log` events in the trace (the line's text alone, whatever the level or the verbosity).

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Levels from the most to the least important; a verbosity shows its level and those above it.
enum class LogLevel { error, warning, info, detail };

class Log {
public:
    static void info(std::string_view line);
    static void warning(std::string_view line);
    static void error(std::string_view line);
    // More detail for the one who asked for it (--verbose): standard error only, never the trace,
    // so a run's trace is the same whatever its verbosity.
    static void detail(std::string_view line);
    // A line on standard error only (the program's own notes before or after a run), with its level.
    static void report(LogLevel level, std::string_view line);

    // Which levels reach standard error (default: info and above; --quiet errors, --verbose detail).
    static void set_verbosity(LogLevel most);
    static LogLevel verbosity();
    static bool shows(LogLevel level);
    // "error", "warning", "info", "detail".
    static const char* level_name(LogLevel level);

    // Standard error output can be silenced (tests, benchmarks); the trace still records.
    static void set_stderr_enabled(bool on);
    static bool stderr_enabled();
    // Extra listener for every line but detail (used by tests to capture the log).
    using Listener = std::function<void(std::string_view level, std::string_view line)>;
    static void set_listener(Listener listener);
    // The calling thread becomes the game thread; lines from other threads are handed over to it.
    static void set_game_thread();
};

}  // namespace engine
