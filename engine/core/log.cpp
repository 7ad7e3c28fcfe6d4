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
Log::Listener g_listener;
std::mutex& log_mutex() {
    static std::mutex m;
    return m;
}

std::atomic<std::thread::id> g_game_thread{std::this_thread::get_id()};

void write(std::string_view level, std::string_view line) {
    // Lines from other threads reach the trace only when they belong to a hand-over (a Dispatcher
    // scope), which lands at a fixed frame; any other line from a worker goes to standard error only,
    // since the frame at which it would land depends on the machine.
    if (std::this_thread::get_id() != g_game_thread.load()) {
        if (Dispatcher::in_scope()) {
            Dispatcher::post([lv = std::string(level), l = std::string(line)] { write(lv, l); });
            return;
        }
        if (g_stderr.load()) {
            std::lock_guard lock(log_mutex());
            std::fwrite(line.data(), 1, line.size(), stderr);
            std::fputc('\n', stderr);
        }
        return;
    }
    std::lock_guard lock(log_mutex());
    if (g_stderr.load()) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
    if (g_listener) g_listener(level, line);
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
    write("info", line);
}
void Log::warning(std::string_view line) {
    write("warning", line);
}
void Log::error(std::string_view line) {
    write("error", line);
}
void Log::set_stderr_enabled(bool on) {
    g_stderr = on;
}
bool Log::stderr_enabled() {
    return g_stderr;
}
void Log::set_listener(Listener listener) {
    std::lock_guard lock(log_mutex());
    g_listener = std::move(listener);
}

}  // namespace engine
