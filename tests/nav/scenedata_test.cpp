// Physics and navigation components from scene data: their field names, the bake when the scene
// loads with the scene's navigation settings, and a monster that follows the player from the
// first frames.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/nav/navcharacter.h"
#include "engine/nav/navfollower.h"
#include "engine/nav/navmeshagent.h"
#include "engine/nav/navmeshsystem.h"
#include "engine/physics/boxcollider.h"
#include "engine/physics/capsulecollider.h"
#include "engine/physics/charactercontroller.h"
#include "engine/physics/physicsworld.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/spherecollider.h"
#include "support/enginefixture.h"

namespace {

using engine::math::Vec3;

// Runs scenes written as JSON through the engine's real loading path and checks what comes out:
// component fields, a resolved object reference, the baked navigation mesh and the behaviour after
// many frames. Each test writes a scene into a temporary folder that serves as the asset root, so
// the root must be set before a scene is loaded. Physics and navigation are added as engine
// systems during set-up, and the tests read the bake's result through the navigation system. Log
// lines collected by the fixture tell whether loading complained.
class SceneData : public nstest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The asset root is static state shared by the whole process. It points at the temporary
        // folder here so that load_first_scene finds what dir_.write made, and TearDown points it
        // back at the source tree for the tests that follow.
        engine::Assets::set_root(dir_.path());
        engine::Assets::clear();
        engine_->add_system(std::make_unique<engine::PhysicsWorld>());
        // The engine takes ownership through the unique_ptr; nav_ only borrows the system and must
        // not be deleted here.
        nav_ = engine_->add_system(std::make_unique<engine::NavMeshSystem>());
    }
    void TearDown() override {
        EngineFixture::TearDown();
        engine::Assets::set_root(std::filesystem::path(NS_SOURCE_DIR) / "assets");
        engine::Assets::clear();
    }
    template <class T>
    T* find(const char* name) {
        // Gives null both when the object is missing and when it lacks the component, so a caller
        // that needs to tell a failed lookup from a wrong value has to check before dereferencing.
        engine::GameObject* o = engine::find_object(name);
        return o ? o->get_component<T>() : nullptr;
    }
    nstest::TempDir dir_;
    engine::NavMeshSystem* nav_ = nullptr;
};

