/*
 * Drives components through awake, on_enable, start, the updates, on_disable and on_destroy, using
 * flags on each component to keep hooks paired and unrepeated. Activation changes enter through
 * refresh_active or component_enabled_changed; enabling queues a start, and updates reach only
 * started components. Destruction is normally queued and carried out by run_deferred_destruction,
 * which also removes dead entries from the update lists. Hooks may call back in here, so flags are
 * set before most hooks run and state is tested again after them.
 */
#include "engine/core/lifecycle.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/guarded.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/core/scheduler.h"

namespace engine {

namespace {

// Objects of a subtree in depth-first order, parents before children.
void collect(GameObject& root, std::vector<GameObject*>& out) {
    // Children are pushed in reverse so that the first is popped first: for children A and B, all
    // of A's subtree comes out before B.
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        out.push_back(o);
        const auto& ch = o->children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
    }
}

bool parent_active(const GameObject& o) {
    return o.parent() ? o.parent()->active_in_hierarchy() : true;
}

}  // namespace

// The component joins the update lists even when no hooks run now; the update loops skip it until
// it has started.
void Lifecycle::attached(Component& c, bool run_hooks) {
    if (c.class_info().has_update()) updaters_.push_back(&c);
    if (c.class_info().has_late_update()) late_updaters_.push_back(&c);
    if (run_hooks && c.owner_->active_in_hierarchy_) enable_hooks(c);
}

// Awake runs once, even for a component that is switched off; on_enable also needs enabled_ and an
// active owner. Each flag is set before its hook, so a hook that leads back here does not run it
// twice.
void Lifecycle::enable_hooks(Component& c) {
    if (c.destroyed_) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        guarded(c, "awake", [&] { c.awake(); });
    }
    // Awake may have destroyed or disabled the component or deactivated its owner, so everything
    // is tested afresh.
    if (c.destroyed_) return;
    if (c.enabled_ && c.owner_->active_in_hierarchy_ && !c.enabled_called_) {
        c.enabled_called_ = true;
        guarded(c, "on_enable", [&] { c.on_enable(); });
        if (!c.started_ && !c.start_queued_ && !c.destroyed_) {
            c.start_queued_ = true;
            pending_start_.push_back(&c);
        }
    }
}

// Does nothing unless on_enable was called, which keeps the two hooks in pairs.
void Lifecycle::disable_hooks(Component& c) {
    if (!c.enabled_called_) return;
    c.enabled_called_ = false;
    guarded(c, "on_disable", [&] { c.on_disable(); });
}

// Under an inactive owner no hook runs; enable_hooks reads enabled_ when the owner becomes active.
void Lifecycle::component_enabled_changed(Component& c) {
    if (c.destroyed_ || !c.owner_->active_in_hierarchy_) return;
    if (c.enabled_)
        enable_hooks(c);
    else
        disable_hooks(c);
}

void Lifecycle::hooks_on_activate(GameObject& o) {
    // Indexed, with the size read each time, because a hook may add components to this object.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        if (!o.active_in_hierarchy_ || o.destroyed_) return;
        enable_hooks(*o.components_[i]);
    }
}

void Lifecycle::hooks_on_deactivate(GameObject& o) {
    Scheduler* sched = Engine::current() ? &Engine::current()->scheduler() : nullptr;
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        // Routines stop even for a component that was never enabled, for which disable_hooks does
        // nothing.
        if (sched) sched->stop_routines(c);
        if (o.active_in_hierarchy_) return;  // re-activated by a hook
        disable_hooks(c);
    }
}

// Sets the flags of the whole subtree before running any hook, so hooks see a settled hierarchy.
// Parents come first in the list, so parent_active reads a parent's new value. An object outside a
// scene counts as inactive.
void Lifecycle::refresh_active(GameObject& root) {
    if (root.destroyed_) return;
    std::vector<GameObject*> subtree;
    collect(root, subtree);
    std::vector<GameObject*> on, off;
    for (GameObject* o : subtree) {
        if (o->destroyed_) continue;
        bool now = o->active_self_ && parent_active(*o) && o->scene_ != nullptr;
        if (now == o->active_in_hierarchy_) continue;
        o->active_in_hierarchy_ = now;
        (now ? on : off).push_back(o);
    }
    // The flags are tested again because an earlier hook may have switched the object back, in
    // which case the nested call has dealt with it.
    for (GameObject* o : off)
        if (!o->active_in_hierarchy_) hooks_on_deactivate(*o);
    for (GameObject* o : on)
        if (o->active_in_hierarchy_) hooks_on_activate(*o);
}

void Lifecycle::activate_tree(GameObject& root) {
    refresh_active(root);
}

void Lifecycle::run_pending_starts() {
    // The size is read each time, so a start queued by another component's start runs in this same
    // pass.
    for (size_t i = 0; i < pending_start_.size(); ++i) {
        Component* c = pending_start_[i];
        c->start_queued_ = false;
        if (c->destroyed_ || c->started_) continue;
        if (!c->is_active_and_enabled()) continue;  // queued again when it is next enabled
        c->started_ = true;
        guarded(*c, "start", [&] { c->start(); });
    }
    pending_start_.clear();
}

void Lifecycle::run_updates() {
    // The count is fixed first: a component added during the pass waits for the next one.
    // Destroyed components stay in the list until run_deferred_destruction, so tear_down does not
    // shift the indexes.
    const size_t n = updaters_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = updaters_[i];
        if (!c->started_ || !c->enabled_ || c->destroyed_ || !c->owner_->active_in_hierarchy_) continue;
        guarded(*c, "update", [&] { c->update(); });
    }
}

