#pragma once
// Internal to engine/nav: the Detour side of the navigation system. Included by the navigation
// .cpp files only.

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <vector>

#include "engine/math/mathf.h"
#include "engine/nav/navmeshsystem.h"
#include "engine/nav/navpathsearch.h"

namespace engine {

struct NavMeshSystem::Impl {
    ~Impl();
    void clear();
    // The polygon nearest to `p` within the box `extents` (half sizes, units).
    bool nearest(math::Vec3 p, math::Vec3 extents, dtPolyRef* ref, math::Vec3* at) const;

    // A corridor of polygons from `from` (on `start`) towards `to` (on `end`); false when none.
    bool find_path(dtPolyRef start, dtPolyRef end, math::Vec3 from, math::Vec3 to, dtPolyRef* path, int* n,
                   int max_path) const;

    dtNavMesh* mesh = nullptr;
    mutable NavPathSearch search;  // its node pool, kept from search to search
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    uint64_t generation = 0;            // grows with every bake: corridors on an older mesh start again
    std::vector<NavMeshAgent*> agents;  // in the order they joined
};

inline const float* vp(const math::Vec3& v) {
    return &v.x;
}
inline float* vp(math::Vec3& v) {
    return &v.x;
}

}  // namespace engine