TEST_F(SceneData, ComponentsLoadTheirFieldsAndTheSceneBakesOnLoad) {
    // The floor's centre at -0.5 with height 1 puts its top at y = 0. The wall covers x from -8 to
    // 8 around z = 0, while the enemy stands at (4, 0, -6) and the player at (4, 0, 6), so the
    // straight line between them is blocked and the enemy has to walk round an end of the wall.
    dir_.write("scenes/Level.json", R"({"settings": {"navigation": {"cell_size": 0.25, "agent_radius": 0.5}},
     "objects": [
      {"name": "Floor", "static": true, "position": [0, -0.5, 0],
       "components": [{"type": "BoxCollider", "fields": {"size": [40, 1, 40]}}]},
      {"name": "Wall", "static": true, "position": [0, 1.5, 0],
       "components": [{"type": "BoxCollider", "fields": {"size": [16, 3, 1]}}]},
      {"name": "Crate", "position": [8, 3, 8], "components": [
        {"type": "BoxCollider", "fields": {"center": [0, 0.5, 0], "size": [1, 1, 1]}},
        {"type": "Rigidbody", "fields": {"mass": 3, "drag": 0.5, "angular_drag": 0.1, "use_gravity": true,
                                          "is_kinematic": false}}]},
      {"name": "Volume", "position": [-8, 0, 8], "components": [
        {"type": "BoxCollider", "fields": {"is_trigger": true, "size": [2, 2, 2]}}]},
      {"name": "Pole", "position": [-8, 0, -8], "components": [
        {"type": "CapsuleCollider", "fields": {"radius": 0.3, "height": 3, "direction": 1}},
        {"type": "SphereCollider", "fields": {"radius": 0.7, "center": [0, 2, 0]}}]},
      {"name": "playerController", "tag": "Player", "position": [4, 0, 6], "components": [
        {"type": "CharacterController", "fields": {"height": 1.8, "radius": 0.4, "center": [0, 0.9, 0],
                                                   "step_offset": 0.25, "slope_limit": 50, "skin_width": 0.02}}]},
      {"name": "Enemy", "position": [4, 0, -6], "components": [
        {"type": "CharacterController", "fields": {"center": [0, 1, 0]}},
        {"type": "NavMeshAgent", "fields": {"speed": 3, "acceleration": 20, "stopping_distance": 1.5,
                                            "angular_speed": 180}},
        {"type": "NavCharacter", "fields": {"move_speed_multiplier": 1, "anim_speed_multiplier": 0.7,
                                            "turn_speed": 400, "reference_speed": 3}},
        {"type": "NavFollower", "fields": {"target": "playerController"}}]}
    ]})");
    ASSERT_TRUE(engine_->load_first_scene("Level").is_ok()) << (log_.empty() ? "" : log_.back());

    auto* rb = find<engine::Rigidbody>("Crate");
    ASSERT_NE(rb, nullptr);
    EXPECT_FLOAT_EQ(rb->mass(), 3);
    EXPECT_FLOAT_EQ(rb->drag(), 0.5f);
    EXPECT_FLOAT_EQ(rb->angular_drag(), 0.1f);
    EXPECT_EQ(find<engine::BoxCollider>("Crate")->center(), Vec3(0, 0.5f, 0));
    EXPECT_TRUE(find<engine::BoxCollider>("Volume")->is_trigger());
    EXPECT_FLOAT_EQ(find<engine::CapsuleCollider>("Pole")->height(), 3);
    EXPECT_FLOAT_EQ(find<engine::SphereCollider>("Pole")->radius(), 0.7f);
    auto* cc = find<engine::CharacterController>("playerController");
    EXPECT_FLOAT_EQ(cc->height(), 1.8f);
    EXPECT_FLOAT_EQ(cc->radius(), 0.4f);
    EXPECT_FLOAT_EQ(cc->step_offset, 0.25f);
    EXPECT_FLOAT_EQ(cc->slope_limit, 50);
    EXPECT_FLOAT_EQ(cc->skin_width, 0.02f);
    auto* agent = find<engine::NavMeshAgent>("Enemy");
    EXPECT_FLOAT_EQ(agent->speed, 3);
    EXPECT_FLOAT_EQ(agent->stopping_distance, 1.5f);
    EXPECT_FLOAT_EQ(find<engine::NavCharacter>("Enemy")->anim_speed_multiplier, 0.7f);
    // The scene names the target by object name; after loading, the field must hold the address of
    // that object's transform.
    EXPECT_EQ(find<engine::NavFollower>("Enemy")->target,
              &engine::find_object("playerController")->transform());

    // The bake ran with the scene's settings when the scene loaded.
    EXPECT_TRUE(nav_->has_mesh());
    EXPECT_FLOAT_EQ(nav_->settings().cell_size, 0.25f);

    // The crate falls onto the floor; the monster goes round the wall to the player.
    step(480);
    // The crate's box is centred 0.5 above its origin and is 1 high, so the origin is level with
    // the box's bottom and ends at y = 0, not at 0.5.
    EXPECT_NEAR(engine::find_object("Crate")->transform().position().y, 0.0f, 0.05f);
    Vec3 enemy = engine::find_object("Enemy")->transform().position();
    // The agent stops 1.5 short of its target, which leaves 0.5 of slack in the limit of 2. It
    // started 12 units away.
    EXPECT_LT(glm::length(enemy - Vec3(4, 0, 6)), 2.0f);
    // The streamed message is evaluated only when the check fails, that is when log_ has an entry,
    // so front() is not called on an empty log.
    EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(SceneData, BadNavigationSettingsAreReportedAndTheDefaultsUsed) {
    // The key is misspelled on purpose. Loading must still succeed, and the report has to name
    // both the scene and the key so that the mistake can be found.
    dir_.write("scenes/Odd.json", R"({"settings": {"navigation": {"cell_sise": 0.3}}, "objects": [
      {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [10, 1, 10]}}]}
    ]})");
    ASSERT_TRUE(engine_->load_first_scene("Odd").is_ok());
    ASSERT_FALSE(log_.empty());
    EXPECT_NE(log_.back().find("Odd"), std::string::npos);
    EXPECT_NE(log_.back().find("cell_sise"), std::string::npos);
    EXPECT_TRUE(nav_->has_mesh());
    // Comparing with a default-constructed settings object keeps this valid when the default cell
    // size changes.
    EXPECT_FLOAT_EQ(nav_->settings().cell_size, engine::NavBakeSettings{}.cell_size);
}

}  // namespace
