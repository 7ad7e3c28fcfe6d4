#include "engine/nav/navmeshagent.h"

#include <DetourPathCorridor.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/core.h"
#include "engine/nav/navimpl.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physicsworld.h"

namespace engine {

using math::Vec3;

namespace {
constexpr int kMaxPath = 256;
constexpr int kMaxCorners = 16;
// Steering needs the next corner and whether it ends the path: two corners tell both. Detour's list
// starts with the agent's own position, which the corridor drops, so one more is asked for.
constexpr int kSteerCorners = 3;
const Vec3 kExtents(2.0f, 4.0f, 2.0f);  // how far off the mesh an agent or destination may be
// A destination that moves less than this since the last full plan slides the path's end along
// the mesh instead of planning again, for at most kReplanSeconds.
constexpr float kReplanDistance = 1.0f;
constexpr double kReplanSeconds = 0.5;
}  // namespace

namespace {
bool same_bits(const float* a, const float* b) {
    return std::memcmp(a, b, 3 * sizeof(float)) == 0;
}
}  // namespace

struct NavMeshAgent::Nav {
    Nav() { corridor.init(kMaxPath); }
    // The point of the mesh nearest to a destination; the last answer is kept, as most destinations
    // (waypoints) stay put from frame to frame.
    bool nearest_destination(const NavMeshSystem::Impl& im, Vec3 target, dtPolyRef* ref, Vec3* at);
    // True when the corridor (position, target, path) and the mesh are as they were at the last call,
    // so the corners found then still hold; otherwise remembers the corridor as it is now.
    bool corridor_unchanged(bool has_path);

    dtPathCorridor corridor;
    uint64_t generation = ~0ull;
    bool placed = false;
    Vec3 planned_target{0.0f};
    double planned_at = -1e9;
    Vec3 placed_object{1e30f};  // where the agent last put its object

