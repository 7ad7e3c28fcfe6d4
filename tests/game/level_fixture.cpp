/*
 * Runs the whole game headless inside one test process and turns its trace into data that tests
 * can query. Opening a level builds a fresh engine, loads Splash and then GamePlay, and stops
 * after the level's first frame; from there tests step time, press controls and move the player or
 * monster. Each trace line the engine writes arrives through a listener and is parsed into one
 * shared list, which the query methods filter. The accessors to the game's singletons rely on a
 * level having been opened successfully.
 */
#include "game/level_fixture.h"

#include "engine/anim/animationsystem.h"
#include "engine/audio/audiosystem.h"
#include "engine/automation/script.h"
#include "engine/automation/trace.h"
#include "engine/input/inputsystem.h"
#include "engine/nav/navmeshagent.h"
#include "engine/nav/navmeshsystem.h"
#include "engine/physics/physics.h"
#include "engine/physics/physicsworld.h"
#include "engine/render/nullrenderer.h"
#include "engine/render/particlesystemupdater.h"
#include "engine/render/renderworld.h"
#include "engine/sdk/adsystem.h"
#include "engine/sdk/analytics.h"
#include "engine/sdk/remoteconfig.h"
#include "engine/storage/prefs.h"
#include "player/playercommands.h"

namespace leveltest {

void LevelFixture::SetUp() {
    engine::Log::set_stderr_enabled(false);
    engine::Log::set_listener([this](std::string_view, std::string_view line) { log_.emplace_back(line); });
    // Lines are parsed as they arrive, so a test can query the trace between two steps. Both
    // listeners capture this fixture and must be removed before it is destroyed.
    engine::Trace::set_listener([this](const std::string& line) { trace_.push_back(Json::parse(line)); });
    engine::Prefs::reset_memory();
}

void LevelFixture::TearDown() {
    // The engine goes first, while the listeners are still attached, so anything it reports while
    // shutting down has somewhere to go.
    engine_.reset();
    engine::Trace::set_listener(nullptr);
    engine::Log::set_listener(nullptr);
    engine::Prefs::reset_memory();
}

// May be called several times in one test. Stored preferences and the collected trace carry over
// from one call to the next, so a test can set a flag before reopening. A failed ASSERT leaves
// only this method, so callers that go on to use the level should check HasFatalFailure().
void LevelFixture::open_level(uint64_t seed) {
    // Destroys the old engine before the new one is built; the assignment below alone would let
    // both exist at once.
    engine_.reset();
    engine::EngineConfig cfg;
    cfg.headless = true;
    cfg.seed = seed;
    cfg.data_dir = data_.path();
    engine_ = std::make_unique<engine::Engine>(cfg);
    engine::install_core_script_commands();
    engine::InputConfig input;
    ASSERT_TRUE(engine::InputConfig::load_bundled(&input));
    engine_->add_system(std::make_unique<engine::InputSystem>(std::move(input)));
    engine::RemoteConfigOptions rc;
    rc.data_dir = data_.path();
    engine_->add_system(std::make_unique<engine::RemoteConfig>(rc));
    engine::AnalyticsOptions an;
    an.data_dir = data_.path();
    engine_->add_system(std::make_unique<engine::Analytics>(an));
    engine_->add_system(std::make_unique<engine::PhysicsWorld>());
    engine_->add_system(std::make_unique<engine::NavMeshSystem>());
    engine_->add_system(std::make_unique<engine::AdNetworks>());
    engine_->add_system(std::make_unique<engine::AnimationSystem>());
    engine_->add_system(std::make_unique<engine::AudioSystem>());
    engine_->add_system(std::make_unique<engine::ParticleSystemUpdater>());
    uisys_ = engine_->add_system(std::make_unique<engine::UiSystem>());
    engine_->add_system(std::make_unique<engine::RenderWorld>());
    engine_->add_system(std::make_unique<engine::NullRenderer>());
    engine::Status s = engine_->load_first_scene("Splash");
    ASSERT_TRUE(s) << s.message();
    step();
    // The request is carried out during the next step, so the active scene is checked only after
    // it.
    engine_->request_scene_load("GamePlay");
    step();
    ASSERT_EQ(engine::SceneManager::active_scene_name(), "GamePlay");
    // Taken before the level's first frame: this is the zero point for times such as "controls at
    // 16 s", on the unscaled clock that goes on while game time is stopped.
    level_loaded_at_ = engine_->clock().unscaled;
    ASSERT_NE(Ui_manager::instance, nullptr);
    ASSERT_NE(_GameManager::instance, nullptr);
    ASSERT_NE(AI_Controller::instance, nullptr);
    // The level's first frame: every start hook has run.
    step();
}

void LevelFixture::step(int frames) {
    for (int i = 0; i < frames; ++i) engine_->step();
}

void LevelFixture::run(double seconds) {
    engine_->run_for(seconds);
}

void LevelFixture::wait_out_ad() {
    // Gives up after 1800 frames, 30 s at 60 frames a second, so an advertisement that never
    // closes cannot hang the test. The instance is looked up again each time because a step may
    // replace the scene.
    for (int i = 0; i < 30 * 60 && Ui_manager::instance && Ui_manager::instance->held_by_ad(); ++i) step();
}

double LevelFixture::level_time() const {
    return engine::Time::time_since_level_load();
}

engine::GameObject* LevelFixture::obj(const std::string& name) const {
    engine::GameObject* o = engine::ScriptCommands::find_object(name);
    EXPECT_NE(o, nullptr) << "no object " << name;
    return o;
}

// Reads the object's own switch only, so it can be true under a hidden parent; shown() takes the
// parents into account as well.
bool LevelFixture::active(const std::string& name) const {
    engine::GameObject* o = obj(name);
    return o && o->active_self();
}

bool LevelFixture::shown(const std::string& name) const {
    engine::GameObject* o = obj(name);
    return o && o->active_in_hierarchy();
}

bool LevelFixture::click(const std::string& name) {
    std::string detail;
    return uisys_->click(name, &detail) == engine::UiSystem::ClickResult::Clicked;
}

void LevelFixture::teleport(engine::math::Vec3 point) {
    engine::Status s = playercommands::teleport_player(point);
    ASSERT_TRUE(s) << s.message();
}

void LevelFixture::teleport_to(const std::string& object, float dist) {
    engine::GameObject* target = obj(object);
    engine::GameObject* player = obj("playerController");
    ASSERT_TRUE(target && player);
    engine::math::Vec3 p = target->transform().position();
    // With a dist of zero or less the player lands exactly on the object's position.
    if (dist > 0) p = playercommands::short_of(p, *player, dist);
    teleport(p);
}

void LevelFixture::look_at(const std::string& object) {
    engine::GameObject* target = obj(object);
    ASSERT_TRUE(target);
    look_at(target->transform().position());
}

void LevelFixture::look_at(engine::math::Vec3 point) {
    engine::Status s = playercommands::look_player_at(point);
    ASSERT_TRUE(s) << s.message();
}

void LevelFixture::place_monster(engine::math::Vec3 point) {
    AI_Controller& m = monster();
    ASSERT_TRUE(m.AI_Player);
    engine::math::Vec3 on_mesh;
    // The point may be up to 3 units off the navigation mesh; the monster is put at the sampled
    // position on it, not at the point itself.
    ASSERT_TRUE(engine::NavMeshSystem::current()->sample_position(point, 3.0f, &on_mesh))
        << "no navigation mesh near the point";
    ASSERT_TRUE(m.AI_Player->warp(on_mesh));
    engine::Physics::sync_transforms();
}

Ui_manager& LevelFixture::ui() const {
    return *Ui_manager::instance;
}

_GameManager& LevelFixture::gm() const {
    return *_GameManager::instance;
}

AI_Controller& LevelFixture::monster() const {
    return *AI_Controller::instance;
}

CrossHairRayCast& LevelFixture::crosshair() const {
    engine::GameObject* cam = obj("Main Camera");
    CrossHairRayCast* c = cam ? cam->get_component<CrossHairRayCast>() : nullptr;
    EXPECT_NE(c, nullptr);
    return *c;
}

std::vector<Json> LevelFixture::events(const std::string& ev) const {
    std::vector<Json> out;
    for (const Json& j : trace_)
        if (j["ev"] == ev) out.push_back(j);
    return out;
}

std::vector<Json> LevelFixture::events(const std::string& ev, const std::string& key,
                                       const Json& value) const {
    std::vector<Json> out;
    // The key is tested first because lines of one event need not all carry it, and reading a
    // missing key from a const Json is not allowed.
    for (const Json& j : events(ev))
        if (j.contains(key) && j[key] == value) out.push_back(j);
    return out;
}

std::vector<double> LevelFixture::shown_at(const std::string& path) const {
    std::vector<double> out;
    for (const Json& j : events("active", "path", path))
        if (j["on"] == true) out.push_back(j["t"].get<double>());
    return out;
}

// Counts over the whole collected trace, so tests compare with an earlier count or clear the trace
// first.
int LevelFixture::interstitials() const {
    int n = 0;
    for (const Json& j : events("ad"))
        if (j["kind"] == "interstitial" && j["op"] == "show") ++n;
    return n;
}

// Rebuilds whole lines from the typewriter's growing text. "R", "Ru", "Run!" become one entry,
// "Run!", with the time of "R"; a following "X" does not begin with "Run!" and opens a new entry.
// A line cut off early stays as far as it was typed.
std::vector<LevelFixture::Typed> LevelFixture::dialog_lines() const {
    std::vector<Typed> lines;
    std::string current;
    for (const Json& j : events("text", "path", "Canvas/TextDialog/TypeEffct")) {
        const std::string text = j["text"];
        if (!current.empty() && text.compare(0, current.size(), current) == 0) {
            current = text;
            lines.back().text = text;
            continue;
        }
        // An empty text adds no entry but resets current, so the next text starts a new line. A
        // non-empty current therefore means that lines has a last entry to extend.
        current = text;
        if (!text.empty()) lines.push_back({j["t"].get<double>(), text});
    }
    return lines;
}

}  // namespace leveltest
