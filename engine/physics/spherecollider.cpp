/*
 * Describes a sphere to the physics world in world units, and announces a changed radius through
 * shape_changed.
 */
#include "engine/physics/spherecollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"

namespace engine {

void SphereCollider::set_radius(float r) {
    if (r == radius_) return;
    radius_ = r;
    shape_changed();
}

ColliderShape SphereCollider::shape() const {
    math::Vec3 s = glm::abs(transform().lossy_scale());
    ColliderShape out;
    out.kind = ShapeKind::Sphere;
    // Signs are dropped, so mirrored objects work: radius 0.5 at scale (1, -3, 2) gives 1.5.
    out.radius = std::abs(radius_) * std::max({s.x, s.y, s.z});
    return out;
}

NS_REGISTER_AS(engine::SphereCollider, "SphereCollider") {
    c.base("Collider");
    c.property<float>(
        "radius", [](const SphereCollider& s) { return s.radius(); },
        [](SphereCollider& s, const float& r) { s.set_radius(r); });
}

}  // namespace engine
