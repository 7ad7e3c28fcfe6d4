#pragma once
// The base of every collider: a solid or trigger shape on a scene object.
//
// A collider belongs to the nearest enabled Rigidbody on its object or an ancestor (it moves with
// that body); without one it is static: it stays where its transform puts it and the physics world
// follows the transform whenever code moves it. Its layer is its object's layer. Colliders join the
// physics world while enabled on an active object; a collider leaving it (disabled, deactivated,
// destroyed) ends its trigger contacts at once, so the other side sees the exit.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/mathf.h"
#include "engine/render/mesh.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;
namespace detail {
struct ColliderRec;
}

enum class ShapeKind { Box, Sphere, Capsule, Mesh };

// A collider's shape with its object's scale applied (world units), centred on its pose.
struct ColliderShape {
    ShapeKind kind = ShapeKind::Box;
    math::Vec3 half_extents{0.5f};  // box
    float radius = 0.5f;            // sphere, capsule
    float half_segment = 0.0f;      // capsule: half the distance between the centres of its two caps
    int axis = 1;                   // capsule: 0 x, 1 y, 2 z of the pose
    const Mesh* mesh = nullptr;     // mesh: object-space triangles, scaled by mesh_scale
    math::Vec3 mesh_scale{1.0f};
    bool convex = false;  // mesh: treated as its convex hull
};

struct ShapePose {
    math::Vec3 position{0.0f};
    math::Quat rotation = math::identity();
};

class Collider : public Component {
public:
    bool is_trigger() const { return is_trigger_; }
    void set_is_trigger(bool trigger);
    // Local centre of the shape, in the object's space (units).
    math::Vec3 center() const { return center_; }
    void set_center(math::Vec3 c);

    // The body this collider moves with, or null for a static collider.
    Rigidbody* attached_rigidbody() const;
    // World-space box around the shape (engine::Bounds of engine/render/mesh.h).
    Bounds bounds() const;

    // The shape, scaled by the object's scale, and where it is in the world now.
    virtual ColliderShape shape() const = 0;
    virtual ShapePose world_pose() const;
    // World-space triangles of the shape's surface (appended), for the navigation bake.
    void append_triangles(std::vector<math::Vec3>& vertices, std::vector<int>& triangles) const;

    // Call after changing a shape field at run time, so the physics world rebuilds the shape.
    void shape_changed();

    void on_enable() override;
    void on_disable() override;

    // Internal: the physics world's record of this collider.
    detail::ColliderRec* physics_record() const { return rec_; }

protected:
    bool is_trigger_ = false;
    math::Vec3 center_{0.0f};

private:
    friend class PhysicsWorld;
    detail::ColliderRec* rec_ = nullptr;
    PhysicsWorld* world_ = nullptr;
};

// The component of this object or its nearest ancestor that carries an enabled Rigidbody.
Rigidbody* find_rigidbody_for(const GameObject& o);

}  // namespace engine
