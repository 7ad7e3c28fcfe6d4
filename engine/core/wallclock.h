#pragma once
// The local date and time the game sees, in seconds since 1970-01-01 UTC. A headless run starts at a
// fixed moment and follows its own clock, so rules that compare dates are repeatable; a windowed run
// follows the system clock. The script command `clock S` moves it S seconds on.

#include <functional>

namespace engine {

class WallClock {
public:
    static double now();
    static void advance(double seconds);
    // Headless runs: `now` = start + unscaled run time + advances.
    static void use_run_clock(double start_epoch_seconds);
    static void use_system_clock();
    static void reset();  // system clock, no advance
    // Recording and replay: every read passes through `tap` (it may note or replace the value).
    static void set_tap(std::function<double(double)> tap);
};

}  // namespace engine
