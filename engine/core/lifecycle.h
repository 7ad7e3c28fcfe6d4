#pragma once
// The lifecycle of objects and components: which hooks run when, the per-frame lists, pending
// start hooks and deferred destruction. Internal to the engine core.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Component;
class GameObject;

class Lifecycle {
public:
    // A component joined an object (the builder or add_component); hooks run if the object is
    // active in the hierarchy and `run_hooks` is set.
    void attached(Component& c, bool run_hooks);
    // Recomputes active-in-hierarchy below `root` and runs awake/enable/disable hooks.
    void refresh_active(GameObject& root);
    // Runs awake and enable for a newly built tree (scene load, spawn).
    void activate_tree(GameObject& root);
    void component_enabled_changed(Component& c);

    void run_pending_starts();
    void run_updates();
    void run_late_updates();

    void destroy_later(GameObject& o, double due_game_time);
    void destroy_later(Component& c);
    void destroy_now(GameObject& o);
    void destroy_now(Component& c);
    // End of frame: deferred destructions, and delayed ones that are due.
    void run_deferred_destruction(double now);

    size_t update_count() const { return updaters_.size(); }
    void clear_lists();

private:
    void hooks_on_activate(GameObject& o);
    void hooks_on_deactivate(GameObject& o);
    void enable_hooks(Component& c);
    void disable_hooks(Component& c);
    void tear_down(GameObject& o);
    void tear_down(Component& c);
    void compact(std::vector<Component*>& v);

    std::vector<Component*> updaters_;
    std::vector<Component*> late_updaters_;
    std::vector<Component*> pending_start_;
    std::vector<GameObject*> destroy_queue_;
    std::vector<Component*> destroy_component_queue_;
    struct Delayed {
        double due;
        uint64_t id;
        GameObject* object;
    };
    std::vector<Delayed> delayed_;
    bool updaters_dirty_ = false;
    bool late_dirty_ = false;
};

}  // namespace engine
