/*
 * Formats log lines and routes them to standard error, the listener and the trace. Info, warning
 * and error go through write, which treats the game thread and other threads differently; detail
 * and report go to standard error alone. Verbosity and the standard error switch affect only that
 * output, so the listener and the trace get lines that are not printed.
 */
#include "engine/core/log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "engine/automation/trace.h"
#include "engine/core/dispatcher.h"

namespace engine {

namespace {
std::atomic<bool> g_stderr{true};
std::atomic<LogLevel> g_verbosity{LogLevel::info};
// Guarded by log_mutex, unlike the atomics above, which are read without it.
Log::Listener g_listener;
std::mutex& log_mutex() {
    static std::mutex m;
    return m;
}

// Starts as the thread that initialises this variable, until set_game_thread is called.
std::atomic<std::thread::id> g_game_thread{std::this_thread::get_id()};

// The caller holds log_mutex.
void to_stderr(LogLevel level, std::string_view line) {
    if (!g_stderr.load() || !Log::shows(level)) return;
    // The line is assembled first and written with one call, so its parts stay together.
    std::string out = Log::level_name(level);
    out += ": ";
    out += line;
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stderr);
}

void write(LogLevel level, std::string_view line) {
    // Lines from other threads reach the trace only when they belong to a hand-over (a Dispatcher
    // scope), which lands at a fixed frame; any other line from a worker goes to standard error only,
    // since the frame at which it would land depends on the machine.
    if (std::this_thread::get_id() != g_game_thread.load()) {
        if (Dispatcher::in_scope()) {
            // The text is copied because the view may not outlive this call. Nothing is printed
            // here, since the posted call does that.
            Dispatcher::post([level, l = std::string(line)] { write(level, l); });
            return;
        }
        std::lock_guard lock(log_mutex());
        to_stderr(level, line);
        return;
    }
    // The lock is held while the listener and the trace run, and this mutex is not recursive: a
    // listener must not log or call set_listener.
    std::lock_guard lock(log_mutex());
    to_stderr(level, line);
    if (g_listener) g_listener(Log::level_name(level), line);
    if (Trace::enabled()) {
        OrderedJson j;
        j["msg"] = std::string(line);
        Trace::event("log", j);
    }
}
}  // namespace

void Log::set_game_thread() {
    g_game_thread = std::this_thread::get_id();
}
void Log::info(std::string_view line) {
    write(LogLevel::info, line);
}
void Log::warning(std::string_view line) {
    write(LogLevel::warning, line);
}
void Log::error(std::string_view line) {
    write(LogLevel::error, line);
}
void Log::detail(std::string_view line) {
    std::lock_guard lock(log_mutex());
    to_stderr(LogLevel::detail, line);
}
void Log::report(LogLevel level, std::string_view line) {
    std::lock_guard lock(log_mutex());
    to_stderr(level, line);
}
void Log::set_verbosity(LogLevel most) {
    g_verbosity = most;
}
LogLevel Log::verbosity() {
    return g_verbosity;
}
// Relies on the enum's order: at verbosity warning (1), error (0) and warning pass, but info (2)
// does not.
bool Log::shows(LogLevel level) {
    return static_cast<int>(level) <= static_cast<int>(g_verbosity.load());
}
const char* Log::level_name(LogLevel level) {
    switch (level) {
        case LogLevel::error:
            return "error";
        case LogLevel::warning:
            return "warning";
        case LogLevel::info:
            return "info";
        case LogLevel::detail:
            return "detail";
    }
    return "info";
}
void Log::set_stderr_enabled(bool on) {
    g_stderr = on;
}
bool Log::stderr_enabled() {
    return g_stderr;
}
// An empty listener turns listening off.
void Log::set_listener(Listener listener) {
    std::lock_guard lock(log_mutex());
    g_listener = std::move(listener);
}

}  // namespace engine
