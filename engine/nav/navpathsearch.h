#pragma once
// Internal to engine/nav: the search for a corridor of polygons between two points of a mesh.
//
// A* over points on the portals between polygons: both ends of each portal, and where the line to
// the goal crosses it. Each point keeps the last point where its way bends (its root) and the
// directions from there that pass every portal since, so a way that runs straight across many
// polygons costs its straight length. Ways bend only at the mesh's corners, which are portal ends,
// so the cost of a corridor is near its straightened length, and the corridor chosen is near the
// shortest. The agent's corners are the corridor straightened (findStraightPath).
//
// A search keyed on the polygons alone, costed between the middles of their edges, picks corridors
// by the shape of the polygons: on long thin polygons a way round many obstacles can cost less
// than the straight one, and an agent walks a detour.

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <vector>

namespace engine {

class NavPathSearch {
public:
    // The polygons from `start` (holding `from`) to `end` (holding `to`), at most `max_path`, into
    // `path`. When `end` cannot be reached (or the search runs out of nodes) the path ends on the
    // polygon nearest to `to` that was reached and the result is still true. False without a path.
    bool find(const dtNavMesh& mesh, const dtQueryFilter& filter, dtPolyRef start, dtPolyRef end,
              const float* from, const float* to, dtPolyRef* path, int* count, int max_path);

    static constexpr int kMaxNodes = 8192;

private:
    // Where a straight line from a node's root can still go: the directions (x, z) from `left`
    // round to `right`, both included. Open: any direction (the start, inside its polygon).
    struct Cone {
        float left[2], right[2];
        enum : uint8_t { kOpen, kSome, kNone } kind;
    };
    struct Node {
        float pos[3];
        float g;          // cost from the start
        float h;          // straight distance to the goal
        float root[3];    // the last point where the way bends: straight on from there to here
        float root_g;     // the cost at the root
        Cone cone;        // from the root through every portal up to this node's
        uint32_t parent;  // index, kNone at the start
        dtPolyRef poly;   // the polygon this point leads into
        dtPolyRef from;   // the polygon it was reached from (0 at the start)
        uint8_t sample;   // which point of the portal
        bool closed;
        bool expanded;  // searched from at least once: other points may have it as their parent
    };
    static constexpr uint32_t kNone = ~0u;

    void reset();
    // The node for a point of the portal from `from` into `poly`; kNone when the pool is full.
    uint32_t node_for(dtPolyRef from, dtPolyRef poly, uint8_t sample, bool* fresh);
    void push(uint32_t node);
    void expand(const dtNavMesh& mesh, const dtQueryFilter& filter, uint32_t node, const float* to);
    // Whether `p` is straight on from `root` within `cone`.
    static bool sees(const Cone& cone, const float* root, const float* p);
    // The cone from `root` narrowed to pass the portal a-b as well.
    static Cone through(const Cone& cone, const float* root, const float* a, const float* b);
    // Whether `ancestor` is on the way back from `node` to the start.
    bool descends(uint32_t node, uint32_t ancestor) const;
    int write_path(uint32_t last, dtPolyRef* path, int max_path) const;

    std::vector<Node> nodes_;
    // Open addressing: a slot holds a node index of the current search (stamp_ tells which search).
    std::vector<uint32_t> slots_;
    std::vector<uint32_t> slot_stamps_;
    uint32_t stamp_ = 0;
    std::vector<std::pair<float, uint32_t>> open_;  // (f, node), a min-heap; stale entries skipped
};

}  // namespace engine
