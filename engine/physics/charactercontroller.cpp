#include "engine/physics/charactercontroller.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/physics/capsulecollider.h"
#include "engine/physics/worldimpl.h"

namespace engine {

using math::Vec3;
using namespace detail;

void CharacterController::set_height(float h) {
    if (h == height_) return;
    height_ = h;
    shape_changed();
}

void CharacterController::set_radius(float r) {
    if (r == radius_) return;
    radius_ = r;
    shape_changed();
}

ColliderShape CharacterController::shape() const {
    float r = std::abs(radius_);
    return capsule_shape(r, std::max(std::abs(height_), 2.0f * r), 1, transform().lossy_scale());
}

ShapePose CharacterController::world_pose() const {
    return ShapePose{transform().transform_point(center_), math::identity()};
}

void CharacterController::set_placed(Vec3 centre, uint64_t version) {
    placed_centre_ = centre;
    placed_version_ = version;
}

// One move: the up pass (the requested rise), the side pass (collide and slide, walls only), the
// down pass (the requested fall, landing on what is below). When the side pass is stopped by
// something low, it is tried again lifted by the step offset, and the down pass then also takes
// back the lift.
struct CharacterController::Pass {
    CharacterController& cc;
    PhysicsWorld::Impl& world;
    const ColliderRec& rec;
    const btConvexShape& shape;
    float skin;
    float cos_limit;
    float start_bottom = 0;  // height of the capsule's lowest point when the move began
    Vec3 heading{0.0f};      // unit direction of the horizontal part of the move
    float low_contact = 0;   // lowest sideways touch, above the capsule's lowest point (units)
    uint32_t flags = CollisionFlags::none;

    SweepHit sweep(Vec3 from, Vec3 dir, float dist) { return world.sweep(rec, shape, from, dir, dist); }
    bool walkable(Vec3 n) const { return n.y >= cos_limit - 1e-4f; }

    void record(const SweepHit& h, Vec3 dir, float travelled) {
        if (!h.collider) return;
        for (const ControllerHit& e : cc.hits_)
            if (e.collider == h.collider) return;
        ControllerHit hit;
        hit.controller = &cc;
        hit.collider = h.collider;
        hit.rigidbody = h.collider->attached_rigidbody();
        hit.point = h.point;
        hit.normal = h.normal;
        hit.move_direction = dir;
        hit.move_length = travelled;
        cc.hits_.push_back(hit);
    }

    // Pushes the capsule out of whatever it overlaps (a door closing on it, a taller capsule).
    Vec3 recover(Vec3 p) {
        for (int i = 0; i < 4; ++i) {
            Vec3 push = world.penetration(rec, shape, p);
            float len = glm::length(push);
            if (len <= 0) break;
            p += push * ((len + skin * 0.5f) / len);
        }
        return p;
    }

    // Horizontal collide and slide. Every wall blocks along its horizontal normal only, so no
    // surface, however it is tilted, lifts the capsule here: climbing is the up pass's job.
    Vec3 slide_side(Vec3 p, Vec3 motion) {
        float total = glm::length(motion);
        if (total < 1e-6f) return p;
        Vec3 heading = motion / total;
        Vec3 remaining = motion;
        Vec3 prev_n(0.0f);
        bool has_prev = false;
        float travelled = 0;
        for (int i = 0; i < 4; ++i) {
            float len = glm::length(remaining);
            if (len < 1e-6f) break;
            Vec3 dir = remaining / len;
            SweepHit h = sweep(p, dir, len);
            if (!h.hit) {
                p += remaining;
                break;
            }
            float moved = std::max(0.0f, h.distance - skin);
            p += dir * moved;
            travelled += moved;
            flags |= CollisionFlags::sides;
            record(h, heading, travelled);
            low_contact =
                std::min(low_contact, h.point.y - (p.y - rec.shape.half_segment - rec.shape.radius));
            Vec3 nh(h.normal.x, 0, h.normal.z);
            float lh = glm::length(nh);
            if (lh < 1e-6f) break;
            nh /= lh;
            remaining = dir * (len - moved);
            remaining -= nh * glm::dot(remaining, nh);
            if (has_prev && glm::dot(remaining, prev_n) < 0) remaining = Vec3(0.0f);  // a corner
            remaining.y = 0;
            if (glm::dot(remaining, heading) <= 0) break;
            prev_n = nh;
            has_prev = true;
        }
        return p;
    }

