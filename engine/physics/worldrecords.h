#pragma once
// Internal to engine/physics: what the world keeps for each registered collider and rigid body, and
// how they join and leave Bullet's world (engine/physics/worldrecords.cpp).

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/querygrid.h"

namespace engine {
class Rigidbody;
}  // namespace engine

namespace engine::detail {

enum class RecKind { Static, BodyChild, BodyTrigger, Controller };
// Tags in btCollisionObject::getUserIndex(); the user pointer is the record.
inline constexpr int kTagCollider = 1;
inline constexpr int kTagBody = 2;

struct BodyRec;

struct ColliderRec {
    Collider* collider = nullptr;
    uint64_t order = 0;   // creation order of the component: contact ordering
    uint64_t serial = 0;  // order of joining the world: query result ordering
    RecKind kind = RecKind::Static;
    bool trigger = false;
    ColliderShape shape;
    std::unique_ptr<btCollisionShape> bt_shape;
    std::vector<btScalar> mesh_vertices;  // scaled copy for Bullet's triangle mesh
    std::vector<int> mesh_indices;
    std::unique_ptr<btTriangleIndexVertexArray> mesh_array;
    std::unique_ptr<btCollisionObject> object;  // own object (not for a body's solid child)
    BodyRec* body = nullptr;
    int child_index = -1;  // in the body's compound shape
    uint64_t synced_version = 0;
    math::Vec3 synced_scale{1.0f};
    int group = 0;
    GridEntry grid;          // of its own object
    uint64_t sync_pass = 0;  // the last transform sync that listed it
    // A mover's last clear penetration test: the capsule at clear_at overlapped nothing solid in
    // the box clear_lo..clear_hi. It holds until a solid is placed overlapping that box or the
    // hierarchy changes (what counts as the mover's own may change).
    bool clear = false;
    math::Vec3 clear_at{0.0f}, clear_lo{0.0f}, clear_hi{0.0f};
    uint64_t clear_hierarchy = 0;
};

struct BodyRec {
    Rigidbody* rb = nullptr;
    uint64_t order = 0;
    uint64_t serial = 0;  // order of joining the world
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderRec*> members;  // every collider attached to it, in joining order
    std::vector<ColliderRec*> solids;   // the compound's children, by child index
    bool dirty = true;
    bool in_world = false;
    uint64_t synced_version = 0;
    math::Vec3 synced_scale{1.0f};
    btVector3 pre_velocity{0, 0, 0};
    bool active_before = true;  // awake when the last step began
    GridEntry grid;
    uint64_t sync_pass = 0;
};

}  // namespace engine::detail
