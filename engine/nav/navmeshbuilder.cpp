/*
 * Turns level triangles and solid boxes into a Detour navigation mesh, one square tile at a time.
 * bake_nav_mesh checks the geometry, sizes the tile grid and hands each tile the triangles and
 * boxes that may reach it or its border. Worker threads then run the Recast stages through one
 * shared const TileBaker, drawing tile numbers from an atomic counter and writing only the output
 * slots they drew. Once they have joined, the tiles that hold polygons go to assemble_nav_mesh,
 * which needs nothing but tiles and a layout and so can also rebuild a mesh from tiles kept from
 * an earlier bake.
 */
#include "engine/nav/navmeshbuilder.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

namespace engine {

using math::Vec3;

// Returns an empty string on success, else a message. Keys absent from j keep their present
// values. Values are stored as they are met, so after a message the settings may be partly
// updated.
std::string NavBakeSettings::read(const nlohmann::json& j) {
    if (!j.is_object()) return "the navigation settings must be an object";
    struct Key {
        const char* name;
        float* value;
        float min, max;
    };
    // The key table points at floats, so the two integer settings pass through these locals and
    // are written back after the loop. A fraction is cut off there: 64.5 becomes 64.
    float tiles = static_cast<float>(tile_cells), th = static_cast<float>(threads);
    // Upper bounds keep every cell count the bake derives from them a small int.
    const Key keys[] = {{"cell_size", &cell_size, 0.01f, 100.0f},
                        {"cell_height", &cell_height, 0.01f, 100.0f},
                        {"agent_height", &agent_height, 0.1f, 10.0f},
                        {"agent_radius", &agent_radius, 0.0f, 10.0f},
                        {"agent_max_climb", &agent_max_climb, 0.0f, 10.0f},
                        {"agent_max_slope", &agent_max_slope, 0.0f, 90.0f},
                        {"tile_cells", &tiles, 16.0f, 1024.0f},
                        {"min_region_size", &min_region_size, 0.0f, 100.0f},
                        {"merge_region_size", &merge_region_size, 0.0f, 100.0f},
                        {"edge_max_length", &edge_max_length, 0.0f, 100.0f},
                        {"edge_max_error", &edge_max_error, 0.1f, 100.0f},
                        {"detail_sample_distance", &detail_sample_distance, 0.0f, 100.0f},
                        {"detail_sample_max_error", &detail_sample_max_error, 0.0f, 100.0f},
                        {"threads", &th, 0.0f, 64.0f}};
    for (auto& [key, value] : j.items()) {
        const Key* k = nullptr;
        for (const Key& c : keys)
            if (key == c.name) k = &c;
        if (!k) return "navigation setting '" + key + "' is unknown";
        if (!value.is_number() || !(value.get<double>() >= k->min && value.get<double>() <= k->max))
            return "navigation setting '" + key + "' must be a number from " + std::to_string(k->min) +
                   " to " + std::to_string(k->max);
        *k->value = value.get<float>();
    }
    // The table's range lets 90 itself through. At that slope the limit's cosine is about zero, so
    // almost vertical faces would count as walkable ground.
    if (agent_max_slope >= 90) return "navigation setting 'agent_max_slope' must be below 90";
    tile_cells = static_cast<int>(tiles);
    threads = static_cast<int>(th);
    return {};
}

namespace {

// What one tile has to look at. A triangle or box that reaches several tiles is listed in each of
// them. Entry t in triangles stands for the indices 3t to 3t + 2 of the geometry; entries in
// solids index its box list.
struct TileInput {
    std::vector<int> triangles;  // indices into the geometry's triangle list
    std::vector<int> solids;
};

// Frees a Recast object with its matching free function when the scope ends, which lets bake
// return early from any stage. A null pointer is allowed, but the operators don't check for it, so
// test p first. Copying is off because two owners would free the same object.
template <class T, void (*Free)(T*)>
struct Owned {
    T* p;
    explicit Owned(T* x) : p(x) {}
    ~Owned() {
        if (p) Free(p);
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* operator->() const { return p; }
    T& operator*() const { return *p; }
};

// The stretch of the vertical line through (x, z) that lies inside the box, if any.
bool vertical_extent(const NavSolidBox& b, float x, float z, float* lo, float* hi) {
    // Moves the line into the box's own frame and clips it against the three pairs of faces.
    // Rotation keeps lengths, so t is still a world height: an unrotated box centred at y = 2 with
    // half height 1 gives o.y = -2 and d.y = 1, hence t from 1 to 3. The rotation must be a unit
    // quaternion. lo and hi are written only when the result is true.
    math::Quat inv = glm::inverse(b.rotation);
    Vec3 o = inv * (Vec3(x, 0, z) - b.centre);
    Vec3 d = inv * Vec3(0, 1, 0);
    float t0 = -1e30f, t1 = 1e30f;
    for (int a = 0; a < 3; ++a) {
        // The line runs parallel to this pair of faces, so dividing by d[a] would blow up. It lies
        // either between them along its whole length, which leaves the interval alone, or outside,
        // which rules out a hit.
        if (std::abs(d[a]) < 1e-9f) {
            if (std::abs(o[a]) > b.half_extents[a]) return false;
            continue;
        }
        float ta = (-b.half_extents[a] - o[a]) / d[a], tb = (b.half_extents[a] - o[a]) / d[a];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    *lo = t0;  // the line runs along world y from y = 0
    *hi = t1;
    return true;
}

// Recast's erosion by one cell: every walkable span that lacks a walkable neighbour on one of its
// four sides becomes unwalkable. Recast computes a whole distance field for this; one pass does.
void erode_one_cell(rcCompactHeightfield& chf) {
    // Marks are gathered first and applied after the whole pass. Clearing areas on the way would
    // make the next span see a lost neighbour, and the erosion would eat on across the floor.
    std::vector<unsigned char> edge(static_cast<size_t>(chf.spanCount), 0);
    for (int y = 0; y < chf.height; ++y)
        for (int x = 0; x < chf.width; ++x) {
            const rcCompactCell& c = chf.cells[x + y * chf.width];
            for (int i = static_cast<int>(c.index), n = static_cast<int>(c.index + c.count); i < n; ++i) {
                if (chf.areas[i] == RC_NULL_AREA) continue;
                const rcCompactSpan& span = chf.spans[i];
                int walkable = 0;
                for (int dir = 0; dir < 4; ++dir) {
                    if (rcGetCon(span, dir) == RC_NOT_CONNECTED) continue;
                    int nx = x + rcGetDirOffsetX(dir), ny = y + rcGetDirOffsetY(dir);
                    // The connection holds the neighbour's place within its column, not a global
                    // index: in a column starting at 40, connection 2 means span 42. Connected
                    // sides lead to cells inside the grid, so nx and ny need no range check.
                    int ni = static_cast<int>(chf.cells[nx + ny * chf.width].index) + rcGetCon(span, dir);
                    if (chf.areas[ni] != RC_NULL_AREA) ++walkable;
                }
                if (walkable != 4) edge[i] = 1;
            }
        }
    for (int i = 0; i < chf.spanCount; ++i)
        if (edge[i]) chf.areas[i] = RC_NULL_AREA;
}

class TileBaker {
public:
    // Converts settings in world units to the cell counts Recast works in. The bounds are copied,
    // so they must be final before the baker is made.
    TileBaker(const NavGeometry& g, const NavBakeSettings& s, Vec3 bmin, Vec3 bmax) : g_(g) {
        cfg_.cs = s.cell_size;
        cfg_.ch = s.cell_height;
        cfg_.walkableSlopeAngle = s.agent_max_slope;
        // Height and radius round up and climb rounds down, so the mesh doesn't promise room or
        // steps the agent lacks. With cells 0.25 high, a height of 2 gives 8 cells and a climb of
        // 0.4 gives 1.
        cfg_.walkableHeight = static_cast<int>(std::ceil(s.agent_height / s.cell_height));
        cfg_.walkableClimb = static_cast<int>(std::floor(s.agent_max_climb / s.cell_height));
        cfg_.walkableRadius = static_cast<int>(std::ceil(s.agent_radius / s.cell_size));
        cfg_.maxEdgeLen = static_cast<int>(s.edge_max_length / s.cell_size);
        cfg_.maxSimplificationError = s.edge_max_error;
        // The setting is the side of a square and Recast wants an area in cells: 2 units at a cell
        // size of 0.25 make 8 squared, or 64 cells.
        cfg_.minRegionArea = static_cast<int>(std::pow(s.min_region_size / s.cell_size, 2.0f));
        cfg_.mergeRegionArea = static_cast<int>(std::pow(s.merge_region_size / s.cell_size, 2.0f));
        // Six is also the most vertices Detour accepts per polygon, so this can't be raised on its
        // own.
        cfg_.maxVertsPerPoly = 6;
        cfg_.tileSize = s.tile_cells;
        // Erosion treats the edge of the height field as a wall and eats a radius inwards. The
        // border takes that loss, with three cells to spare, so neighbouring tiles still meet at
        // their seam. A radius of 2 gives a border of 5, and a 64 cell tile is then rasterised as
        // 74 by 74.
        cfg_.borderSize = cfg_.walkableRadius + 3;
        cfg_.width = cfg_.tileSize + cfg_.borderSize * 2;
        cfg_.height = cfg_.tileSize + cfg_.borderSize * 2;
        // Zero turns height detail off, and bake tests for exactly that. Otherwise the setting
        // counts cells: 6 at a cell size of 0.25 samples every 1.5 units.
        cfg_.detailSampleDist = s.detail_sample_distance < 0.9f ? 0 : s.cell_size * s.detail_sample_distance;
        cfg_.detailSampleMaxError = s.cell_height * s.detail_sample_max_error;
        bmin_ = bmin;
        bmax_ = bmax;
    }

    float tile_world() const { return static_cast<float>(cfg_.tileSize) * cfg_.cs; }
    float border_world() const { return static_cast<float>(cfg_.borderSize) * cfg_.cs; }

    // Returns a tile with empty areas when a stage fails or nothing is walkable, and bake_nav_mesh
    // drops such tiles. It changes only locals, so several threads may call it on one baker.
    NavTile bake(int tx, int tz, const TileInput& in) const {
        NavTile out;
        // Boxes only ever add unwalkable space, so without triangles there is nothing to stand on.
        if (in.triangles.empty()) return out;
        rcContext ctx(false);
        rcConfig cfg = cfg_;
        // The bounds take in the border on both sides. With tiles 16 wide, a border of 1.25 and
        // bmin_.x at 0, tile 1 covers x from 14.75 to 33.25. In height each tile spans the whole
        // level.
        cfg.bmin[0] = bmin_.x + static_cast<float>(tx) * tile_world() - border_world();
        cfg.bmin[1] = bmin_.y;
        cfg.bmin[2] = bmin_.z + static_cast<float>(tz) * tile_world() - border_world();
        cfg.bmax[0] = bmin_.x + static_cast<float>(tx + 1) * tile_world() + border_world();
        cfg.bmax[1] = bmax_.y;
        cfg.bmax[2] = bmin_.z + static_cast<float>(tz + 1) * tile_world() + border_world();

        Owned<rcHeightfield, rcFreeHeightField> hf(rcAllocHeightfield());
        if (!hf.p ||
            !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
            return out;
        const float* verts = &g_.vertices[0].x;
        int nv = static_cast<int>(g_.vertices.size());
        std::vector<int> tris;
        tris.reserve(in.triangles.size() * 3);
        // Only the index triples are gathered per tile. They still point into the full vertex
        // array, which is passed whole, so nothing is renumbered.
        for (int t : in.triangles) tris.insert(tris.end(), &g_.triangles[3 * t], &g_.triangles[3 * t] + 3);
        int nt = static_cast<int>(in.triangles.size());
        // All faces start unwalkable and the next call marks those that face up within the slope
        // limit. The others are rasterised too, since they still block the way.
        std::vector<unsigned char> areas(in.triangles.size(), RC_NULL_AREA);
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nv, tris.data(), nt, areas.data());
        if (!rcRasterizeTriangles(&ctx, verts, nv, tris.data(), areas.data(), nt, *hf, cfg.walkableClimb))
            return out;
        fill_solids(ctx, cfg, *hf, in);

        // No ledge filter: the erosion below already keeps the mesh a radius away from every drop,
        // since a cell without a walkable neighbour counts as a wall there.
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
        // Comes after the low obstacle filter so that steps made walkable there are also tested
        // for headroom.
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

        Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
        if (!chf.p || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf))
            return out;
        if (cfg.walkableRadius == 1)
            erode_one_cell(*chf);
        else if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
            return out;
        // Monotone partitioning works without a distance field; the watershed variant would need
        // rcBuildDistanceField first. The border size matters here: border cells get regions of
        // their own that are left out of the contours.
        if (!rcBuildRegionsMonotone(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
            return out;
        Owned<rcContourSet, rcFreeContourSet> cset(rcAllocContourSet());
        if (!cset.p || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
            return out;
        if (cset->nconts == 0) return out;
        Owned<rcPolyMesh, rcFreePolyMesh> pmesh(rcAllocPolyMesh());
        if (!pmesh.p || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return out;
        if (pmesh->npolys == 0) return out;
        // Height detail inside the polygons only when asked for: without it Detour triangulates
        // the polygons themselves (agents take their exact height from the colliders anyway).
        Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh(nullptr);
        if (cfg.detailSampleDist > 0) {
            dmesh.p = rcAllocPolyMeshDetail();
            if (!dmesh.p || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                                   cfg.detailSampleMaxError, *dmesh))
                return out;
        }
        // Detour's query filter passes a polygon only if its flags share a bit with the include
        // mask, so one left at 0 could not be walked on.
        for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

        out.x = tx;
        out.z = tz;
        // These bounds already have the border taken off, unlike those in cfg, and the vertices
        // are counted in cells from them.
        rcVcopy(out.bmin, pmesh->bmin);
        rcVcopy(out.bmax, pmesh->bmax);
        out.cell_size = cfg.cs;
        out.cell_height = cfg.ch;
        out.verts_per_poly = pmesh->nvp;
        const size_t np = static_cast<size_t>(pmesh->npolys);
        out.verts.assign(pmesh->verts, pmesh->verts + 3 * static_cast<size_t>(pmesh->nverts));
        // Each polygon takes twice nvp entries, its vertices and then its neighbours, so 10
        // polygons of up to 6 vertices fill 120. The arrays are copied because pmesh is freed on
        // return.
        out.polys.assign(pmesh->polys, pmesh->polys + 2 * np * static_cast<size_t>(pmesh->nvp));
        out.flags.assign(pmesh->flags, pmesh->flags + np);
        out.areas.assign(pmesh->areas, pmesh->areas + np);
        // Without detail these lists stay empty, which create_tile_data takes as the sign to leave
        // the detail fields unset.
        if (dmesh.p) {
            out.detail_meshes.assign(dmesh->meshes, dmesh->meshes + 4 * static_cast<size_t>(dmesh->nmeshes));
            out.detail_verts.assign(dmesh->verts, dmesh->verts + 3 * static_cast<size_t>(dmesh->nverts));
            out.detail_tris.assign(dmesh->tris, dmesh->tris + 4 * static_cast<size_t>(dmesh->ntris));
        }
        return out;
    }

private:
    // Adds each solid box's inside to the height field as unwalkable, so nothing under or inside
    // it (the floor it stands on) becomes walkable; its top stays as the rasterised faces made it.
    void fill_solids(rcContext& ctx, const rcConfig& cfg, rcHeightfield& hf, const TileInput& in) const {
        for (int si : in.solids) {
            const NavSolidBox& b = g_.solids[si];
            glm::mat3 m = glm::mat3_cast(b.rotation);
            Vec3 ext(0.0f);
            // Half size of the upright box around the rotated one. Half extents (2, 1, 1) turned
            // 90 degrees about y give (1, 1, 2).
            for (int c = 0; c < 3; ++c) ext += glm::abs(m[c]) * b.half_extents[c];
            // Clamping to the grid leaves x0 above x1, or z0 above z1, for a box wholly outside
            // it, so the loops don't run.
            int x0 = std::max(0, static_cast<int>(std::floor((b.centre.x - ext.x - cfg.bmin[0]) / cfg.cs)));
            int x1 = std::min(cfg.width - 1,
                              static_cast<int>(std::floor((b.centre.x + ext.x - cfg.bmin[0]) / cfg.cs)));
            int z0 = std::max(0, static_cast<int>(std::floor((b.centre.z - ext.z - cfg.bmin[2]) / cfg.cs)));
            int z1 = std::min(cfg.height - 1,
                              static_cast<int>(std::floor((b.centre.z + ext.z - cfg.bmin[2]) / cfg.cs)));
            for (int z = z0; z <= z1; ++z)
                for (int x = x0; x <= x1; ++x) {
                    float wx = cfg.bmin[0] + (static_cast<float>(x) + 0.5f) * cfg.cs;
                    float wz = cfg.bmin[2] + (static_cast<float>(z) + 0.5f) * cfg.cs;
                    float lo, hi;
                    if (!vertical_extent(b, wx, wz, &lo, &hi)) continue;
                    // Both ends round down, so the fill doesn't rise past the box's real top: with
                    // cells 0.25 high and the level's bottom at 0, a top at 1.1 gives 4. The clamp
                    // keeps the values within what a span can store.
                    int smin = std::clamp(static_cast<int>(std::floor((lo - cfg.bmin[1]) / cfg.ch)), 0,
                                          RC_SPAN_MAX_HEIGHT);
                    int smax = std::clamp(static_cast<int>(std::floor((hi - cfg.bmin[1]) / cfg.ch)), 0,
                                          RC_SPAN_MAX_HEIGHT);
                    if (smax <= smin) continue;
                    // Recast merges this with spans it overlaps. Where the tops are within the
                    // climb of each other the higher area id wins, and RC_NULL_AREA is the lowest,
                    // so a walkable top face keeps its mark.
                    rcAddSpan(&ctx, hf, x, z, static_cast<unsigned short>(smin),
                              static_cast<unsigned short>(smax), RC_NULL_AREA, cfg.walkableClimb);
                }
        }
    }

    // Held by reference: the geometry must outlive the baker and stay unchanged while threads
    // bake.
    const NavGeometry& g_;
    rcConfig cfg_{};
    Vec3 bmin_{0.0f}, bmax_{0.0f};
};

// The bits that number n tiles (n from 1 to 2^30).
int bits_for(int64_t n) {
    // Finds the smallest b with 2^b at least n: 1 tile needs 0 bits, 5 need 3 and 1024 need 10.
    int b = 0;
    while (b < 31 && (int64_t{1} << b) < n) ++b;
    return b;
}

}  // namespace

// Sets an error when the input is refused. A level with nothing walkable is no error: it still
// yields a mesh, with no tiles added.
NavBakeResult bake_nav_mesh(const NavGeometry& g, const NavBakeSettings& s) {
    NavBakeResult result;
    // Also guarantees the first vertex that bake takes the address of.
    if (g.triangles.size() < 3 || g.vertices.empty()) {
        result.error = "no walkable geometry";
        return result;
    }
    Vec3 bmin(1e30f), bmax(-1e30f);
    for (const Vec3& v : g.vertices) {
        if (!math::within_world(v)) {
            result.error = "geometry lies outside the world (more than " +
                           std::to_string(static_cast<int>(math::kWorldExtent)) + " units from the origin)";
            return result;
        }
        bmin = glm::min(bmin, v);
        bmax = glm::max(bmax, v);
    }
    for (const NavSolidBox& b : g.solids) {
        // The half diagonal bounds the box whatever its rotation: half extents (2, 3, 6) reach 7.
        // The negated comparison below refuses a NaN as well.
        const float reach = glm::length(b.half_extents);
        if (!math::within_world(b.centre) || !(reach <= math::kWorldExtent)) {
            result.error = "a solid lies outside the world (more than " +
                           std::to_string(static_cast<int>(math::kWorldExtent)) + " units from the origin)";
            return result;
        }
    }
    bmax.y += s.agent_height;
    TileBaker baker(g, s, bmin, bmax);
    float tw = baker.tile_world();
    // Counted in double: a tiny cell size over a wide level makes more tiles than an int holds.
    double across_x = std::ceil((bmax.x - bmin.x) / tw), across_z = std::ceil((bmax.z - bmin.z) / tw);
    // At most 16384 tiles, such as 128 by 128. This must come before the casts below, which need
    // values that fit an int.
    if (!(across_x * across_z <= double(1 << 14))) {
        result.error = "the level is too large for the navigation cell size";
        return result;
    }
    int tiles_x = std::max(1, static_cast<int>(across_x));
    int tiles_z = std::max(1, static_cast<int>(across_z));
    int tile_count = tiles_x * tiles_z;
    int tile_bits = bits_for(tile_count);
    // Catches what the product above lets through: a level with no width along one axis counts 0
    // tiles there, making the product 0 however long the other axis is. The count is then raised
    // to 1 and the full length shows here.
    if (tile_bits > 14) {
        result.error = "the level is too large for the navigation cell size";
        return result;
    }

    // Which triangles and solids each tile (with its border) sees.
    std::vector<TileInput> inputs(static_cast<size_t>(tile_count));
    float border = baker.border_world();
    // Widens the range by the border, since a tile also rasterises that ring. With tiles 16 wide,
    // a border of 1.25 and the origin at 0, x from 15 to 15.5 becomes 13.75 to 16.75 and falls in
    // tiles 0 and 1. The clamp puts points on the far edge into the last tile.
    auto tile_range = [&](float lo, float hi, float origin, int count, int* a, int* b) {
        *a = std::clamp(static_cast<int>(std::floor((lo - border - origin) / tw)), 0, count - 1);
        *b = std::clamp(static_cast<int>(std::floor((hi + border - origin) / tw)), 0, count - 1);
    };
    for (size_t t = 0; t + 2 < g.triangles.size(); t += 3) {
        const Vec3& a = g.vertices[g.triangles[t]];
        const Vec3& b = g.vertices[g.triangles[t + 1]];
        const Vec3& c = g.vertices[g.triangles[t + 2]];
        // A face turned down at the very bottom of the level (the underside of the ground) is a
        // ceiling over nothing: leaving it out halves the work of a big floor.
        if (std::max({a.y, b.y, c.y}) < bmin.y + 1e-3f && glm::cross(b - a, c - a).y < 0) continue;
        int x0, x1, z0, z1;
        tile_range(std::min({a.x, b.x, c.x}), std::max({a.x, b.x, c.x}), bmin.x, tiles_x, &x0, &x1);
        tile_range(std::min({a.z, b.z, c.z}), std::max({a.z, b.z, c.z}), bmin.z, tiles_z, &z0, &z1);
        // Goes by the bounding rectangle, so a long diagonal triangle may be listed in tiles it
        // misses. Recast clips it away there, at the cost of some time only.
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                inputs[z * tiles_x + x].triangles.push_back(static_cast<int>(t / 3));
    }
    for (size_t i = 0; i < g.solids.size(); ++i) {
        const NavSolidBox& b = g.solids[i];
        glm::mat3 m = glm::mat3_cast(b.rotation);
        Vec3 ext(0.0f);
        for (int c = 0; c < 3; ++c) ext += glm::abs(m[c]) * b.half_extents[c];
        int x0, x1, z0, z1;
        tile_range(b.centre.x - ext.x, b.centre.x + ext.x, bmin.x, tiles_x, &x0, &x1);
        tile_range(b.centre.z - ext.z, b.centre.z + ext.z, bmin.z, tiles_z, &z0, &z1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) inputs[z * tiles_x + x].solids.push_back(static_cast<int>(i));
    }

    // Sized before the threads start, so each writes its own slot without a lock and nothing moves
    // in memory.
    std::vector<NavTile> out(static_cast<size_t>(tile_count));
    // A setting of 0 means one thread per hardware thread, up to 8. hardware_concurrency may
    // return 0 when it can't tell, hence the lower bound of 1.
    int threads = s.threads > 0
                      ? s.threads
                      : static_cast<int>(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    threads = std::clamp(threads, 1, tile_count);
    std::atomic<int> next{0};
    // Drawing numbers one by one balances the load, as tiles differ widely in cost. The number
    // unpacks the way inputs was filled: with 5 tiles across, 12 is x = 2, z = 2.
    auto work = [&] {
        for (int i = next++; i < tile_count; i = next++)
            out[i] = baker.bake(i % tiles_x, i / tiles_x, inputs[i]);
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works too. All must be joined before out is read.
    for (int i = 1; i < threads; ++i) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();

    NavMeshLayout layout;
    layout.origin = bmin;
    layout.tile_width = tw;
    layout.tile_bits = tile_bits;
    layout.agent_height = s.agent_height;
    layout.agent_radius = s.agent_radius;
    layout.agent_max_climb = s.agent_max_climb;
    // Collected in grid order, so the result doesn't depend on which thread finished first.
    std::vector<NavTile> baked;
    for (NavTile& t : out)
        if (!t.areas.empty()) baked.push_back(std::move(t));
    return assemble_nav_mesh(layout, std::move(baked));
}

namespace {

// Detour's tile data for one tile; null when Detour refuses it.
unsigned char* create_tile_data(const NavMeshLayout& layout, const NavTile& t, int* size) {
    dtNavMeshCreateParams params;
    // Zeroing leaves the optional parts, such as off-mesh links and height detail, absent unless
    // set below.
    std::memset(&params, 0, sizeof(params));
    params.verts = t.verts.data();
    params.vertCount = static_cast<int>(t.verts.size() / 3);
    params.polys = t.polys.data();
    params.polyAreas = t.areas.data();
    params.polyFlags = t.flags.data();
    params.polyCount = t.polygons();
    params.nvp = t.verts_per_poly;
    if (!t.detail_meshes.empty()) {
        params.detailMeshes = t.detail_meshes.data();
        params.detailVerts = t.detail_verts.data();
        params.detailVertsCount = static_cast<int>(t.detail_verts.size() / 3);
        params.detailTris = t.detail_tris.data();
        params.detailTriCount = static_cast<int>(t.detail_tris.size() / 4);
    }
    // World units here, unlike the cell counts given to Recast.
    params.walkableHeight = layout.agent_height;
    params.walkableRadius = layout.agent_radius;
    params.walkableClimb = layout.agent_max_climb;
    params.tileX = t.x;
    params.tileY = t.z;
    params.tileLayer = 0;
    rcVcopy(params.bmin, t.bmin);
    rcVcopy(params.bmax, t.bmax);
    params.cs = t.cell_size;
    params.ch = t.cell_height;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    if (!dtCreateNavMeshData(&params, &data, size)) return nullptr;
    // The caller now owns this buffer and must free it with dtFree or hand it to a mesh.
    return data;
}

}  // namespace

// The layout must be the one the tiles were baked with, as it places them on the grid. tiles
// counts those Detour accepted, while tile_list keeps all that were passed in.
NavBakeResult assemble_nav_mesh(const NavMeshLayout& layout, std::vector<NavTile> tiles) {
    NavBakeResult result;
    dtNavMesh* mesh = dtAllocNavMesh();
    dtNavMeshParams params;
    std::memset(&params, 0, sizeof(params));
    params.orig[0] = layout.origin.x;
    params.orig[1] = layout.origin.y;
    params.orig[2] = layout.origin.z;
    params.tileWidth = layout.tile_width;
    params.tileHeight = layout.tile_width;
    params.maxTiles = 1 << layout.tile_bits;
    // Tile and polygon numbers share 22 bits of a reference: 10 tile bits allow 1024 tiles of 4096
    // polygons each. With 32-bit references that leaves the 10 bits Detour demands for its salt,
    // so init would refuse a larger share.
    params.maxPolys = 1 << (22 - layout.tile_bits);
    if (!mesh || dtStatusFailed(mesh->init(&params))) {
        dtFreeNavMesh(mesh);
        result.error = "the navigation mesh could not be set up";
        return result;
    }
    for (const NavTile& t : tiles) {
        int size = 0;
        unsigned char* data = create_tile_data(layout, t, &size);
        if (!data) continue;
        // The mesh takes over the buffer only if the call succeeds, so on failure it has to be
        // freed here.
        if (dtStatusFailed(mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(data);
            continue;
        }
        result.tiles++;
        result.polygons += t.polygons();
    }
    result.mesh = mesh;
    result.layout = layout;
    result.tile_list = std::move(tiles);
    return result;
}

}  // namespace engine
