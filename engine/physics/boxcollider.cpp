/*
 * Turns edge lengths and the object's scale into a box shape, signalling a shape change only when
 * the size differs.
 */
#include "engine/physics/boxcollider.h"

#include <cmath>

#include "engine/core/registry.h"

namespace engine {

void BoxCollider::set_size(math::Vec3 s) {
    if (s == size_) return;
    size_ = s;
    shape_changed();
}

ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.kind = ShapeKind::Box;
    // The absolute value handles mirrored scales: size 2 at scale -3 gives half extent 3.
    s.half_extents = glm::abs(size_ * transform().lossy_scale()) * 0.5f;
    return s;
}

NS_REGISTER_AS(engine::BoxCollider, "BoxCollider") {
    c.base("Collider");
    c.property<math::Vec3>(
        "size", [](const BoxCollider& b) { return b.size(); },
        [](BoxCollider& b, const math::Vec3& v) { b.set_size(v); });
}

}  // namespace engine
