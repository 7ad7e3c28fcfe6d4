/*
 * Keeps one navigation mesh and one query object for all loaded scenes, replaces them as scenes
 * come and go, and answers position and path queries. A scene load collects collider triangles,
 * then takes a matching baked file or bakes afresh; both ways end in install(), which clears the
 * old mesh before it stores the new one. Queries snap their points with nearest() first, which
 * fails while there is no query object, so they do not reach a null mesh.
 */
#include "engine/nav/navmeshsystem.h"

#include <DetourAlloc.h>

#include <algorithm>

#include "engine/core/core.h"
#include "engine/nav/navimpl.h"
#include "engine/nav/navmeshagent.h"
#include "engine/nav/navmeshfile.h"
#include "engine/physics/charactercontroller.h"
#include "engine/physics/collider.h"
#include "engine/platform/assetfiles.h"

namespace engine {

using math::Vec3;

namespace {
constexpr int kMaxPath = 512;
const Vec3 kPathExtents(2.0f, 4.0f, 2.0f);  // how far off the mesh a path end may be (half sizes)
}  // namespace

NavMeshSystem::Impl::~Impl() {
    agents.clear();  // agents still here at the end are not asked anything
    clear();
}

// Can run with nothing held, since Detour's free functions accept null. generation rises even
// then, so it counts clears, not meshes.
void NavMeshSystem::Impl::clear() {
    // Agents measure their paths on the mesh they were planned on, before it goes.
    for (NavMeshAgent* a : agents) a->remaining_distance();
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    query = nullptr;
    mesh = nullptr;
    ++generation;
}

bool NavMeshSystem::Impl::nearest(Vec3 p, Vec3 extents, dtPolyRef* ref, Vec3* at) const {
    if (!query) return false;
    dtPolyRef r = 0;
    Vec3 pt(0.0f);
    // Detour reports success with a zero reference when no polygon lies in the box, hence the
    // second test.
    if (dtStatusFailed(query->findNearestPoly(vp(p), vp(extents), &filter, &r, vp(pt))) || !r) return false;
    *ref = r;
    *at = pt;
    return true;
}

bool NavMeshSystem::Impl::find_path(dtPolyRef start, dtPolyRef end, Vec3 from, Vec3 to, dtPolyRef* path,
                                    int* n, int max_path) const {
    return search.find(*mesh, filter, start, end, vp(from), vp(to), path, n, max_path);
}

NavMeshSystem::NavMeshSystem() : impl_(std::make_unique<Impl>()) {}
NavMeshSystem::~NavMeshSystem() = default;

NavMeshSystem* NavMeshSystem::current() {
    Engine* e = Engine::current();
    return e ? e->system<NavMeshSystem>() : nullptr;
}

void NavMeshSystem::scene_loaded(Scene& scene, const nlohmann::json& settings) {
    // Starts from the defaults, so nothing carries over from the scene before. After an error they
    // are put back whole, so a half-read block is not used.
    settings_ = NavBakeSettings{};
    if (settings.is_object() && settings.contains("navigation")) {
        std::string err = settings_.read(settings["navigation"]);
        if (!err.empty()) {
            Log::error("scene '" + scene.name() + "': " + err);
            settings_ = NavBakeSettings{};
        }
    }
    NavGeometry g = collect_geometry();
    if (g.triangles.empty()) {
        impl_->clear();
        tiles_ = polygons_ = 0;
        return;
    }
    // load_baked() also returns false when a good file's mesh could not be installed, so the bake
    // covers that case too.
    if (!load_baked(scene.name(), g)) bake(g);
}

bool NavMeshSystem::load_baked(const std::string& scene, const NavGeometry& geometry) {
    const std::string name = NavMeshFile::asset_name(scene);
    if (!AssetFiles::check_name(name) || !AssetFiles::exists(name)) return false;
    const std::string label = AssetFiles::label(name);
    std::string bytes;
    NavMeshFileData data;
    Status s = AssetFiles::read(name, &bytes);
    if (s) s = NavMeshFile::decode(bytes, label, &data);
    // Each step runs only while s is good, so the whole geometry is hashed only for a file that
    // decoded. settings_ must already hold this scene's values.
    if (s && data.inputs != NavMeshFile::inputs_hash(geometry, settings_))
        s = Status::fail(label + ": baked from other geometry or settings than the scene has now");
    if (!s) {
        // The mesh can always be made again from the scene: a bad file costs time, not play.
        Log::warning(s.message() + "; the navigation mesh is baked at load");
        return false;
    }
    return install(assemble_nav_mesh(data.layout, std::move(data.tiles)));
}

Status NavMeshSystem::baked_file(std::string* bytes) const {
    NavGeometry g = collect_geometry();
    if (g.triangles.empty()) return Status::fail("no walkable geometry");
    NavBakeResult r = bake_nav_mesh(g, settings_);
    if (!r.mesh) return Status::fail(r.error);
    // The file needs only the tiles and layout. This mesh is a by-product owned here; the one in
    // use is not touched.
    dtFreeNavMesh(r.mesh);
    NavMeshFileData data{NavMeshFile::inputs_hash(g, settings_), r.layout, std::move(r.tile_list)};
    *bytes = NavMeshFile::encode(data);
    return Status::ok();
}

void NavMeshSystem::scene_unloading(Scene&) {
    impl_->clear();
    tiles_ = polygons_ = 0;
}

void NavMeshSystem::after_update() {
    float dt = Time::delta_time();
    // Walks a copy, so an agent added or removed during a tick cannot invalidate the loop. One
    // added meanwhile waits for the next update.
    std::vector<NavMeshAgent*> agents = impl_->agents;
    for (NavMeshAgent* a : agents)
        if (alive(a) && a->is_active_and_enabled()) a->tick(dt);
}

namespace {

bool part_of_mover(const GameObject& o) {
    for (const GameObject* g = &o; g; g = g->parent())
        if (g->get_component<NavMeshAgent>() || g->get_component<CharacterController>()) return true;
    return false;
}

}  // namespace

NavGeometry NavMeshSystem::collect_geometry() const {
    NavGeometry g;
    Engine* e = Engine::current();
    if (!e) return g;
    for (Scene* s : e->loaded_scenes())
        for (const auto& op : s->objects()) {
            GameObject* o = op.get();
            if (!alive(o) || !o->active_in_hierarchy()) continue;
            for (Collider* c : o->get_components<Collider>()) {
                if (!c->is_active_and_enabled() || c->is_trigger() || dynamic_cast<CharacterController*>(c))
                    continue;
                // The static mark wins: a static object counts even with a rigid body or under a
                // mover.
                if (!o->is_static() && (c->attached_rigidbody() || part_of_mover(*o))) continue;
                c->append_triangles(g.vertices, g.triangles);
                ColliderShape shape = c->shape();
                // Only boxes are filled, and only those higher than the agent. With agent_height
                // 2, a crate 1.5 high is left out, as the room inside is too low to stand in; one
                // 3 high is added.
                if (shape.kind != ShapeKind::Box) continue;
                // A box tall enough to stand inside is filled, so its inside is not walkable.
                if (c->bounds().size().y <= settings_.agent_height) continue;
                ShapePose pose = c->world_pose();
                g.solids.push_back(NavSolidBox{pose.position, pose.rotation, shape.half_extents});
            }
        }
    return g;
}

bool NavMeshSystem::bake() {
    NavGeometry g = collect_geometry();
    if (g.triangles.empty()) {
        impl_->clear();
        tiles_ = polygons_ = 0;
        return false;
    }
    return bake(g);
}

bool NavMeshSystem::bake(const NavGeometry& geometry) {
    // The bake finishes before install() starts, so the old mesh stays until then and both take
    // memory for a while.
    return install(bake_nav_mesh(geometry, settings_));
}

// Takes ownership of r.mesh. The old mesh goes even when the new bake failed, and the counts stay
// 0 unless every step worked.
bool NavMeshSystem::install(NavBakeResult r) {
    impl_->clear();
    tiles_ = polygons_ = 0;
    if (!r.mesh) {
        Log::error("navigation bake failed: " + r.error);
        return false;
    }
    impl_->mesh = r.mesh;
    impl_->query = dtAllocNavMeshQuery();
    // 4096 limits the nodes of a search. The mesh is already stored, so clear() frees it as well
    // on failure.
    if (!impl_->query || dtStatusFailed(impl_->query->init(r.mesh, 4096))) {
        Log::error("navigation bake failed: no memory for queries");
        impl_->clear();
        return false;
    }
    tiles_ = r.tiles;
    polygons_ = r.polygons;
    return true;
}

bool NavMeshSystem::has_mesh() const {
    return impl_->query != nullptr;
}

bool NavMeshSystem::sample_position(Vec3 p, float max_distance, Vec3* out) const {
    dtPolyRef ref;
    Vec3 at;
    Vec3 ext(std::max(max_distance, 0.0f));
    // The search covers a box, whose corners lie farther off than max_distance, so the true
    // distance is tested too. With max_distance 2, a point off by (1.5, 1.5, 0) is in the box but
    // 2.12 away and fails. A negative max_distance always fails.
    if (!impl_->nearest(p, ext, &ref, &at) || glm::length(at - p) > max_distance) return false;
    if (out) *out = at;
    return true;
}

bool NavMeshSystem::calculate_path(Vec3 from, Vec3 to, std::vector<Vec3>* corners) const {
    const Impl& im = *impl_;
    dtPolyRef start, end;
    Vec3 a, b;
    if (!im.nearest(from, kPathExtents, &start, &a) || !im.nearest(to, kPathExtents, &end, &b)) return false;
    dtPolyRef path[kMaxPath];
    int n = 0;
    if (!im.find_path(start, end, a, b, path, &n, kMaxPath) || n == 0) return false;
    // The search may stop at the nearest reachable polygon. The goal is then moved onto that
    // polygon, so the straight path ends where the agent can get to.
    if (path[n - 1] != end) im.query->closestPointOnPoly(path[n - 1], vp(b), vp(b), nullptr);
    Vec3 straight[kMaxPath];
    int ns = 0;
    if (dtStatusFailed(im.query->findStraightPath(vp(a), vp(b), path, n, &straight[0].x, nullptr, nullptr,
                                                  &ns, kMaxPath)))
        return false;
    if (corners) corners->assign(straight, straight + ns);
    return true;
}

void NavMeshSystem::add_agent(NavMeshAgent& a) {
    // Adding an agent twice must not tick it twice in one update.
    if (std::find(impl_->agents.begin(), impl_->agents.end(), &a) == impl_->agents.end())
        impl_->agents.push_back(&a);
}

void NavMeshSystem::remove_agent(NavMeshAgent& a) {
    auto& v = impl_->agents;
    v.erase(std::remove(v.begin(), v.end(), &a), v.end());
}

}  // namespace engine