void Lifecycle::run_late_updates() {
    const size_t n = late_updaters_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = late_updaters_[i];
        if (!c->started_ || !c->enabled_ || c->destroyed_ || !c->owner_->active_in_hierarchy_) continue;
        guarded(*c, "late_update", [&] { c->late_update(); });
    }
}

// A due time of zero or more waits in delayed_; a negative one means the next
// run_deferred_destruction. Waiting does not set destroy_pending_, so the object can still be
// destroyed sooner.
void Lifecycle::destroy_later(GameObject& o, double due) {
    if (o.destroyed_) return;
    if (due >= 0) {
        delayed_.push_back(Delayed{due, o.id(), &o});
        return;
    }
    if (o.destroy_pending_) return;
    o.destroy_pending_ = true;
    destroy_queue_.push_back(&o);
}

void Lifecycle::destroy_later(Component& c) {
    if (c.destroyed_ || c.destroy_pending_) return;
    c.destroy_pending_ = true;
    destroy_component_queue_.push_back(&c);
}

// on_destroy runs only if awake did, after on_disable, and before destroyed_ is set. The update
// lists are only marked here, since an update loop may be walking them.
void Lifecycle::tear_down(Component& c) {
    if (c.destroyed_) return;
    Engine* e = Engine::current();
    if (e) e->scheduler().stop_routines(c);
    disable_hooks(c);
    if (c.awoken_) guarded(c, "on_destroy", [&] { c.on_destroy(); });
    c.destroyed_ = true;
    GameObject::hierarchy_changed();
    if (e) e->scheduler().forget(c);
    updaters_dirty_ = late_dirty_ = true;
}

void Lifecycle::destroy_now(Component& c) {
    tear_down(c);
}

void Lifecycle::destroy_now(GameObject& root) {
    if (root.destroyed_) return;
    std::vector<GameObject*> subtree;
    collect(root, subtree);
    // First every disable hook, then every destroy hook, then the objects leave the world.
    for (GameObject* o : subtree) {
        if (o->destroyed_) continue;
        Engine* e = Engine::current();
        for (auto& c : o->components_)
            if (e) e->scheduler().stop_routines(*c);
        for (size_t i = 0; i < o->components_.size(); ++i) disable_hooks(*o->components_[i]);
    }
    // A second pass, so that on_disable has run across the subtree before the first on_destroy.
    // The objects are marked destroyed only after both passes.
    for (GameObject* o : subtree) {
        if (o->destroyed_) continue;
        for (size_t i = 0; i < o->components_.size(); ++i) tear_down(*o->components_[i]);
    }
    GameObject::hierarchy_changed();
    for (GameObject* o : subtree) {
        o->destroyed_ = true;
        o->active_in_hierarchy_ = false;
    }
    // Detach the root so that no query finds it; children stay linked to their destroyed parent.
    if (root.parent_) {
        // Takes the subtree's count off the former ancestors, for example -3 for a count of 3. It
        // must come before parent_ is cleared.
        if (root.transform_.watch_below_)
            root.parent_->transform_.add_watch_to_chain(-root.transform_.watch_below_);
        auto& sib = root.parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &root), sib.end());
        root.parent_ = nullptr;
    } else if (root.scene_) {
        root.scene_->remove_root(&root);
    }
}

void Lifecycle::run_deferred_destruction(double now) {
    if (!delayed_.empty()) {
        for (auto it = delayed_.begin(); it != delayed_.end();) {
            // The small margin absorbs rounding: an object due at 2.0 goes at 1.9999995. The -1.0
            // below puts it in the queue emptied later in this same call.
            if (it->due <= now + 1e-6) {
                if (!it->object->destroyed_) destroy_later(*it->object, -1.0);
                it = delayed_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Destruction hooks may queue more; loop until the queues are empty.
    while (!destroy_queue_.empty() || !destroy_component_queue_.empty()) {
        // The queue is moved to a local because hooks may append to the member during the loop;
        // what they add is handled in the next round.
        auto comps = std::move(destroy_component_queue_);
        destroy_component_queue_.clear();
        for (Component* c : comps) tear_down(*c);
        auto objs = std::move(destroy_queue_);
        destroy_queue_.clear();
        for (GameObject* o : objs) destroy_now(*o);
    }
    if (updaters_dirty_) compact(updaters_);
    if (late_dirty_) compact(late_updaters_);
    updaters_dirty_ = late_dirty_ = false;
}

void Lifecycle::compact(std::vector<Component*>& v) {
    v.erase(std::remove_if(v.begin(), v.end(), [](Component* c) { return c->destroyed_; }), v.end());
}

// Must run while the listed components and objects still exist in memory, since their destroyed_
// flags are read. Living entries stay, except in the two destroy queues, which are emptied whole.
void Lifecycle::clear_lists() {
    compact(updaters_);
    compact(late_updaters_);
    pending_start_.erase(std::remove_if(pending_start_.begin(), pending_start_.end(),
                                        [](Component* c) { return c->destroyed_; }),
                         pending_start_.end());
    destroy_queue_.clear();
    destroy_component_queue_.clear();
    delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(),
                                  [](const Delayed& d) { return d.object->destroyed_; }),
                   delayed_.end());
}

}  // namespace engine
