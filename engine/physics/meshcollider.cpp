/*
 * Supplies the mesh shape for the physics world from an assigned mesh or, failing that, the
 * object's MeshRenderer.
 */
#include "engine/physics/meshcollider.h"

#include <cmath>

#include "engine/core/registry.h"
#include "engine/render/meshrenderer.h"

namespace engine {

void MeshCollider::set_convex(bool c) {
    convex_ = c;
    shape_changed();
}

void MeshCollider::set_mesh(const Mesh* mesh) {
    own_mesh_ = mesh;
    shape_changed();
}

const Mesh* MeshCollider::mesh() const {
    // An assigned mesh takes precedence. With neither source the result is null, which the base
    // collider treats as no triangles and a point-sized box.
    if (own_mesh_) return own_mesh_;
    auto* renderer = get_component<MeshRenderer>();
    return renderer ? &renderer->mesh() : nullptr;
}

ColliderShape MeshCollider::shape() const {
    ColliderShape s;
    s.kind = ShapeKind::Mesh;
    s.mesh = mesh();
    s.mesh_scale = transform().lossy_scale();
    s.convex = convex_;
    return s;
}

NS_REGISTER_AS(engine::MeshCollider, "MeshCollider") {
    c.base("Collider");
    c.property<bool>(
        "convex", [](const MeshCollider& m) { return m.convex(); },
        [](MeshCollider& m, const bool& v) { m.set_convex(v); });
}

}  // namespace engine
