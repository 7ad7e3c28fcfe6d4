/*
 * Serves the current date in seconds, either from the system clock or from a fixed start plus
 * unscaled run time; both modes add the same offset, and the tap, when set, has the last word on
 * the value returned.
 */
#include "engine/core/wallclock.h"

#include <chrono>

#include "engine/core/time.h"

namespace engine {

namespace {
bool g_run_clock = false;
double g_start = 0;
double g_offset = 0;
std::function<double(double)> g_tap;

double read_clock() {
    if (g_run_clock) return g_start + Time::unscaled_time_precise() + g_offset;
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count() + g_offset;
}
}  // namespace

double WallClock::now() {
    const double v = read_clock();
    return g_tap ? g_tap(v) : v;
}

void WallClock::set_tap(std::function<double(double)> tap) {
    g_tap = std::move(tap);
}

void WallClock::advance(double seconds) {
    g_offset += seconds;
}

void WallClock::use_run_clock(double start) {
    g_run_clock = true;
    g_start = start;
}

void WallClock::use_system_clock() {
    g_run_clock = false;
}

// The tap stays in place.
void WallClock::reset() {
    g_run_clock = false;
    g_start = 0;
    g_offset = 0;
}

}  // namespace engine
