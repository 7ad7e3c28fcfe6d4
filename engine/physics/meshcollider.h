#pragma once
// A collider shaped like the mesh that the MeshRenderer on the same object draws. Without a
// renderer it has no shape. Static mesh colliders collide as triangles; a mesh collider that moves
// with a rigid body (or one marked convex) collides as the convex hull of its vertices. Ray casts
// and sphere queries always use the triangles.

#include "engine/physics/collider.h"

namespace engine {

class MeshCollider : public Collider {
public:
    bool convex() const { return convex_; }
    void set_convex(bool c);
    // Uses `mesh` (object space; kept alive by the caller) instead of the renderer's.
    void set_mesh(const Mesh* mesh);
    const Mesh* mesh() const;

    ColliderShape shape() const override;

private:
    bool convex_ = false;
    const Mesh* own_mesh_ = nullptr;
};

}  // namespace engine
