// The peer workload: a scene of ours that another engine can build the same way, so the two can be
// compared on the same work. 300 static boxes on a 120 x 120 floor; a capsule character walking a
// loop of radius 30 (4 units a second, pressed to the ground); a navigation agent asking for a
// full new path across the floor every frame; 20 rigid bodies dropped from 6 to 10 units that fall
// and come to rest; 10 trigger boxes on the character's loop that count who enters; one ray and
// one sphere query a frame. 600 s at 60 Hz in one run. Seeded (7), so every run places the same.
//
// It reports seconds of play per second of wall time, and its own results for the comparison:
// the mean planned path length, the bodies' mean final height and spread, the triggers' enter
// counts, the ray's hits and the sphere's finds.
//
// NS_PEER_SCENE=FILE writes the scene as JSON before the run (boxes, triggers, bodies, the walker
// and agent starts, and the navigation mesh baked with the same settings in one tile), for the
// other engine's copy of it in bench/peer/. Timed runs leave it unset.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/nav/navmeshagent.h"
#include "engine/nav/navmeshbuilder.h"
#include "engine/nav/navmeshsystem.h"
#include "engine/physics/boxcollider.h"
#include "engine/physics/charactercontroller.h"
#include "engine/physics/physics.h"
#include "engine/physics/physicsworld.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/spherecollider.h"

// Detour's, declared as in its header (which only the engine's own code includes): frees a
// baked mesh the export does not keep.
void dtFreeNavMesh(dtNavMesh* navmesh);

