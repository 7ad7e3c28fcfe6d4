#pragma once
// Components: the behaviour attached to scene objects.
//
// Lifecycle, per component:
//   awake        once, when its object is first active in the hierarchy (or when added to one)
//   on_enable    each time it becomes enabled on an active object (right after awake the first time)
//   start        once, before its first update (or late_update); never before awake
//   update       every frame, while enabled on an active object
//   late_update  every frame after all updates, invocations and timed sequences
//   on_disable   each time it stops being enabled on an active object
//   on_destroy   once, when it or its object is destroyed (only if awake ran)
// Contact hooks (trigger, collision, character mover, particles) reach enabled components of
// active objects only. The frame order itself is written down once, in engine/core/engine.h.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/value.h"

namespace engine {

class ClassInfo;
class Collider;
struct Collision;
struct ControllerHit;

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& game_object() const { return *owner_; }
    Transform& transform() const { return owner_->transform(); }
    const ClassInfo& class_info() const { return *info_; }
    const std::string& class_name() const;

    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    // Enabled on an active object with its on_enable run and no on_disable since (so it is already
    // false inside on_disable and during teardown).
    bool is_active_and_enabled() const { return enabled_called_ && !destroyed_; }
    bool destroyed() const { return destroyed_; }

    // Lifecycle hooks.
    virtual void awake() {}
    virtual void on_enable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void late_update() {}
    virtual void on_disable() {}
    virtual void on_destroy() {}
    // Contact hooks. `step` is the duration of the physics step, in seconds.
    virtual void on_trigger_enter(Collider& /*other*/) {}
    virtual void on_trigger_stay(Collider& /*other*/, float /*step*/) {}
    virtual void on_trigger_exit(Collider& /*other*/) {}
    virtual void on_collision_enter(const Collision& /*collision*/) {}
    virtual void on_controller_hit(const ControllerHit& /*hit*/) {}
    virtual void on_particle_collision(GameObject& /*other*/) {}
    // The application went to the background (true) or came back (false).
    virtual void on_application_pause(bool /*paused*/) {}

    // Named invocations: call one of this component's operations by name after `delay` seconds of
    // scaled game time, optionally every `period` seconds after that.
    void invoke(std::string_view operation, float delay);
    void invoke_repeating(std::string_view operation, float delay, float period);
    // Cancels every pending invocation of that name on this component (or all of them).
    void cancel_invoke(std::string_view operation);
    void cancel_invoke();
    bool is_invoking(std::string_view operation) const;

    // Timed sequences: `routine` has already run its first step; it is kept under `name` until it
    // ends, is stopped by name, or its object is deactivated or destroyed.
    void start_routine(std::string_view name, Routine routine);
    void stop_routine(std::string_view name);
    void stop_all_routines();
    bool is_routine_running(std::string_view name) const;

    template <class T>
    T* get_component() const {
        return owner_->get_component<T>();
    }

    uint64_t id() const { return id_; }

private:
    friend class GameObject;
    friend class Lifecycle;
    friend class Scene;
    friend class SceneBuilder;
    GameObject* owner_ = nullptr;
    const ClassInfo* info_ = nullptr;
    uint64_t id_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabled_called_ = false;  // on_enable ran without a matching on_disable
    bool started_ = false;
    bool start_queued_ = false;
    bool destroyed_ = false;
    bool destroy_pending_ = false;
};

}  // namespace engine
