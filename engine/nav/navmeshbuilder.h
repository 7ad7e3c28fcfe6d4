#pragma once
// Bakes a navigation mesh with Recast from world-space triangles. Internal to engine/nav.
//
// The level is cut into square tiles that bake independently (in parallel when asked) and join in
// a fixed order, so the result does not depend on the number of threads.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/math/mathf.h"

class dtNavMesh;

namespace engine {

struct NavBakeSettings {
    float cell_size = 0.5f;     // units across a cell of the height field (the agent radius: exact erosion)
    float cell_height = 0.2f;   // units up a cell
    float agent_height = 2.0f;  // clearance an agent needs (units)
    float agent_radius = 0.5f;  // the mesh keeps this far from walls (units)
    float agent_max_climb = 0.4f;       // highest step walked up (units)
    float agent_max_slope = 45.0f;      // steepest walkable slope (degrees)
    int tile_cells = 128;               // cells along a tile's side
    float min_region_size = 2.0f;       // smaller islands are dropped (units across)
    float merge_region_size = 6.0f;     // smaller regions merge into neighbours (units across)
    float edge_max_length = 12;         // units
    float edge_max_error = 1.3f;        // cells
    float detail_sample_distance = 0;   // cells; 0: no height detail beyond the polygons
    float detail_sample_max_error = 1;  // cells up
    int threads = 0;                    // 0: as many as the machine has, at most 8

    // Reads the "navigation" block of a scene's settings (keys as the field names); "" or an error.
    std::string read(const nlohmann::json& j);
};

// A solid box whose inside must not be walkable (Recast sees only surfaces: the floor under a
// closed crate would become an island).
struct NavSolidBox {
    math::Vec3 centre{0.0f};
    math::Quat rotation = math::identity();
    math::Vec3 half_extents{0.5f};
};

struct NavGeometry {
    std::vector<math::Vec3> vertices;
    std::vector<int> triangles;  // three vertex indices a triangle, cross(b - a, c - a) pointing out
    std::vector<NavSolidBox> solids;
};

// One baked tile as Recast left it: the polygons (vertices in cells of the tile's box) and, when
// asked for, their height detail. Detour's tile is made from this, so a tile kept in a file gives
// the same mesh as a fresh bake.
struct NavTile {
    int x = 0, z = 0;  // place in the tile grid
    float bmin[3] = {0, 0, 0}, bmax[3] = {0, 0, 0};
    float cell_size = 0, cell_height = 0;
    int verts_per_poly = 0;
    std::vector<uint16_t> verts;  // x, y, z cells a vertex
    std::vector<uint16_t> polys;  // 2 * verts_per_poly a polygon: vertices, then neighbours
    std::vector<uint16_t> flags;  // a polygon
    std::vector<uint8_t> areas;   // a polygon
    std::vector<uint32_t>
        detail_meshes;                 // 4 a polygon (vertex base, count, triangle base, count); may be empty
    std::vector<float> detail_verts;   // x, y, z units
    std::vector<uint8_t> detail_tris;  // 4 a triangle
    int polygons() const { return static_cast<int>(areas.size()); }
};

// How the tiles are laid out and what agent they were baked for.
struct NavMeshLayout {
    math::Vec3 origin{0.0f};
    float tile_width = 0;  // units along x and z
    int tile_bits = 0;     // bits of a polygon reference that number tiles (up to 2^tile_bits)
    float agent_height = 0, agent_radius = 0, agent_max_climb = 0;
};

struct NavBakeResult {
    dtNavMesh* mesh = nullptr;  // owned by the caller (dtFreeNavMesh)
    int tiles = 0;
    int polygons = 0;
    std::string error;
    NavMeshLayout layout;
    std::vector<NavTile> tile_list;  // in the order they joined the mesh
};

NavBakeResult bake_nav_mesh(const NavGeometry& geometry, const NavBakeSettings& settings);
// Builds the Detour mesh from baked tiles (a bake's, or a file's that passed its checks).
NavBakeResult assemble_nav_mesh(const NavMeshLayout& layout, std::vector<NavTile> tiles);

}  // namespace engine
