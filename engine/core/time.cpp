/*
 * Answers time queries from the current engine's clock, or from a default idle clock when no
 * engine exists, so reads need no check. The float getters narrow double totals; set_time_scale is
 * the one function here that changes the clock.
 */
#include "engine/core/time.h"

#include "engine/automation/trace.h"
#include "engine/core/engine.h"

namespace engine {

namespace {
const Clock& clk() {
    static const Clock idle;
    Engine* e = Engine::current();
    return e ? e->clock() : idle;
}
}  // namespace

float Time::time() {
    return static_cast<float>(clk().time);
}
// Float steps grow with the total, to about 0.008 s at 100000 s, so scheduling uses this double.
double Time::time_precise() {
    return clk().time;
}
float Time::delta_time() {
    const Clock& c = clk();
    return c.in_fixed_step ? c.fixed_delta : c.delta;
}
float Time::unscaled_time() {
    return static_cast<float>(clk().unscaled);
}
double Time::unscaled_time_precise() {
    return clk().unscaled;
}
float Time::unscaled_delta_time() {
    return clk().unscaled_delta;
}
float Time::time_since_level_load() {
    const Clock& c = clk();
    return static_cast<float>(c.time - c.level_load_time);
}
float Time::time_scale() {
    return clk().scale;
}
void Time::set_time_scale(float scale) {
    Engine* e = Engine::current();
    if (!e) return;
    if (scale < 0) scale = 0;
    // Setting the same scale again leaves here, so the trace records only real changes; negatives
    // were already raised to 0.
    if (e->clock().scale == scale) return;
    e->clock().scale = scale;
    OrderedJson j;
    j["value"] = Trace::number(scale);
    Trace::event("timescale", j);
}
bool Time::in_fixed_step() {
    return clk().in_fixed_step;
}
int64_t Time::fixed_step_count() {
    return clk().fixed_steps;
}
int64_t Time::frame_count() {
    return clk().frame;
}
float Time::fixed_delta_time() {
    return clk().fixed_delta;
}

}  // namespace engine
