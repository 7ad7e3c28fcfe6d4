/*
 * Writes run events as single JSON lines to one output and, if set, to an in-process listener.
 * Each event is stamped from the current engine's clock and active scene, or with zeros and an
 * empty scene name when no engine exists. The output and listener are process-wide, and one mutex
 * covers replacing them and emitting a line.
 */
#include "engine/automation/trace.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "engine/core/engine.h"
#include "engine/core/scene.h"

namespace engine {

namespace {
std::mutex& trace_mutex() {
    static std::mutex m;
    return m;
}
FILE* g_out = nullptr;
bool g_owns = false;
Trace::Listener g_listener;
}  // namespace

Status Trace::open(const std::string& target) {
    // Runs before the lock is taken because close() locks the same non-recursive mutex.
    close();
    std::lock_guard lock(trace_mutex());
    if (target == "-") {
        g_out = stdout;
        g_owns = false;
        return Status::ok();
    }
    g_out = std::fopen(target.c_str(), "wb");
    if (!g_out) return Status::fail(target + ": cannot be written");
    g_owns = true;
    return Status::ok();
}

void Trace::close() {
    std::lock_guard lock(trace_mutex());
    if (g_out) {
        std::fflush(g_out);
        // Standard output is flushed but left open, since the trace did not open it.
        if (g_owns) std::fclose(g_out);
    }
    g_out = nullptr;
    g_owns = false;
}

bool Trace::enabled() {
    return g_out != nullptr || static_cast<bool>(g_listener);
}

void Trace::set_listener(Listener listener) {
    std::lock_guard lock(trace_mutex());
    g_listener = std::move(listener);
}

OrderedJson Trace::number(double v) {
    // JSON has no infinity or NaN, so those become null.
    if (!std::isfinite(v)) return nullptr;
    // Six decimals: enough for any value a trace compares, and free of float noise.
    double r = std::round(v * 1e6) / 1e6;
    if (r == 0.0) r = 0.0;  // no "-0"
    // Whole values print without a fraction, so 2.0 gives 2. The bound sits just under 2^53, where
    // doubles still hold every integer exactly.
    if (std::fabs(r) < 9.0e15 && r == std::floor(r)) return static_cast<int64_t>(r);
    return r;
}

OrderedJson Trace::vec(float x, float y, float z) {
    return OrderedJson::array({number(x), number(y), number(z)});
}

void Trace::event(std::string_view ev, const OrderedJson& more) {
    if (!enabled()) return;
    OrderedJson j;
    Engine* e = Engine::current();
    if (e) {
        const Clock& c = e->clock();
        j["t"] = number(c.unscaled);
        j["frame"] = c.frame;
        j["gt"] = number(c.time);
        j["scene"] = e->active_scene() ? e->active_scene()->name() : std::string();
    } else {
        j["t"] = 0;
        j["frame"] = 0;
        j["gt"] = 0;
        j["scene"] = "";
    }
    j["ev"] = std::string(ev);
    // A key already set above keeps its place but takes the new value.
    if (more.is_object())
        for (auto& [k, v] : more.items()) j[k] = v;
    // Invalid UTF-8 is replaced rather than thrown on.
    std::string line = j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    std::lock_guard lock(trace_mutex());
    if (g_out) {
        std::fwrite(line.data(), 1, line.size(), g_out);
        std::fputc('\n', g_out);
    }
    // Runs with the mutex held, so a listener must not call back into event() or set_listener().
    if (g_listener) g_listener(line);
}

}  // namespace engine
