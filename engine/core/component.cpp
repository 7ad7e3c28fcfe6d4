/*
 * Forwards a component's calls to the engine: enabling goes to the lifecycle, named invocations
 * and routines go to the scheduler, keyed by this component and a name. A destroyed component
 * ignores enabling and takes no new invocations or routines, while cancelling and stopping are
 * passed on regardless. class_name and the invoke calls read info_, which must be set before they
 * run.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scheduler.h"

namespace engine {

const std::string& Component::class_name() const {
    return info_->name();
}

void Component::set_enabled(bool on) {
    if (enabled_ == on || destroyed_) return;
    enabled_ = on;
    // Without an engine just the flag changes.
    if (Engine* e = Engine::current()) e->lifecycle().component_enabled_changed(*this);
}

void Component::invoke(std::string_view operation, float delay) {
    if (destroyed_) return;
    if (!info_->op(operation))
        Log::error("invoke: " + class_name() + " has no operation '" + std::string(operation) + "'");
    Engine& e = Engine::get();
    // The due time is absolute scaled time: a 2 second delay at clock time 10 is due at 12.
    e.scheduler().invoke(*this, operation, e.clock().time + static_cast<double>(delay), 0.0);
}

void Component::invoke_repeating(std::string_view operation, float delay, float period) {
    if (destroyed_) return;
    if (!info_->op(operation))
        Log::error("invoke: " + class_name() + " has no operation '" + std::string(operation) + "'");
    Engine& e = Engine::get();
    // invoke passes period 0 for a single call, so zero or less becomes a microsecond here to
    // remain a repeat.
    e.scheduler().invoke(*this, operation, e.clock().time + static_cast<double>(delay),
                         period > 0 ? static_cast<double>(period) : 1e-6);
}

void Component::cancel_invoke(std::string_view operation) {
    Engine::get().scheduler().cancel(*this, operation);
}

void Component::cancel_invoke() {
    Engine::get().scheduler().cancel_all(*this);
}

bool Component::is_invoking(std::string_view operation) const {
    return Engine::get().scheduler().is_invoking(*this, operation);
}

void Component::start_routine(std::string_view name, Routine routine) {
    if (routine.done()) return;  // finished within its first step
    if (destroyed_ || !owner_->active_in_hierarchy()) {
        // Mirrors the rule that deactivation stops sequences: an inactive object keeps none.
        return;
    }
    // release gives up ownership, so from here the scheduler holds the sequence.
    Engine::get().scheduler().add_routine(*this, name, routine.release());
}

void Component::stop_routine(std::string_view name) {
    Engine::get().scheduler().stop_routine(*this, name);
}

void Component::stop_all_routines() {
    Engine::get().scheduler().stop_routines(*this);
}

bool Component::is_routine_running(std::string_view name) const {
    return Engine::get().scheduler().is_routine_running(*this, name);
}

}  // namespace engine
