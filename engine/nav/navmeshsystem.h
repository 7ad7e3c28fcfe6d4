#pragma once
// The navigation system: a navigation mesh baked from the scene's static colliders when a scene
// loads, path queries on it, and the agents that walk it (updated after the per-frame hooks).
//
// A scene whose baked mesh is in the assets (nav/SCENE.nav, see engine/nav/navmeshfile.h) and
// still matches it loads that instead of baking; a stale or bad file is reported and baked over.
//
// Baked from: every enabled, non-trigger collider of an active object that is marked static, or
// that has no rigid body and is not part of an agent or a capsule mover. Box colliders count as
// solid (the floor under a crate is not walkable). The scene's settings may hold a "navigation"
// object with the fields of NavBakeSettings (engine/nav/navmeshbuilder.h).
//
// Add it to the engine before any scene loads: engine.add_system(std::make_unique<NavMeshSystem>()).

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/status.h"
#include "engine/math/mathf.h"
#include "engine/nav/navmeshbuilder.h"

namespace engine {

class NavMeshAgent;

class NavMeshSystem : public System {
public:
    NavMeshSystem();
    ~NavMeshSystem() override;

    // The system of the running engine, or null.
    static NavMeshSystem* current();

    void scene_loaded(Scene& scene, const nlohmann::json& settings) override;
    void scene_unloading(Scene& scene) override;
    void after_update() override;

    // Bakes again from the colliders of the loaded scenes; false (with a log line) when nothing
    // walkable was found. Agents are put back on the new mesh at their positions.
    bool bake();
    bool bake(const NavGeometry& geometry);
    // The triangles and solids a bake would use now.
    NavGeometry collect_geometry() const;
    // A fresh bake of the loaded scenes, as the bytes of a baked mesh file.
    Status baked_file(std::string* bytes) const;
    NavBakeSettings& settings() { return settings_; }

    bool has_mesh() const;
    int tile_count() const { return tiles_; }
    int polygon_count() const { return polygons_; }

    // The nearest point on the mesh within `max_distance` of `p` (units), if any.
    bool sample_position(math::Vec3 p, float max_distance, math::Vec3* out) const;
    // The straight path (corner points, both ends included) from `from` to `to`; false when either
    // end is off the mesh or no path joins them (a path to the nearest reachable point still counts).
    bool calculate_path(math::Vec3 from, math::Vec3 to, std::vector<math::Vec3>* corners) const;

    // Internal.
    struct Impl;
    Impl& impl() { return *impl_; }
    void add_agent(NavMeshAgent& a);
    void remove_agent(NavMeshAgent& a);

private:
    bool load_baked(const std::string& scene, const NavGeometry& geometry);
    bool install(NavBakeResult result);

    std::unique_ptr<Impl> impl_;
    NavBakeSettings settings_;
    int tiles_ = 0;
    int polygons_ = 0;
};

}  // namespace engine
