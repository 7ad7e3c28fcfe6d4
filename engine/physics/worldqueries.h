#pragma once
// Internal to engine/physics: ray and sphere queries over the query grid (engine/physics/worldqueries.cpp).

#include <vector>

#include "engine/physics/physics.h"
#include "engine/physics/querygrid.h"
#include "engine/physics/worldrecords.h"

namespace engine::detail {

// A ray through the query grid, keeping the nearest hit or collecting all of them.
struct RayQuery {
    math::Vec3 o, d;
    float max_t;
    LayerMask mask;
    bool triggers;
    std::vector<RaycastHit>* all = nullptr;  // null: only the nearest
    const ColliderRec* mover = nullptr;      // set: solid colliders outside its hierarchy only
    // Set: solid colliders outside this transform and what hangs under it, the nearest picked as
    // raycast_all orders its list (by distance, then by collider id).
    const Transform* exclude = nullptr;
    RaycastHit best;
    bool hit = false;

    RayQuery(math::Vec3 origin, math::Vec3 dir, float len) : o(origin), d(dir), max_t(len) {}
    // Tests the colliders of one grid entry; returns the nearest hit distance so far.
    float visit(const GridEntry& e);
    void run(QueryGrid& grid);
};

}  // namespace engine::detail