    struct Lookup {
        bool valid = false;
        uint64_t generation = 0;
        Vec3 asked{0.0f};
        bool found = false;
        dtPolyRef ref = 0;
        Vec3 point{0.0f};
    } lookup;
    struct CornersFor {
        bool valid = false;
        bool has_path = false;
        uint64_t generation = 0;
        float pos[3] = {0, 0, 0};
        float target[3] = {0, 0, 0};
        std::vector<dtPolyRef> path;
    } corners_for;
};

bool NavMeshAgent::Nav::nearest_destination(const NavMeshSystem::Impl& im, Vec3 target, dtPolyRef* ref,
                                            Vec3* at) {
    if (!lookup.valid || lookup.generation != im.generation || !same_bits(vp(lookup.asked), vp(target))) {
        lookup.valid = true;
        lookup.generation = im.generation;
        lookup.asked = target;
        lookup.found = im.nearest(target, kExtents, &lookup.ref, &lookup.point);
    }
    if (!lookup.found) return false;
    *ref = lookup.ref;
    *at = lookup.point;
    return true;
}

bool NavMeshAgent::Nav::corridor_unchanged(bool has_path) {
    CornersFor& k = corners_for;
    const dtPolyRef* path = corridor.getPath();
    const size_t n = static_cast<size_t>(corridor.getPathCount());
    if (k.valid && k.has_path == has_path && k.generation == generation &&
        same_bits(k.pos, corridor.getPos()) && same_bits(k.target, corridor.getTarget()) &&
        k.path.size() == n && std::equal(path, path + n, k.path.begin()))
        return true;
    k.valid = true;
    k.has_path = has_path;
    k.generation = generation;
    std::memcpy(k.pos, corridor.getPos(), sizeof k.pos);
    std::memcpy(k.target, corridor.getTarget(), sizeof k.target);
    k.path.assign(path, path + n);
    return false;
}

NavMeshAgent::NavMeshAgent() : nav_(std::make_unique<Nav>()) {}
NavMeshAgent::~NavMeshAgent() = default;

void NavMeshAgent::on_enable() {
    system_ = NavMeshSystem::current();
    if (system_) system_->add_agent(*this);
}

void NavMeshAgent::on_disable() {
    remaining_distance();  // measured while the mesh is at hand
    if (system_) system_->remove_agent(*this);
    system_ = nullptr;
    nav_->placed = false;
    has_path_ = false;
    desired_ = velocity_ = Vec3(0.0f);
}

// The corridor holds polygon references that belong to one bake. When the generation differs they
// must not be used, so placement and path are dropped and the callers place the agent again.
void NavMeshAgent::ensure_current() {
    if (!system_ || !system_->has_mesh()) {
        nav_->placed = false;
        has_path_ = false;
        return;
    }
    uint64_t gen = system_->impl().generation;
    if (nav_->generation != gen) {
        nav_->generation = gen;
        nav_->placed = false;
        has_path_ = false;
    }
}

bool NavMeshAgent::is_on_nav_mesh() const {
    return system_ && system_->has_mesh() && nav_->placed && nav_->generation == system_->impl().generation;
}

// Starts a corridor of a single polygon at the nearest mesh point. The caller must have checked
// that a mesh exists; on failure the old state stays.
bool NavMeshAgent::place(Vec3 at) {
    dtPolyRef ref;
    Vec3 p;
    if (!system_->impl().nearest(at, kExtents, &ref, &p)) return false;
    nav_->corridor.reset(ref, vp(p));
    nav_->placed = true;
    position_ = p;
    return true;
}

bool NavMeshAgent::plan() {
    NavMeshSystem::Impl& im = system_->impl();
    has_path_ = false;
    dtPolyRef end;
    Vec3 end_pt;
    if (!nav_->nearest_destination(im, destination_, &end, &end_pt)) {
        refresh_corners();
        return false;
    }
    dtPathCorridor& c = nav_->corridor;
    dtPolyRef path[kMaxPath];
    int n = 0;
    const Vec3 from(c.getPos()[0], c.getPos()[1], c.getPos()[2]);
    if (!im.find_path(c.getFirstPoly(), end, from, end_pt, path, &n, kMaxPath) || n == 0) {
        refresh_corners();
        return false;
    }
    // Unreachable: head for the nearest point that can be reached.
    if (path[n - 1] != end) im.query->closestPointOnPoly(path[n - 1], vp(end_pt), vp(end_pt), nullptr);
    c.setCorridor(vp(end_pt), path, n);
    has_path_ = true;
    nav_->planned_target = destination_;
    nav_->planned_at = Time::time_precise();
    refresh_corners();
    return true;
}

namespace {
// The length of the path through `n` corners from `from`, added up in path order.
float corner_length(Vec3 from, const Vec3* corners, int n) {
    float length = 0;
    for (int i = 0; i < n; ++i) {
        length += glm::length(corners[i] - from);
        from = corners[i];
    }
    return length;
}
}  // namespace

void NavMeshAgent::refresh_corners() {
    dtPathCorridor& c = nav_->corridor;
    position_ = Vec3(c.getPos()[0], c.getPos()[1], c.getPos()[2]);
    // The corners depend on the corridor and the mesh only: unchanged, the last ones still hold.
    if (nav_->corridor_unchanged(has_path_)) return;
    steering_target_ = position_;
    remaining_ = 0;
    remaining_known_ = true;
    final_corner_ = true;
    if (!has_path_) return;
    // The whole length is worked out only when someone asks for it.
    NavMeshSystem::Impl& im = system_->impl();
    Vec3 corners[kSteerCorners];
    unsigned char flags[kSteerCorners];
    dtPolyRef polys[kSteerCorners];
    int n = c.findCorners(&corners[0].x, flags, polys, kSteerCorners, im.query, &im.filter);
    const bool ends = n > 0 && (flags[n - 1] & DT_STRAIGHTPATH_END);
    if (n == 0) {
        // Every corner found lay on the agent and was dropped: the full list decides.
        full_corners();
        return;
    }
    remaining_ = corner_length(position_, corners, n);
    remaining_known_ = ends;
    steering_target_ = corners[0];
    final_corner_ = n == 1 && ends;
}

void NavMeshAgent::full_corners() const {
    const dtPathCorridor& c = nav_->corridor;
    NavMeshSystem::Impl& im = system_->impl();
    Vec3 corners[kMaxCorners];
    unsigned char flags[kMaxCorners];
    dtPolyRef polys[kMaxCorners];
    int n = nav_->corridor.findCorners(&corners[0].x, flags, polys, kMaxCorners, im.query, &im.filter);
    remaining_ = corner_length(position_, corners, n);
    if (n == kMaxCorners)
        remaining_ +=
            glm::length(Vec3(c.getTarget()[0], c.getTarget()[1], c.getTarget()[2]) - corners[n - 1]);
    remaining_known_ = true;
    if (n > 0) {
        steering_target_ = corners[0];
        final_corner_ = n == 1 && (flags[0] & DT_STRAIGHTPATH_END);
    }
}

float NavMeshAgent::remaining_distance() const {
    // Only a corridor on the mesh it was planned on can be measured; a stale one keeps its last figure.
    if (!remaining_known_ && is_on_nav_mesh()) full_corners();
    return remaining_;
}

bool NavMeshAgent::remaining_exceeds(float distance) const {
    // The corners found so far are a part of the path: longer than `distance`, so is the whole.
    return remaining_ > distance || remaining_distance() > distance;
}

bool NavMeshAgent::set_destination(Vec3 target) {
    destination_ = target;
    has_destination_ = true;
    ensure_current();
    if (!system_ || !system_->has_mesh()) return false;
    Vec3 feet = transform().position() - Vec3(0, base_offset, 0);
    if (!nav_->placed && !place(feet)) return false;
    if (has_path_ && glm::length(target - nav_->planned_target) < kReplanDistance &&
        Time::time_precise() - nav_->planned_at < kReplanSeconds) {
        NavMeshSystem::Impl& im = system_->impl();
        dtPolyRef end;
        Vec3 end_pt;
        if (!nav_->nearest_destination(im, target, &end, &end_pt)) return false;
        nav_->corridor.moveTargetPosition(vp(end_pt), im.query, &im.filter);
        refresh_corners();
        return true;
    }
    return plan();
}

void NavMeshAgent::reset_path() {
    has_destination_ = false;
    has_path_ = false;
    // The velocity is left alone, so the agent slows down over the next ticks rather than halting
    // at once.
    if (nav_->placed) nav_->corridor.reset(nav_->corridor.getFirstPoly(), vp(position_));
    refresh_corners();
    desired_ = Vec3(0.0f);
}

void NavMeshAgent::set_stopped(bool stopped) {
    stopped_ = stopped;
    if (stopped) desired_ = velocity_ = Vec3(0.0f);
}

// The point is taken as a place on the mesh; base_offset is added only when the object is set.
bool NavMeshAgent::warp(Vec3 p) {
    ensure_current();
    if (!system_ || !system_->has_mesh() || !place(p)) return false;
    has_path_ = false;
    has_destination_ = false;
    desired_ = velocity_ = Vec3(0.0f);
    refresh_corners();
    transform().set_position(on_ground(position_) + Vec3(0, base_offset, 0));
    // Recorded so that the next tick doesn't take the warp for an outside move.
    nav_->placed_object = transform().position();
    return true;
}

void NavMeshAgent::tick(float dt) {
    ensure_current();
    if (!system_ || !system_->has_mesh()) {
        desired_ = velocity_ = Vec3(0.0f);
        return;
    }
    NavMeshSystem::Impl& im = system_->impl();
    Transform& t = transform();
    Vec3 feet = t.position() - Vec3(0, base_offset, 0);
    if (!nav_->placed) {
        if (!place(feet)) {
            desired_ = velocity_ = Vec3(0.0f);
            return;
        }
        if (has_destination_) plan();
    }
    dtPathCorridor& c = nav_->corridor;
    // Follow the object where something else moved it (a character mover, a teleport).
    if (t.position() != nav_->placed_object) c.movePosition(vp(feet), im.query, &im.filter);
    refresh_corners();

    desired_ = Vec3(0.0f);
    if (has_path_ && !stopped_ && remaining_exceeds(std::max(stopping_distance, 1e-3f))) {
        Vec3 to = steering_target_ - position_;
        to.y = 0;
        float spd = speed;
        if (auto_braking && final_corner_)
            spd = std::min(spd,
                           std::sqrt(2.0f * acceleration * std::max(remaining_ - stopping_distance, 0.0f)));
        desired_ = math::normalized(to) * spd;
    }
    Vec3 dv = desired_ - velocity_;
    float max_dv = acceleration * dt;
    if (glm::length(dv) > max_dv) dv = glm::normalize(dv) * max_dv;
    velocity_ += dv;
    if (stopped_) velocity_ = Vec3(0.0f);

    if (update_position && dt > 0) {
        Vec3 step = velocity_ * dt;
        float len = glm::length(step);
        if (has_path_ && len > 0 && !remaining_exceeds(len)) {
            const float remaining = remaining_distance();
            if (len > remaining) step *= remaining / len;
        }
        if (glm::length(step) > 0) {
            Vec3 np = position_ + step;
            c.movePosition(vp(np), im.query, &im.filter);
            refresh_corners();
            t.set_position(on_ground(position_) + Vec3(0, base_offset, 0));
        }
        Vec3 flat(velocity_.x, 0, velocity_.z);
        if (update_rotation && glm::length(flat) > 0.01f) {
            float target = std::atan2(flat.x, flat.z) * math::kRad2Deg;
            float yaw = t.euler_angles().y;
            float d = math::delta_angle(yaw, target);
            float turn = std::clamp(d, -angular_speed * dt, angular_speed * dt);
            t.set_rotation(math::euler(0, yaw + turn, 0));
        }
    }
    nav_->placed_object = t.position();
}

Vec3 NavMeshAgent::on_ground(Vec3 p) const {
    // The mesh's heights are rounded to its cells; the colliders below know the ground exactly.
    if (!PhysicsWorld::current()) return p;
    // With cell height 0.1 and climb 0.4, the ray starts 0.6 above the point and ends 0.6 below
    // it.
    float reach = system_->settings().cell_height * 2 + system_->settings().agent_max_climb;
    for (const RaycastHit& hit : Physics::raycast_all(p + Vec3(0, reach, 0), Vec3(0, -1, 0), reach * 2)) {
        if (hit.collider->is_trigger() || hit.collider->transform().is_child_of(transform())) continue;
        return Vec3(p.x, hit.point.y, p.z);
    }
    return p;
}

NS_REGISTER_AS(engine::NavMeshAgent, "NavMeshAgent") {
    c.field("speed", &NavMeshAgent::speed);
    c.field("angular_speed", &NavMeshAgent::angular_speed);
    c.field("acceleration", &NavMeshAgent::acceleration);
    c.field("stopping_distance", &NavMeshAgent::stopping_distance);
    c.field("radius", &NavMeshAgent::radius);
    c.field("height", &NavMeshAgent::height);
    c.field("base_offset", &NavMeshAgent::base_offset);
    c.field("auto_braking", &NavMeshAgent::auto_braking);
    c.field("update_position", &NavMeshAgent::update_position);
    c.field("update_rotation", &NavMeshAgent::update_rotation);
    // Goes through the setter so that stopping also clears the velocities.
    c.property<bool>(
        "is_stopped", [](const NavMeshAgent& a) { return a.is_stopped(); },
        [](NavMeshAgent& a, const bool& s) { a.set_stopped(s); });
    c.op("ResetPath", &NavMeshAgent::reset_path);
}

}  // namespace engine