    // After a step's lift the capsule may come down on the edge of the step, where the contact
    // normal is tilted however flat the step's top is. It is a step when the edge is no higher
    // than step_offset above where the move began and the surface just past it is walkable.
    bool on_step_edge(const SweepHit& h) {
        if (h.point.y - start_bottom > cc.step_offset + 1e-3f || heading == Vec3(0.0f)) return false;
        Vec3 n;
        return world.solid_ray(rec, h.point + heading * 0.02f + Vec3(0, 0.05f, 0), Vec3(0, -1, 0), 0.1f,
                               &n) &&
               walkable(n);
    }

    // Moves down by `dist`. Returns false, leaving `p` alone, when `lift` was a step's lift and the
    // capsule came down on a surface too steep to stand on.
    bool fall(Vec3& p, float dist, float lift) {
        if (dist <= 0) return true;
        const Vec3 down(0, -1, 0);
        SweepHit h = sweep(p, down, dist);
        if (!h.hit) {
            p.y -= dist;
            return true;
        }
        float moved = std::max(0.0f, h.distance - skin);
        bool steep = !walkable(h.normal);
        if (lift > 0 && steep) {
            if (!on_step_edge(h)) return false;
            steep = false;
        }
        p.y -= moved;
        flags |= CollisionFlags::below;
        record(h, down, moved);
        if (steep) {
            // Too steep to stand on: the rest of the fall slides down the slope.
            Vec3 rem(0, -(dist - moved), 0);
            Vec3 n = h.normal;
            rem -= n * glm::dot(rem, n);
            for (int i = 0; i < 2; ++i) {
                float len = glm::length(rem);
                if (len < 1e-6f) break;
                Vec3 dir = rem / len;
                SweepHit h2 = sweep(p, dir, len);
                float mv = h2.hit ? std::max(0.0f, h2.distance - skin) : len;
                p += dir * mv;
                if (!h2.hit) break;
                record(h2, down, moved + mv);
                rem = dir * (len - mv);
                rem -= h2.normal * glm::dot(rem, h2.normal);
                if (rem.y > 0) rem.y = 0;
            }
        }
        return true;
    }
};

uint32_t CharacterController::move(Vec3 motion) {
    Transform& t = transform();
    float dt = Time::delta_time();
    ColliderRec* rec = physics_record();
    PhysicsWorld* world = PhysicsWorld::current();
    if (!rec || !world || !rec->object) {
        // Outside a physics world the mover just translates.
        t.set_position(t.position() + motion);
        grounded_ = false;
        flags_ = CollisionFlags::none;
        velocity_ = dt > 0 ? motion / dt : Vec3(0.0f);
        return flags_;
    }
    if (glm::length(motion) < min_move_distance) return CollisionFlags::none;
    PhysicsWorld::Impl& im = world->impl();
    im.ensure_built();
    if (t.version() != placed_version_ && glm::distance(world_pose().position, placed_centre_) > 1e-5f) {
        // Moved by code since the last move: start from where the transform is now. (A turn alone
        // leaves the upright capsule where it is.)
        Vec3 c = world_pose().position;
        auto* body = btRigidBody::upcast(rec->object.get());
        body->setInterpolationWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(c)));
        im.place_controller(*rec, c);
        set_placed(c, t.version());
    }
    const auto& shape = *static_cast<const btConvexShape*>(rec->bt_shape.get());
    hits_.clear();
    Pass pass{*this,
              im,
              *rec,
              shape,
              std::max(skin_width, 0.001f),
              std::cos(std::clamp(slope_limit, 0.0f, 90.0f) * math::kDeg2Rad)};

    const Vec3 start = placed_centre_;
    // Standing where the last test found the capsule clear, with nothing solid placed near it
    // since: the recovery would find nothing again.
    Vec3 pos = start;
    if (!im.known_clear(*rec, start)) {
        pos = pass.recover(start);
        if (pos == start) im.note_clear(*rec, shape, start);
    }
    pass.start_bottom = pos.y - rec->shape.half_segment - rec->shape.radius;
    Vec3 side(motion.x, 0, motion.z);
    if (glm::length(side) > 1e-6f) pass.heading = glm::normalize(side);
    float up = std::max(motion.y, 0.0f);
    float down = std::max(-motion.y, 0.0f);
    float cap_height = rec->shape.half_segment * 2.0f + rec->shape.radius * 2.0f;

    if (up > 0) {
        SweepHit h = pass.sweep(pos, Vec3(0, 1, 0), up);
        float moved = h.hit ? std::max(0.0f, h.distance - pass.skin) : up;
        pos.y += moved;
        if (h.hit) {
            pass.record(h, Vec3(0, 1, 0), moved);
            if (moved < up - 1e-5f) pass.flags |= CollisionFlags::above;
        }
    }
    const Vec3 before = pos;
    const uint32_t flags_before = pass.flags;
    const size_t hits_before = hits_.size();
    pass.low_contact = 1e30f;
    Vec3 walked = pass.slide_side(before, side);
    bool stepped = false;
    float lift = std::clamp(step_offset, 0.0f, cap_height * 0.5f);
    if (grounded_ && up == 0 && lift > 0 && pass.low_contact <= lift + 1e-3f) {
        // Something low was in the way: try again lifted by the step offset, which climbs it if it
        // is a step (or a walkable slope) and is undone if it leads nowhere better.
        uint32_t flags_walked = pass.flags;
        std::vector<ControllerHit> hits_walked = hits_;
        pass.flags = flags_before;
        hits_.resize(hits_before);
        SweepHit h = pass.sweep(before, Vec3(0, 1, 0), lift);
        float lifted = h.hit ? std::max(0.0f, h.distance - pass.skin) : lift;
        if (h.hit) pass.record(h, Vec3(0, 1, 0), lifted);
        Vec3 p = pass.slide_side(before + Vec3(0, lifted, 0), side);
        bool further = glm::dot(p - before, pass.heading) > glm::dot(walked - before, pass.heading) + 1e-4f;
        if (lifted > 1e-4f && further && pass.fall(p, down + lifted, lifted)) {
            walked = p;
            stepped = true;
        } else {
            pass.flags = flags_walked;
            hits_ = std::move(hits_walked);
        }
    }
    if (!stepped) pass.fall(walked, down, 0);
    pos = walked;

    Vec3 delta = pos - start;
    if (delta != Vec3(0.0f)) t.set_position(t.position() + delta);
    im.place_controller(*rec, pos);
    set_placed(pos, t.version());
    velocity_ = dt > 0 ? delta / dt : Vec3(0.0f);
    flags_ = pass.flags;
    grounded_ = (flags_ & CollisionFlags::below) != 0;

    // Report the touches once the move is complete, so a handler sees the mover where it ended.
    std::vector<ControllerHit> hits = hits_;
    for (const ControllerHit& h : hits) {
        for (Component* c : game_object().components()) {
            if (!alive(h.collider) || !alive(this)) break;
            if (!alive(c) || !c->is_active_and_enabled()) continue;
            guarded(*c, "on_controller_hit", [&] { c->on_controller_hit(h); });
        }
    }
    return flags_;
}

NS_REGISTER_AS(engine::CharacterController, "CharacterController") {
    c.base("Collider");
    c.field("step_offset", &CharacterController::step_offset);
    c.field("slope_limit", &CharacterController::slope_limit);
    c.field("skin_width", &CharacterController::skin_width);
    c.field("min_move_distance", &CharacterController::min_move_distance);
    c.property<float>(
        "height", [](const CharacterController& k) { return k.height(); },
        [](CharacterController& k, const float& h) { k.set_height(h); });
    c.property<float>(
        "radius", [](const CharacterController& k) { return k.radius(); },
        [](CharacterController& k, const float& r) { k.set_radius(r); });
}

}  // namespace engine