namespace {

using engine::math::Vec3;

constexpr int kHz = 60;
constexpr int kSeconds = 600;
constexpr float kLoopRadius = 30.0f;
constexpr float kWalkSpeed = 4.0f;

// Counts what enters its trigger box.
class EnterCounter : public engine::Component {
public:
    void on_trigger_enter(engine::Collider&) override { ++enters; }
    int enters = 0;
};

struct Results {
    double path_length = 0;
    int paths = 0;
    int ray_hits = 0;
    int sphere_found = 0;
    int trigger_enters = 0;
    double body_height = 0, body_spread = 0;
};

nlohmann::json vec_json(Vec3 v) {
    return {v.x, v.y, v.z};
}

nlohmann::json box_json(engine::GameObject& o) {
    const engine::math::Quat q = o.transform().rotation();
    return {{"position", vec_json(o.transform().position())},
            {"size", vec_json(o.get_component<engine::BoxCollider>()->size())},
            {"rotation_xyzw", {q.x, q.y, q.z, q.w}}};
}

// The bake of the workload's geometry with its settings, in one tile so that the polygons join
// by shared vertices alone: world-space vertices and each polygon's vertex indices.
nlohmann::json nav_json(engine::NavMeshSystem& nav) {
    engine::NavBakeSettings s = nav.settings();
    s.tile_cells = 1024;
    engine::NavBakeResult baked = engine::bake_nav_mesh(nav.collect_geometry(), s);
    nlohmann::json verts = nlohmann::json::array(), polys = nlohmann::json::array();
    for (const engine::NavTile& t : baked.tile_list) {
        const size_t base = verts.size();
        for (size_t i = 0; i + 2 < t.verts.size(); i += 3)
            verts.push_back({t.bmin[0] + t.verts[i] * t.cell_size, t.bmin[1] + t.verts[i + 1] * t.cell_height,
                             t.bmin[2] + t.verts[i + 2] * t.cell_size});
        for (int p = 0; p < t.polygons(); ++p) {
            nlohmann::json poly = nlohmann::json::array();
            for (int k = 0; k < t.verts_per_poly; ++k) {
                const uint16_t v = t.polys[static_cast<size_t>(2 * t.verts_per_poly * p + k)];
                if (v == 0xffff) break;
                poly.push_back(base + v);
            }
            polys.push_back(poly);
        }
    }
    if (baked.mesh) dtFreeNavMesh(baked.mesh);
    return {{"cell_size", s.cell_size},
            {"cell_height", s.cell_height},
            {"agent_radius", s.agent_radius},
            {"agent_height", s.agent_height},
            {"agent_max_climb", s.agent_max_climb},
            {"agent_max_slope", s.agent_max_slope},
            {"tiles", baked.tiles},
            {"vertices", verts},
            {"polygons", polys}};
}

struct SceneParts {
    engine::GameObject* floor = nullptr;
    std::vector<engine::GameObject*> boxes, triggers, bodies;
    engine::GameObject *walker = nullptr, *agent = nullptr;
};

void export_scene(const char* path, const SceneParts& parts, engine::NavMeshSystem& nav) {
    nlohmann::json j;
    j["hz"] = kHz;
    j["seconds"] = kSeconds;
    j["loop_radius"] = kLoopRadius;
    j["walk_speed"] = kWalkSpeed;
    j["floor"] = box_json(*parts.floor);
    for (auto* o : parts.boxes) j["boxes"].push_back(box_json(*o));
    for (auto* o : parts.triggers) j["triggers"].push_back(box_json(*o));
    for (auto* o : parts.bodies) {
        const bool box = o->get_component<engine::BoxCollider>() != nullptr;
        nlohmann::json b = {{"position", vec_json(o->transform().position())},
                            {"shape", box ? "box" : "sphere"}};
        if (box)
            b["size"] = vec_json(o->get_component<engine::BoxCollider>()->size());
        else
            b["radius"] = o->get_component<engine::SphereCollider>()->radius();
        auto* rb = o->get_component<engine::Rigidbody>();
        b["mass"] = rb->mass();
        b["drag"] = rb->drag();
        b["angular_drag"] = rb->angular_drag();
        j["bodies"].push_back(b);
    }
    auto* cc = parts.walker->get_component<engine::CharacterController>();
    j["walker"] = {{"position", vec_json(parts.walker->transform().position())},
                   {"center", vec_json(cc->center())},
                   {"height", cc->height()},
                   {"radius", cc->radius()},
                   {"step_offset", cc->step_offset},
                   {"slope_limit", cc->slope_limit}};
    auto* agent = parts.agent->get_component<engine::NavMeshAgent>();
    j["agent"] = {{"position", vec_json(parts.agent->transform().position())},
                  {"speed", agent->speed},
                  {"acceleration", agent->acceleration}};
    j["nav"] = nav_json(nav);
    // Single path queries on our mesh, from the agent's start to each corner it heads for, so
    // the other engine's paths on the same polygons can be set beside them.
    for (float x : {50.0f, -50.0f})
        for (float z : {50.0f, -50.0f}) {
            std::vector<Vec3> corners;
            const Vec3 from = parts.agent->transform().position(), to(x, 0, z);
            double length = 0;
            const bool found = nav.calculate_path(from, to, &corners);
            nlohmann::json cj = nlohmann::json::array();
            for (size_t i = 0; i < corners.size(); ++i) {
                if (i > 0) length += glm::length(corners[i] - corners[i - 1]);
                cj.push_back(vec_json(corners[i]));
            }
            j["reference_paths"].push_back({{"from", vec_json(from)},
                                            {"to", vec_json(to)},
                                            {"found", found},
                                            {"length", length},
                                            {"corners", cj}});
        }
    std::ofstream(path) << j.dump(1) << "\n";
}

Results run_workload(engine::Engine& eng, bool full_search) {
    engine::RandomGenerator rng(7);
    auto box = [](const std::string& name, Vec3 pos, Vec3 size, float yaw) {
        auto* o = engine::create_object(name);
        o->transform().set_position(pos);
        o->transform().set_euler_angles({0, yaw, 0});
        o->add_component<engine::BoxCollider>()->set_size(size);
        return o;
    };
    SceneParts parts;
    parts.floor = box("Floor", {0, -0.5f, 0}, {120, 1, 120}, 0);
    for (int i = 0; i < 300; ++i) {
        Vec3 size(rng.range(0.5f, 3.0f), rng.range(0.5f, 3.0f), rng.range(0.5f, 3.0f));
        // Off the character's loop (a ring 4 units wide), so the walk goes round unhindered.
        float x = 0, z = 0;
        do {
            x = rng.range(-55.0f, 55.0f);
            z = rng.range(-55.0f, 55.0f);
        } while (std::fabs(std::hypot(x, z) - kLoopRadius) < 4.0f);
        parts.boxes.push_back(
            box("Box" + std::to_string(i), {x, size.y / 2, z}, size, rng.range(0.0f, 90.0f)));
    }
    std::vector<EnterCounter*> triggers;
    for (int i = 0; i < 10; ++i) {
        const float a = 2 * engine::math::kPi * static_cast<float>(i) / 10.0f;
        auto* t = box("Trigger" + std::to_string(i),
                      {kLoopRadius * std::cos(a), 1, kLoopRadius * std::sin(a)}, {3, 2, 3}, 0);
        t->get_component<engine::BoxCollider>()->set_is_trigger(true);
        triggers.push_back(t->add_component<EnterCounter>());
        parts.triggers.push_back(t);
    }
    std::vector<engine::Rigidbody*> bodies;
    for (int i = 0; i < 20; ++i) {
        auto* o = engine::create_object("Body" + std::to_string(i));
        o->transform().set_position(
            {rng.range(-40.0f, 40.0f), rng.range(6.0f, 10.0f), rng.range(-40.0f, 40.0f)});
        if (i % 2)
            o->add_component<engine::BoxCollider>();
        else
            o->add_component<engine::SphereCollider>();
        bodies.push_back(o->add_component<engine::Rigidbody>());
        parts.bodies.push_back(o);
    }
    auto* walker = engine::create_object("Walker");
    walker->transform().set_position({kLoopRadius, 0.05f, 0});
    auto* cc = walker->add_component<engine::CharacterController>();
    cc->set_center({0, 1, 0});
    auto* nav = eng.system<engine::NavMeshSystem>();
    nav->bake();
    auto* agent_obj = engine::create_object("Agent");
    agent_obj->transform().set_position({-50, 0, -50});
    auto* agent = agent_obj->add_component<engine::NavMeshAgent>();
    parts.walker = walker;
    parts.agent = agent_obj;
    if (const char* path = std::getenv("NS_PEER_SCENE")) export_scene(path, parts, *nav);

    Results r;
    const float dt = 1.0f / kHz;
    engine::RaycastHit hit;
    for (int frame = 0; frame < kSeconds * kHz; ++frame) {
        const float t = static_cast<float>(frame) * dt;
        // The walk: along the loop's tangent, and down so it stays on the ground.
        const float a = kWalkSpeed * t / kLoopRadius;
        cc->move(Vec3(-std::sin(a), -0.5f, std::cos(a)) * (kWalkSpeed * dt));
        // A new path every frame, to a corner that changes every 10 s. The agent asked for the corner it
        // already heads for moves its path's end and searches in full only every 0.5 s; with
        // `full_search` its path is dropped first, so every frame is a whole search (the peer's work).
        const int leg = (frame / (10 * kHz)) % 4;
        const Vec3 target(leg == 0 || leg == 3 ? 50.0f : -50.0f, 0, leg < 2 ? 50.0f : -50.0f);
        if (full_search) agent->reset_path();
        if (agent->set_destination(target)) {
            r.path_length += agent->remaining_distance();
            ++r.paths;
        }
        const float ra = 0.37f * static_cast<float>(frame);
        r.ray_hits += engine::Physics::raycast({0, 1, 0}, Vec3(std::cos(ra), 0, std::sin(ra)), 60.0f, &hit);
        r.sphere_found +=
            static_cast<int>(engine::Physics::overlap_sphere(walker->transform().position(), 3.0f).size());
        eng.step(dt);
    }
    for (auto* c : triggers) r.trigger_enters += c->enters;
    double sum = 0, sq = 0;
    for (auto* b : bodies) {
        const double y = b->game_object().transform().position().y;
        sum += y;
        sq += y * y;
    }
    r.body_height = sum / bodies.size();
    r.body_spread = std::sqrt(std::max(0.0, sq / bodies.size() - r.body_height * r.body_height));
    r.path_length /= std::max(1, r.paths);
    return r;
}

void BM_PeerWorkload(benchmark::State& state) {
    engine::Log::set_stderr_enabled(false);
    Results r;
    for (auto _ : state) {
        engine::EngineConfig cfg;
        cfg.frame_time = 1.0 / kHz;
        engine::Engine eng(cfg);
        eng.add_system(std::make_unique<engine::PhysicsWorld>());
        eng.add_system(std::make_unique<engine::NavMeshSystem>());
        eng.load_empty_scene("PeerWorkload");
        r = run_workload(eng, state.range(0) != 0);
    }
    state.counters["play_s_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kSeconds, benchmark::Counter::kIsRate);
    state.counters["path_len"] = r.path_length;
    state.counters["paths"] = r.paths;
    state.counters["ray_hits"] = r.ray_hits;
    state.counters["sphere_found"] = r.sphere_found;
    state.counters["trigger_enters"] = r.trigger_enters;
    state.counters["body_y_mean"] = r.body_height;
    state.counters["body_y_spread"] = r.body_spread;
    engine::Log::set_stderr_enabled(true);
}
BENCHMARK(BM_PeerWorkload)
    ->ArgName("full_search")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
