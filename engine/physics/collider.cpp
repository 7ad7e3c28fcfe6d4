/*
 * Holds what colliders of different shapes share: joining and leaving the physics world, finding
 * the owning body, and turning a shape into triangles or a bounding box. Geometry comes from two
 * virtual calls, shape() for scaled sizes and world_pose() for position and rotation, so
 * append_triangles and bounds follow whatever a subclass returns. on_enable hands the collider to
 * the current PhysicsWorld; later changes to the trigger flag, centre or shape are passed on
 * through world_ while it is set.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/worldimpl.h"

namespace engine {

using math::Vec3;

// The search starts at the object itself, so its own body wins over an ancestor's. An inactive
// body is passed over and the walk goes on upwards.
Rigidbody* find_rigidbody_for(const GameObject& o) {
    for (const GameObject* g = &o; g; g = g->parent())
        for (Rigidbody* rb : g->get_components<Rigidbody>())
            if (rb->is_active_and_enabled()) return rb;
    return nullptr;
}

void Collider::set_is_trigger(bool trigger) {
    if (trigger == is_trigger_) return;
    is_trigger_ = trigger;
    if (world_) {
        // A trigger and a solid collider meet others differently: leave and join again.
        PhysicsWorld* w = world_;
        // The flag is already changed here, so the world sees the new value on joining. The local
        // copy matters because PhysicsWorld is a friend and can write world_ during the removal.
        w->remove_collider(*this);
        w->add_collider(*this);
    }
}

void Collider::set_center(Vec3 c) {
    if (c == center_) return;  // movers set it every frame
    center_ = c;
    shape_changed();
}

void Collider::shape_changed() {
    if (world_) world_->collider_changed(*this);
}

Rigidbody* Collider::attached_rigidbody() const {
    // Once a record exists its body is the answer, null included; the hierarchy is walked only
    // without a record.
    if (rec_) return rec_->body ? rec_->body->rb : nullptr;
    return find_rigidbody_for(game_object());
}

ShapePose Collider::world_pose() const {
    const Transform& t = transform();
    // The object's scale shifts the centre through transform_point but is not part of the pose, so
    // shape() must return sizes already scaled.
    return ShapePose{t.transform_point(center_), t.rotation()};
}

namespace {

Vec3 axis_vec(int axis) {
    Vec3 v(0.0f);
    // Clamping keeps the write inside the vector: -1 gives x, 5 gives z.
    v[std::clamp(axis, 0, 2)] = 1.0f;
    return v;
}

// Builds a latitude-longitude surface around a segment (a capsule, or a sphere when the segment
// has no length), `rings` rows per cap.
void round_surface(Vec3 a, Vec3 b, Vec3 axis, float r, std::vector<Vec3>& v, std::vector<int>& tris) {
    // Each cap gets rings + 1 = 4 rows, so 8 rows of 12 make 96 vertices and 7 bands of 24
    // triangles. For a sphere the two equator rows coincide and the band between them has no area.
    const int segs = 12, rings = 3;
    // The helper vector must not be nearly parallel to the axis, or the cross product shrinks
    // towards zero and cannot be normalised.
    Vec3 side = std::abs(axis.y) < 0.9f ? glm::normalize(glm::cross(axis, Vec3(0, 1, 0)))
                                        : glm::normalize(glm::cross(axis, Vec3(1, 0, 0)));
    Vec3 side2 = glm::cross(axis, side);
    int base = static_cast<int>(v.size());
    // Rows from the tip at b down to the tip at a.
    std::vector<std::pair<Vec3, float>> rows;  // (centre, ring radius)
    for (int i = 0; i <= rings; ++i) {
        float ang = math::kPi * 0.5f * (1.0f - static_cast<float>(i) / rings);
        rows.push_back({b + axis * (r * std::sin(ang)), r * std::cos(ang)});
    }
    for (int i = 0; i <= rings; ++i) {
        float ang = math::kPi * 0.5f * static_cast<float>(i) / rings;
        rows.push_back({a - axis * (r * std::sin(ang)), r * std::cos(ang)});
    }
    for (auto& [c, rr] : rows)
        for (int s = 0; s < segs; ++s) {
            float t = 2.0f * math::kPi * static_cast<float>(s) / segs;
            v.push_back(c + (side * std::cos(t) + side2 * std::sin(t)) * rr);
        }
    int n_rows = static_cast<int>(rows.size());
    for (int row = 0; row + 1 < n_rows; ++row)
        for (int s = 0; s < segs; ++s) {
            int i0 = base + row * segs + s, i1 = base + row * segs + (s + 1) % segs;
            int j0 = i0 + segs, j1 = i1 + segs;
            tris.insert(tris.end(), {i0, i1, j1, i0, j1, j0});
        }
}

// Turns every triangle from `first` on so that its normal points away from `inside`.
void orient_outwards(Vec3 inside, const std::vector<Vec3>& v, std::vector<int>& tris, size_t first) {
    for (size_t i = first; i + 2 < tris.size(); i += 3) {
        Vec3 p0 = v[tris[i]], p1 = v[tris[i + 1]], p2 = v[tris[i + 2]];
        Vec3 n = glm::cross(p1 - p0, p2 - p0);
        // Compares the normal with the direction from `inside` to the centroid, which suits convex
        // shapes. Swapping two indices reverses the winding.
        if (glm::dot(n, (p0 + p1 + p2) / 3.0f - inside) < 0) std::swap(tris[i + 1], tris[i + 2]);
    }
}

}  // namespace

void Collider::append_triangles(std::vector<Vec3>& v, std::vector<int>& tris) const {
    ColliderShape s = shape();
    ShapePose p = world_pose();
    // The arrays may already hold other surfaces, so new indices are offset by base and only
    // triangles from first on are turned.
    size_t first = tris.size();
    int base = static_cast<int>(v.size());
    switch (s.kind) {
        case ShapeKind::Box: {
            for (int i = 0; i < 8; ++i) {
                Vec3 corner((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
                v.push_back(p.position + p.rotation * (corner * s.half_extents));
            }
            // Bits 0, 1 and 2 of a corner number give its x, y and z signs, so 5 is (+, -, +).
            // Corners run around each face; orient_outwards settles the winding.
            static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
            for (const auto& f : kFaces)
                tris.insert(tris.end(),
                            {base + f[0], base + f[1], base + f[2], base + f[0], base + f[2], base + f[3]});
            orient_outwards(p.position, v, tris, first);
            break;
        }
        case ShapeKind::Sphere:
            round_surface(p.position, p.position, Vec3(0, 1, 0), s.radius, v, tris);
            orient_outwards(p.position, v, tris, first);
            break;
        case ShapeKind::Capsule: {
            Vec3 axis = p.rotation * axis_vec(s.axis);
            round_surface(p.position - axis * s.half_segment, p.position + axis * s.half_segment, axis,
                          s.radius, v, tris);
            orient_outwards(p.position, v, tris, first);
            break;
        }
        case ShapeKind::Mesh:
            if (!s.mesh) break;
            for (const Vec3& lv : s.mesh->positions)
                v.push_back(p.position + p.rotation * (lv * s.mesh_scale));
            // Mesh triangles keep their stored winding, as a general mesh has no single inside
            // point to orient against. An incomplete last triple is dropped.
            for (size_t i = 0; i + 2 < s.mesh->indices.size(); i += 3)
                tris.insert(tris.end(), {base + static_cast<int>(s.mesh->indices[i]),
                                         base + static_cast<int>(s.mesh->indices[i + 1]),
                                         base + static_cast<int>(s.mesh->indices[i + 2])});
            break;
    }
}

Bounds Collider::bounds() const {
    ColliderShape s = shape();
    ShapePose p = world_pose();
    Bounds b;
    switch (s.kind) {
        case ShapeKind::Box: {
            glm::mat3 m = glm::mat3_cast(p.rotation);
            Vec3 ext(0.0f);
            // Each rotated box axis adds its absolute reach. A box with half sizes 1 turned 45
            // degrees about z reaches 0.707 + 0.707 = 1.414 along x.
            for (int col = 0; col < 3; ++col) ext += glm::abs(m[col]) * s.half_extents[col];
            b.min = p.position - ext;
            b.max = p.position + ext;
            break;
        }
        case ShapeKind::Sphere:
            b.min = p.position - Vec3(s.radius);
            b.max = p.position + Vec3(s.radius);
            break;
        case ShapeKind::Capsule: {
            Vec3 axis = p.rotation * axis_vec(s.axis) * s.half_segment;
            b.min = glm::min(p.position - axis, p.position + axis) - Vec3(s.radius);
            b.max = glm::max(p.position - axis, p.position + axis) + Vec3(s.radius);
            break;
        }
        case ShapeKind::Mesh: {
            // A missing or empty mesh yields a zero-size box at the pose instead of the inverted
            // 1e30 start values below.
            b.min = b.max = p.position;
            if (!s.mesh || s.mesh->positions.empty()) break;
            b.min = Vec3(1e30f);
            b.max = Vec3(-1e30f);
            for (const Vec3& lv : s.mesh->positions) {
                Vec3 w = p.position + p.rotation * (lv * s.mesh_scale);
                b.min = glm::min(b.min, w);
                b.max = glm::max(b.max, w);
            }
            break;
        }
    }
    return b;
}

void Collider::on_enable() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->add_collider(*this);
}

void Collider::on_disable() {
    // Leaves the world it joined, which need not be the current one.
    if (world_) world_->remove_collider(*this);
}

NS_REGISTER_AS(engine::Collider, "Collider") {
    c.property<bool>(
        "is_trigger", [](const Collider& k) { return k.is_trigger(); },
        [](Collider& k, const bool& t) { k.set_is_trigger(t); });
    c.property<math::Vec3>(
        "center", [](const Collider& k) { return k.center(); },
        [](Collider& k, const math::Vec3& v) { k.set_center(v); });
}

}  // namespace engine
