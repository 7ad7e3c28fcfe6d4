/*
 * Gives physics tests a running PhysicsWorld, short builders for static boxes and dynamic balls,
 * and a component that logs contacts. A test builds and places its objects first and then calls
 * steps(), which drives the whole engine, so the world works with the new poses before results are
 * read. In ContactLog the callbacks build an Entry and hand it to one private add(), which checks
 * liveness, stores the entry and then runs an optional hook inside the callback.
 */
#pragma once
// A headless engine with a physics world and helpers that build simple bodies.

#include <functional>
#include <string>
#include <vector>

#include "engine/physics/boxcollider.h"
#include "engine/physics/capsulecollider.h"
#include "engine/physics/charactercontroller.h"
#include "engine/physics/physics.h"
#include "engine/physics/physicsworld.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/spherecollider.h"
#include "support/enginefixture.h"

namespace nstest {

// Records every contact callback its object receives.
class ContactLog : public engine::Component {
public:
    // Besides kind and other, only the field that belongs to the kind is filled: step for stay,
    // collision for collision, hit for hit. The rest keep their defaults. The collider pointer is
    // not owned and keeps nothing alive.
    struct Entry {
        std::string kind;  // enter, stay, exit, collision, hit
        engine::Collider* other = nullptr;
        float step = 0;
        engine::Collision collision;
        engine::ControllerHit hit;
    };
    std::vector<Entry> entries;
    // Gets a reference into entries, so a hook that clears the log or causes another entry must
    // not use its argument afterwards.
    std::function<void(const Entry&)> on_entry;
    bool saw_dead = false;  // a callback came with a destroyed object, or to a destroyed receiver

    void on_trigger_enter(engine::Collider& o) override { add(entry("enter", &o)); }
    void on_trigger_stay(engine::Collider& o, float step) override {
        Entry e = entry("stay", &o);
        e.step = step;
        add(e);
    }
    void on_trigger_exit(engine::Collider& o) override { add(entry("exit", &o)); }
    void on_collision_enter(const engine::Collision& c) override {
        Entry e = entry("collision", c.other);
        e.collision = c;
        add(e);
    }
    void on_controller_hit(const engine::ControllerHit& h) override {
        Entry e = entry("hit", h.collider);
        e.hit = h;
        add(e);
    }
    // A null other matches every collider, so count("enter") totals the enters from all of them.
    int count(const std::string& kind, const engine::Collider* other = nullptr) const {
        int n = 0;
        for (const auto& e : entries)
            if (e.kind == kind && (!other || e.other == other)) ++n;
        return n;
    }
    // Leaves saw_dead set, so a dead object seen before the clear still shows at the end of a
    // test.
    void clear() { entries.clear(); }

private:
    static Entry entry(const char* kind, engine::Collider* other) {
        Entry e;
        e.kind = kind;
        e.other = other;
        return e;
    }
    void add(const Entry& e) {
        // Checked before the hook runs, so a hook that destroys objects does not mark its own
        // entry as dead.
        if (!engine::alive(e.other) || !engine::alive(this)) saw_dead = true;
        entries.push_back(e);
        if (on_entry) on_entry(entries.back());
    }
};

class PhysicsFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The base SetUp must come first because it provides engine_. The engine takes over the
        // unique_ptr and world_ only borrows the system.
        world_ = engine_->add_system(std::make_unique<engine::PhysicsWorld>());
    }
    // Runs n physics steps: at a frame time of 0.02 s, one step per frame.
    void steps(int n = 1) {
        for (int i = 0; i < n; ++i) engine_->step(0.02);
    }

    // Without a Rigidbody the box is static. The position is its centre and size holds full edge
    // lengths, not halves.
    engine::GameObject* box(const std::string& name, engine::math::Vec3 pos, engine::math::Vec3 size,
                            bool trigger = false) {
        engine::GameObject* o = make(name);
        o->transform().set_position(pos);
        auto* c = o->add_component<engine::BoxCollider>();
        c->set_size(size);
        c->set_is_trigger(trigger);
        return o;
    }
    engine::GameObject* ball(const std::string& name, engine::math::Vec3 pos, float radius,
                             float mass = 1.0f) {
        engine::GameObject* o = make(name);
        o->transform().set_position(pos);
        o->add_component<engine::SphereCollider>()->set_radius(radius);
        o->add_component<engine::Rigidbody>()->set_mass(mass);
        return o;
    }
    // The box is 1 high, so a centre 0.5 below top puts its upper face at top.
    engine::GameObject* floor_box(float top = 0.0f) { return box("Floor", {0, top - 0.5f, 0}, {40, 1, 40}); }
    template <class T>
    static T* get(engine::GameObject* o) {
        return o->get_component<T>();
    }

    engine::PhysicsWorld* world_ = nullptr;
};

}  // namespace nstest
