/*
 * Gives the date from either the system clock or a start value plus unscaled run time. The source
 * is shared by the whole process, and the offset from advance() applies to both.
 */
#include "engine/core/wallclock.h"

#include <chrono>

#include "engine/core/time.h"

namespace engine {

namespace {
bool g_run_clock = false;
double g_start = 0;
double g_offset = 0;
}  // namespace

double WallClock::now() {
    if (g_run_clock) return g_start + Time::unscaled_time_precise() + g_offset;
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count() + g_offset;
}

void WallClock::advance(double seconds) {
    g_offset += seconds;
}

// Leaves earlier advances in place: with start 1000, 5 seconds of run time and 60 advanced, now()
// gives 1065.
void WallClock::use_run_clock(double start) {
    g_run_clock = true;
    g_start = start;
}

void WallClock::use_system_clock() {
    g_run_clock = false;
}

void WallClock::reset() {
    g_run_clock = false;
    g_start = 0;
    g_offset = 0;
}

}  // namespace engine
