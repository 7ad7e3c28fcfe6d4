#include "engine/physics/contactreport.h"

#include <algorithm>
#include <vector>

#include "engine/physics/charactercontroller.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/worldimpl.h"

namespace engine {

using math::Vec3;
using namespace detail;

namespace {

bool is_moving_body(const ColliderRec& r) {
    return r.kind == RecKind::BodyChild && r.body && !r.body->rb->is_kinematic();
}

// Delivers `fn` to the enabled components of `self`'s object and of its body's object, as long as
// `valid()` holds; checked again before every single call, since a callback may change the world.
template <class Valid, class Fn>
void deliver(Collider& self, Valid&& valid, Fn&& fn, const char* hook) {
    GameObject* targets[2] = {&self.game_object(), nullptr};
    if (Rigidbody* rb = self.attached_rigidbody())
        if (&rb->game_object() != targets[0]) targets[1] = &rb->game_object();
    for (GameObject* obj : targets) {
        if (!obj) continue;
        if (!alive(obj) || !obj->active_in_hierarchy()) continue;
        for (Component* c : obj->components()) {
            if (!valid()) return;
            if (!alive(c) || !c->is_active_and_enabled()) continue;
            guarded(*c, hook, [&] { fn(*c); });
        }
    }
}

bool carried_by_mover(const ColliderRec& mover, const ColliderRec& other) {
    return mover.kind == RecKind::Controller &&
           other.collider->transform().is_child_of(mover.collider->transform());
}

}  // namespace

void PhysicsWorld::Impl::remove_pairs_of(Collider& c) {
    std::vector<Pair> gone;
    auto it = std::remove_if(pairs.begin(), pairs.end(), [&](const Pair& p) {
        if (p.a != &c && p.b != &c) return false;
        gone.push_back(p);
        return true;
    });
    pairs.erase(it, pairs.end());
    std::erase_if(resting_pairs, [&](const Pair& p) { return p.a == &c || p.b == &c; });
    if (suppress_callbacks) return;
    for (const Pair& p : gone) {
        if (!p.trigger) continue;
        auto both_alive = [&] { return alive(p.a) && alive(p.b); };
        deliver(
            *p.a, both_alive, [&](Component& k) { k.on_trigger_exit(*p.b); }, "on_trigger_exit");
        deliver(
            *p.b, both_alive, [&](Component& k) { k.on_trigger_exit(*p.a); }, "on_trigger_exit");
    }
}

namespace {

struct Event {
    enum Type { Enter, Stay, Exit } type;
    Pair pair;
    size_t first = 0, count = 0;  // its points in the touches
};

// The touches among one manifold's contact points, appended to `touches`.
void touches_of(PhysicsWorld::Impl& im, btPersistentManifold& m, std::vector<Touch>& touches) {
    for (int j = 0; j < m.getNumContacts(); ++j) {
        const btManifoldPoint& p = m.getContactPoint(j);
        ColliderRec* r0 = im.rec_of(m.getBody0(), p.m_index0);
        ColliderRec* r1 = im.rec_of(m.getBody1(), p.m_index1);
        if (!r0 || !r1 || r0 == r1) continue;
        // Parts of one body, or a mover and what it carries, do not touch each other.
        if (r0->body && r0->body == r1->body) continue;
        if (carried_by_mover(*r0, *r1) || carried_by_mover(*r1, *r0)) continue;
        bool trigger = r0->trigger || r1->trigger;
        if (p.getDistance() > (trigger ? 0.0f : kContactOffset)) continue;
        if (!trigger && !is_moving_body(*r0) && !is_moving_body(*r1)) continue;
        Touch t;
        Vec3 normal = to_vec(p.m_normalWorldOnB);  // towards body 0
        bool swap = r1->order < r0->order;
        if (swap) {
            std::swap(r0, r1);
            normal = -normal;
        }
        t.pair = Pair{r0->order, r1->order, r0->collider, r1->collider, trigger};
        t.point.point = to_vec((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
        t.point.normal = normal;
        t.point.separation = p.getDistance();
        t.point.this_collider = r0->collider;
        t.point.other_collider = r1->collider;
        touches.push_back(t);
    }
}

// Asleep when the step began and still asleep: nothing in the step touched its manifolds. Static
// colliders are never woken; bodies note whether they were awake before the step.
bool stayed_asleep(const btCollisionObject* o) {
    if (o->isActive()) return false;
    if (o->getUserIndex() == kTagBody)
        return !static_cast<const BodyRec*>(o->getUserPointer())->active_before;
    return true;
}

void sort_unique(std::vector<Pair>& pairs) {
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end(),
                            [](const Pair& x, const Pair& y) { return !(x < y) && !(y < x); }),
                pairs.end());
}

// What was kept for manifold `m`, at index i of the dispatcher's list, if it is still for the same
// two objects. The entry found at each index is remembered, since the list changes seldom while
// things rest (a slot that no longer matches is looked up again).
KeptManifold* kept_for(PhysicsWorld::Impl& im, int i, const btPersistentManifold* m) {
    const size_t at = static_cast<size_t>(i);
    if (at >= im.kept_slots.size()) im.kept_slots.resize(at + 1);
    detail::KeptSlot& slot = im.kept_slots[at];
    KeptManifold* k = slot.manifold == m ? slot.kept : nullptr;
    if (!k) {
        auto it = im.kept_manifolds.find(m);
        if (it == im.kept_manifolds.end()) return nullptr;
        k = &it->second;
        slot = {m, k};
    }
    return k->body0 == m->getBody0() && k->body1 == m->getBody1() ? k : nullptr;
}

// This step's touches in pair order, from the manifolds the step worked on. The manifolds it left
// alone are taken from what was noted when they fell asleep; when that set changes, its pairs are
// gathered again: the solid ones into `resting_pairs` (no report ever comes of them while they rest)
// and the trigger ones into `resting_triggers` (they stay every step). Returns whether it changed;
// if so, the solid pairs it had before are moved into `previous`.
bool collect_touches(PhysicsWorld::Impl& im, std::vector<Touch>& touches, std::vector<Pair>& previous) {
    const uint64_t pass = ++im.report_pass;
    size_t used = 0;
    bool changed = false;
    int n = im.dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = im.dispatcher.getManifoldByIndexInternal(i);
        const bool asleep = stayed_asleep(m->getBody0()) && stayed_asleep(m->getBody1());
        if (asleep) {
            if (KeptManifold* k = kept_for(im, i, m)) {
                k->pass = pass;
                ++used;
                continue;
            }
        }
        size_t first = touches.size();
        touches_of(im, *m, touches);
        if (!asleep) continue;
        KeptManifold& k = im.kept_manifolds[m];
        if (static_cast<size_t>(i) < im.kept_slots.size()) im.kept_slots[i] = {m, &k};
        k.body0 = m->getBody0();
        k.body1 = m->getBody1();
        k.pass = pass;
        k.pairs.clear();
        for (size_t t = first; t < touches.size(); ++t) k.pairs.push_back(touches[t].pair);
        sort_unique(k.pairs);
        ++used;
        changed = true;
    }
    // Forget the manifolds that woke up or went.
    if (used != im.kept_manifolds.size()) {
        std::erase_if(im.kept_manifolds, [pass](const auto& e) { return e.second.pass != pass; });
        im.kept_slots.clear();
        changed = true;
    }
    std::stable_sort(touches.begin(), touches.end(),
                     [](const Touch& x, const Touch& y) { return x.pair < y.pair; });
    if (changed) {
        previous = std::move(im.resting_pairs);
        im.resting_pairs.clear();
        im.resting_triggers.clear();
        for (const auto& e : im.kept_manifolds)
            for (const Pair& p : e.second.pairs)
                (p.trigger ? im.resting_triggers : im.resting_pairs).push_back(p);
        sort_unique(im.resting_pairs);
        sort_unique(im.resting_triggers);
    }
    return changed;
}

// This step's pairs (the touches' and the resting triggers) against the last step's (`pairs`, which
// becomes this step's): enter for a new pair, stay and exit for trigger pairs, in pair order. A
// pair among the last step's resting solid pairs (`was_resting`) is not new either.
std::vector<Event> diff_pairs(const std::vector<Touch>& touches, const std::vector<Pair>& kept,
                              const std::vector<Pair>& was_resting, std::vector<Pair>& pairs) {
    std::vector<Pair> now;
    now.reserve(pairs.size() + 8);
    std::vector<Event> events;
    size_t oi = 0, ki = 0;
    for (size_t i = 0; i < touches.size() || ki < kept.size();) {
        const bool from_touches = i < touches.size() && (ki == kept.size() || !(kept[ki] < touches[i].pair));
        size_t j = i;
        Pair p;
        if (from_touches) {
            p = touches[i].pair;
            while (j < touches.size() && !(p < touches[j].pair) && !(touches[j].pair < p)) ++j;
            if (ki < kept.size() && !(p < kept[ki])) ++ki;  // the same pair kept as well
        } else {
            p = kept[ki++];
        }
        while (oi < pairs.size() && pairs[oi] < p) {
            if (pairs[oi].trigger) events.push_back({Event::Exit, pairs[oi]});
            ++oi;
        }
        bool existed = oi < pairs.size() && !(p < pairs[oi]);
        if (existed) {
            if (p.trigger) events.push_back({Event::Stay, p});
            ++oi;
        } else if (p.trigger || !std::binary_search(was_resting.begin(), was_resting.end(), p)) {
            events.push_back({Event::Enter, p, i, j - i});
        }
        now.push_back(p);
        i = j;
    }
    for (; oi < pairs.size(); ++oi)
        if (pairs[oi].trigger) events.push_back({Event::Exit, pairs[oi]});
    pairs = std::move(now);
    return events;
}

Vec3 velocity_of(Collider* c) {
    ColliderRec* r = c->physics_record();
    if (!r) return Vec3(0.0f);
    if (r->kind == RecKind::Controller) return static_cast<CharacterController*>(c)->velocity();
    if (r->body) {
        if (r->body->rb->is_kinematic()) return to_vec(r->body->body->getLinearVelocity());
        return to_vec(r->body->pre_velocity);
    }
    return Vec3(0.0f);
}

// Collision enter, to both sides, each seeing the contacts from its own side.
template <class Valid>
void report_collision(const Event& e, const std::vector<Touch>& touches, Valid&& valid) {
    const Pair& p = e.pair;
    Collision ca;
    ca.collider = p.a;
    ca.other = p.b;
    ca.rigidbody = p.b->attached_rigidbody();
    ca.relative_velocity = velocity_of(p.a) - velocity_of(p.b);
    for (size_t k = 0; k < e.count; ++k) ca.contacts.push_back(touches[e.first + k].point);
    Collision cb;
    cb.collider = p.b;
    cb.other = p.a;
    cb.rigidbody = p.a->attached_rigidbody();
    cb.relative_velocity = -ca.relative_velocity;
    for (ContactPoint cp : ca.contacts) {
        cp.normal = -cp.normal;
        std::swap(cp.this_collider, cp.other_collider);
        cb.contacts.push_back(cp);
    }
    deliver(
        *p.a, valid, [&](Component& k) { k.on_collision_enter(ca); }, "on_collision_enter");
    deliver(
        *p.b, valid, [&](Component& k) { k.on_collision_enter(cb); }, "on_collision_enter");
}

}  // namespace

