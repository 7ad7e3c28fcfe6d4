// The level after the splash's warm-up: its first frame, and every view met walking about it with
// every lamp switched on, draw no (surface program, blend state) pair the warm-up left out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animationsystem.h"
#include "engine/audio/audiosystem.h"
#include "engine/core/core.h"
#include "engine/input/inputsystem.h"
#include "engine/nav/navmeshsystem.h"
#include "engine/physics/physicsworld.h"
#include "engine/platform/window.h"
#include "engine/render/gl/glrenderer.h"
#include "engine/render/light.h"
#include "engine/render/particlesystemupdater.h"
#include "engine/render/renderworld.h"
#include "engine/sdk/adsystem.h"
#include "engine/sdk/analytics.h"
#include "engine/sdk/remoteconfig.h"
#include "engine/storage/prefs.h"
#include "engine/ui/uisystem.h"
#include "player/playercommands.h"
#include "support/enginefixture.h"

namespace desktoptest {
namespace {

namespace fs = std::filesystem;
using engine::math::Vec3;

// Runs the splash scene until its shader warm-up ends, loads the level, then walks the player
// about and checks that no frame reports a first draw. SetUp opens an offscreen window, builds an
// engine on it and creates the renderer's context; TearDown undoes this in the opposite order. The
// test drives everything through step(), and the renderer's stats are read after a step, so they
// describe the frame just drawn. The order matters: warm-up must be over before the level is
// requested, and the level's first frame is checked before lamps are lit or the player is moved.
class LevelWarmUp : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::set_stderr_enabled(false);
        engine::Prefs::reset_memory();
        engine::WindowOptions wo;
        wo.width = 640;
        wo.height = 360;
        wo.offscreen = true;
        wo.vsync = false;
        auto opened = engine::Window::open(wo);
        // GTEST_SKIP returns from SetUp here, so the test body does not run. TearDown still does,
        // with renderer_ and engine_ null.
        if (!opened) GTEST_SKIP() << "no OpenGL context can be made here: " << opened.message();
        window_ = std::move(opened).value();
        engine::Assets::set_root(fs::path(NS_SOURCE_DIR) / "assets");
        engine::Assets::clear();
        engine::EngineConfig cfg;
        cfg.headless = true;  // a fixed frame time: the same frames each run
        cfg.data_dir = data_.path();
        engine_ = std::make_unique<engine::Engine>(cfg);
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
        engine_->add_system(std::make_unique<engine::UiSystem>());
        engine_->add_system(std::make_unique<engine::RenderWorld>());
        renderer_ = engine_->add_system(std::make_unique<engine::GlRenderer>());
        // Needs the window opened above, whose OpenGL context the renderer uses.
        engine::Status s = renderer_->init_context();
        ASSERT_TRUE(s.is_ok()) << s.message();
    }
    // The renderer lets go of its context while the window still exists; only then do the engine,
    // which owns the renderer, and the window go.
    void TearDown() override {
        if (renderer_) renderer_->release_context();
        engine_.reset();
        window_.reset();
        engine::Prefs::reset_memory();
    }
    void step() {
        engine_->step();
        window_->swap();
    }
    // Lights every lamp of the loaded scenes that waits to be switched on (whose own object or
    // component is off, under objects that are on).
    int switch_lamps_on() {
        // Counts the lamps changed here, not those already lit, so the caller can tell that the
        // level really had some to switch on.
        int switched = 0;
        for (engine::Scene* scene : engine_->loaded_scenes())
            for (const auto& o : scene->objects()) {
                auto* light = o->get_component<engine::Light>();
                if (!light || o->destroyed()) continue;
                const engine::GameObject* parent = o->parent();
                // A lamp under a switched-off parent would stay dark even with its own flags set,
                // so it is left alone and not counted.
                if (parent && !parent->active_in_hierarchy()) continue;
                if (o->active_self() && light->enabled()) continue;
                o->set_active(true);
                light->set_enabled(true);
                ++switched;
            }
        return switched;
    }

    // Shared by the engine, remote config and analytics. Declared first, so it is destroyed after
    // the members below.
    nstest::TempDir data_;
    std::unique_ptr<engine::Window> window_;
    std::unique_ptr<engine::Engine> engine_;
    // Not owned: it points into engine_ and is valid only until engine_ is reset. Null when SetUp
    // stopped early.
    engine::GlRenderer* renderer_ = nullptr;
};

TEST_F(LevelWarmUp, TheLevelMeetsNoPairTheSplashLeftOut) {
    // The splash asks for the level's programs; the test goes on once they are drawn.
    ASSERT_TRUE(engine_->load_first_scene("Splash"));
    step();
    ASSERT_TRUE(renderer_->preparing_programs());
    int frames = 0;
    // The limit of 600 frames turns a warm-up that never ends into a failure instead of a hang.
    while (renderer_->preparing_programs() && frames < 600) {
        step();
        ++frames;
    }
    // The loop has two ways out; this tells a finished warm-up from one that ran out of frames.
    ASSERT_FALSE(renderer_->preparing_programs()) << "still warming after " << frames << " frames";
    ASSERT_EQ(engine::SceneManager::active_scene_name(), "Splash");

    engine_->request_scene_load("GamePlay");
    step();
    ASSERT_EQ(engine::SceneManager::active_scene_name(), "GamePlay");
    EXPECT_EQ(renderer_->stats().first_draws, 0) << "at the level's first frame";
    EXPECT_GT(renderer_->stats().draw_calls, 10);

    // The lamps the player switches on (the control room's, the tower's, the hints') change how
    // many lights reach each mesh.
    EXPECT_GE(switch_lamps_on(), 2);
    engine::GameObject* player = engine::find_object("playerController");
    ASSERT_NE(player, nullptr);
    std::vector<Vec3> lamps;
    for (engine::Scene* scene : engine_->loaded_scenes())
        for (const auto& o : scene->objects())
            if (o->get_component<engine::Light>() && o->active_in_hierarchy())
                lamps.push_back(o->transform().position());
    // Guards against a walk that passes by visiting almost nothing: ten lamps and the tower give
    // 11 stands, and at four turns of two frames each at least 88 frames are checked.
    ASSERT_GE(lamps.size(), 10u);
    // Near each light, and on the tower over the level, looking all round.
    std::vector<Vec3> stands;
    for (const Vec3& lamp : lamps) stands.push_back(playercommands::short_of(lamp, *player, 3.0f));
    stands.push_back(Vec3(16, 12.3f, -16.5f));
    for (const Vec3& stand : stands) {
        // Height is held to at least 0.1, so a stand worked out at -0.5 is raised to 0.1, while
        // the tower's 12.3 is kept.
        ASSERT_TRUE(playercommands::teleport_player(Vec3(stand.x, std::max(stand.y, 0.1f), stand.z)));
        for (int turn = 0; turn < 4; ++turn) {
            // Quarter turns in radians: turn 0 looks at a point 5 units along +z, turn 1 along +x,
            // turn 2 along -z and turn 3 along -x, each 0.5 above the stand.
            const float a = static_cast<float>(turn) * 1.5708f;
            ASSERT_TRUE(
                playercommands::look_player_at(stand + Vec3(std::sin(a) * 5.0f, 0.5f, std::cos(a) * 5.0f)));
            for (int f = 0; f < 2; ++f) {
                step();
                EXPECT_EQ(renderer_->stats().first_draws, 0)
                    << "standing at " << stand.x << ", " << stand.y << ", " << stand.z << ", turned " << turn;
            }
        }
    }
}

}  // namespace
}  // namespace desktoptest
