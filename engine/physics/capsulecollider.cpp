/*
 * Builds capsule shapes from a radius, a total height and an axis under the object's scale. The
 * free function does the arithmetic, so other capsule-shaped colliders can share it.
 */
#include "engine/physics/capsulecollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"

namespace engine {

ColliderShape capsule_shape(float radius, float height, int axis, math::Vec3 scale) {
    math::Vec3 s = glm::abs(scale);
    axis = std::clamp(axis, 0, 2);
    // The wider of the two cross scales sets the radius, since a capsule stays round.
    float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    ColliderShape out;
    out.kind = ShapeKind::Capsule;
    out.axis = axis;
    out.radius = std::abs(radius) * across;
    // Height includes the caps: radius 0.5, height 2, axis 1 and scale (1, 2, 3) give radius 1.5
    // and half segment 2 - 1.5 = 0.5. Too short a height gives 0, a sphere.
    out.half_segment = std::max(0.0f, std::abs(height) * s[axis] * 0.5f - out.radius);
    return out;
}

void CapsuleCollider::set_radius(float r) {
    if (r == radius_) return;
    radius_ = r;
    shape_changed();
}

void CapsuleCollider::set_height(float h) {
    if (h == height_) return;
    height_ = h;
    shape_changed();
}

void CapsuleCollider::set_direction(int axis) {
    direction_ = std::clamp(axis, 0, 2);
    shape_changed();
}

ColliderShape CapsuleCollider::shape() const {
    return capsule_shape(radius_, height_, direction_, transform().lossy_scale());
}

NS_REGISTER_AS(engine::CapsuleCollider, "CapsuleCollider") {
    c.base("Collider");
    c.property<float>(
        "radius", [](const CapsuleCollider& k) { return k.radius(); },
        [](CapsuleCollider& k, const float& r) { k.set_radius(r); });
    c.property<float>(
        "height", [](const CapsuleCollider& k) { return k.height(); },
        [](CapsuleCollider& k, const float& h) { k.set_height(h); });
    c.property<int>(
        "direction", [](const CapsuleCollider& k) { return k.direction(); },
        [](CapsuleCollider& k, const int& d) { k.set_direction(d); });
}

}  // namespace engine