void PhysicsWorld::Impl::collect_and_report() {
    std::vector<Touch> touches;
    std::vector<Pair> was_resting;
    const bool changed = collect_touches(*this, touches, was_resting);
    std::vector<Event> events =
        diff_pairs(touches, resting_triggers, changed ? was_resting : resting_pairs, pairs);
    if (suppress_callbacks) return;

    auto present = [this](const Pair& p) {
        return std::binary_search(pairs.begin(), pairs.end(), p) ||
               (!p.trigger && std::binary_search(resting_pairs.begin(), resting_pairs.end(), p));
    };
    float dt = step;
    for (const Event& e : events) {
        const Pair& p = e.pair;
        if (e.type == Event::Exit) {
            auto both_alive = [&] { return alive(p.a) && alive(p.b); };
            deliver(
                *p.a, both_alive, [&](Component& k) { k.on_trigger_exit(*p.b); }, "on_trigger_exit");
            deliver(
                *p.b, both_alive, [&](Component& k) { k.on_trigger_exit(*p.a); }, "on_trigger_exit");
            continue;
        }
        auto valid = [&] { return alive(p.a) && alive(p.b) && present(p); };
        if (!valid()) continue;
        if (!p.trigger) {
            report_collision(e, touches, valid);
        } else if (e.type == Event::Enter) {
            deliver(
                *p.a, valid, [&](Component& k) { k.on_trigger_enter(*p.b); }, "on_trigger_enter");
            deliver(
                *p.b, valid, [&](Component& k) { k.on_trigger_enter(*p.a); }, "on_trigger_enter");
        } else {
            deliver(
                *p.a, valid, [&](Component& k) { k.on_trigger_stay(*p.b, dt); }, "on_trigger_stay");
            deliver(
                *p.b, valid, [&](Component& k) { k.on_trigger_stay(*p.a, dt); }, "on_trigger_stay");
        }
    }
}

}  // namespace engine
