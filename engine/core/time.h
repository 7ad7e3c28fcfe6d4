#pragma once
// Time as game code sees it. All values are seconds.
//   time            scaled game time since the run started
//   delta_time      scaled duration of this frame (the fixed step inside physics callbacks)
//   unscaled_*      the same without the time scale
//   time_since_level_load   scaled game time since the current scene loaded
// A time scale of 0 stops game time (and with it physics, invocations and timed sequences); the
// frame loop and unscaled time go on.

#include <cstdint>

namespace engine {

class Time {
public:
    static float time();
    static double time_precise();
    static float delta_time();
    static float unscaled_time();
    static double unscaled_time_precise();
    static float unscaled_delta_time();
    static float time_since_level_load();
    static float time_scale();
    static void set_time_scale(float scale);
    static int64_t frame_count();
    static float fixed_delta_time();  // 0.02 s: 50 physics steps per second of game time
    // Inside a physics step (trigger and collision callbacks), and the number of the physics step
    // under way or last run (steps are numbered from 1).
    static bool in_fixed_step();
    static int64_t fixed_step_count();
};

// The engine's clock state; the frame loop owns it.
struct Clock {
    double time = 0;  // scaled
    double unscaled = 0;
    double level_load_time = 0;  // scaled time at which the current scene loaded
    float delta = 0;
    float unscaled_delta = 0;
    float scale = 1;
    int64_t frame = 0;
    bool in_fixed_step = false;
    int64_t fixed_steps = 0;  // physics steps begun
    float fixed_delta = 0.02f;
};

}  // namespace engine
