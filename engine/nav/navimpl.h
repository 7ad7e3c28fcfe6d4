#pragma once
// Internal to engine/nav: the Detour side of the navigation system. Included by the navigation
// .cpp files only.

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <vector>

#include "engine/math/mathf.h"
#include "engine/nav/navmeshsystem.h"

namespace engine {

struct NavMeshSystem::Impl {
    ~Impl();
    void clear();
    // The polygon nearest to `p` within the box `extents` (half sizes, units).
    bool nearest(math::Vec3 p, math::Vec3 extents, dtPolyRef* ref, math::Vec3* at) const;

    dtNavMesh* mesh = nullptr;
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
