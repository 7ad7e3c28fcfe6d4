// How the level reads and sounds: the interface's controls at every landscape shape, the letterboxed
// screen of a window taller than wide, the surfaces' tags and the invisible walls, and the sounds'
// triggers in the trace (the monster's roar and steps, the typewriter, the end panels' music, the
// player's walk loop).

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/input/inputsystem.h"
#include "engine/physics/physics.h"
#include "engine/render/renderworld.h"
#include "engine/ui/recttransform.h"
#include "engine/ui/text.h"
#include "game/level_fixture.h"
#include "weapons/handling/raycastfire.h"

namespace leveltest {
namespace {

using engine::math::Vec3;

class LevelPresentation : public LevelFixture {
protected:
    std::vector<Json> sounds(const std::string& clip) const { return events("sound", "clip", clip); }
    void axis(const char* name, float v) { engine::InputSystem::find()->script_source().set_axis(name, v); }
    // An object by its path from a root ("Canvas/TextDialog/TextOkBtn").
    engine::GameObject* at(const std::string& path) const {
        const size_t cut = path.find('/');
        engine::GameObject* root = obj(path.substr(0, cut));
        if (!root || cut == std::string::npos) return root;
        engine::Transform* t = root->transform().find(path.substr(cut + 1));
        return t ? &t->game_object() : nullptr;
    }
};

bool Overlap(const engine::UiRect& a, const engine::UiRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(LevelLetterbox, AWindowTallerThanWideShowsA16By9ScreenAcrossItsMiddle) {
    struct Case {
        int w, h;
        engine::ScreenFrame want;
    };
    const std::vector<Case> cases = {
        {1280, 720, {0, 0, 1280, 720}},   {800, 480, {0, 0, 800, 480}},    {2560, 1080, {0, 0, 2560, 1080}},
        {1024, 1024, {0, 0, 1024, 1024}}, {720, 1280, {0, 437, 720, 405}}, {1080, 2400, {0, 896, 1080, 607}},
    };
    for (const Case& c : cases) {
        const engine::ScreenFrame f = engine::RenderWorld::frame_in_window(c.w, c.h);
        EXPECT_EQ(f.x, c.want.x) << c.w << "x" << c.h;
        EXPECT_EQ(f.y, c.want.y) << c.w << "x" << c.h;
        EXPECT_EQ(f.width, c.want.width) << c.w << "x" << c.h;
        EXPECT_EQ(f.height, c.want.height) << c.w << "x" << c.h;
    }
}

// Every control the player can meet, shown at once, at each landscape shape from 4:3 to 21:9: each lies
// whole on the screen, no two controls overlap, the dialog box covers none of them and its OK lies
// inside it.
TEST_F(LevelPresentation, ControlsAndTheDialogNeverOverlapFromFourByThreeToTwentyOneByNine) {
    open_level();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> controls = {
        "Canvas/ControlPanel/MoveStick",   "Canvas/ControlPanel/RunBtn",
        "Canvas/ControlPanel/JumpBtn",     "Canvas/ControlPanel/CrouchBtn",
        "Canvas/ControlPanel/Shotbtn",     "Canvas/ControlPanel/HandBtn",
        "Canvas/ControlPanel/PauseBtn",    "Canvas/ControlPanel/GunOff",
        "Canvas/ControlPanel/TourchOn",    "Canvas/ControlPanel/CartigesPanel",
        "Canvas/ControlPanel/Crosshair",   "Canvas/ItemIcons",
        "playerController/HUD/healthtext", "playerController/HUD/healthlabel"};
    std::map<std::string, engine::GameObject*> objects;
    for (const std::string& path : controls) {
        engine::GameObject* o = at(path);
        ASSERT_NE(o, nullptr) << path;
        objects[path] = o;
    }
    engine::GameObject* dialog = at("Canvas/TextDialog");
    engine::GameObject* ok = at("Canvas/TextDialog/TextOkBtn");
    ASSERT_TRUE(dialog && ok);
    const std::vector<std::pair<int, int>> screens = {{1024, 768},  {800, 480},   {1280, 720},
                                                      {2560, 1080}, {2560, 1440}, {3440, 1440}};
    for (auto [w, h] : screens) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        uisys_->set_screen_size(engine::math::Vec2(static_cast<float>(w), static_cast<float>(h)));
        std::map<std::string, engine::UiRect> rects;
        for (auto& [path, o] : objects) {
            auto r = uisys_->screen_rect(*o);
            ASSERT_TRUE(r.has_value()) << path;
            EXPECT_GE(r->x, 0) << path;
            EXPECT_GE(r->y, 0) << path;
            EXPECT_LE(r->x + r->width, w + 0.5f) << path;
            EXPECT_LE(r->y + r->height, h + 0.5f) << path;
            rects[path] = *r;
        }
        for (auto a = rects.begin(); a != rects.end(); ++a)
            for (auto b = std::next(a); b != rects.end(); ++b)
                EXPECT_FALSE(Overlap(a->second, b->second)) << a->first << " and " << b->first;
        const engine::UiRect box = *uisys_->screen_rect(*dialog);
        const engine::UiRect okr = *uisys_->screen_rect(*ok);
        EXPECT_GE(box.x, 0);
        EXPECT_LE(box.x + box.width, w + 0.5f);
        for (auto& [path, r] : rects) EXPECT_FALSE(Overlap(box, r)) << "the dialog covers " << path;
        EXPECT_TRUE(box.contains(okr.min()) && box.contains(okr.max())) << "OK inside its box";
    }
}

// The touch controls name their keys once a keyboard or a gamepad is used, and nothing by touch.
TEST_F(LevelPresentation, TheControlsNameTheKeysOfTheDeviceUsedLast) {
    open_level();
    ASSERT_FALSE(HasFatalFailure());
    run(16.5);
    struct Case {
        const char* key;
        const char* keyboard;
        const char* gamepad;
    };
    const std::vector<Case> cases = {{"Canvas/ControlPanel/JumpBtn/Key", "SPACE", "A"},
                                     {"Canvas/ControlPanel/RunBtn/Key", "SHIFT", "LS"},
                                     {"Canvas/ControlPanel/CrouchBtn/Key", "C", "B"},
                                     {"Canvas/ControlPanel/MoveStick/Key", "WASD", "L STICK"},
                                     {"Canvas/ControlPanel/TourchOn/Key", "2", ""},
                                     {"Canvas/ControlPanel/PauseBtn/Key", "P", "BACK"},
                                     {"Canvas/TextDialog/TextOkBtn/Key", "ENTER", "A"}};
    auto label = [&](const char* path) {
        engine::GameObject* o = at(path);
        auto* t = o ? o->get_component<engine::Text>() : nullptr;
        return t ? t->text() : std::string("(no text)");
    };
    for (const Case& c : cases) EXPECT_EQ(label(c.key), "") << c.key;
    engine::InputSystem::find()->set_last_device(engine::InputDevice::Keyboard);
    step();
    for (const Case& c : cases) EXPECT_EQ(label(c.key), c.keyboard) << c.key;
    engine::InputSystem::find()->set_last_device(engine::InputDevice::Gamepad);
    step();
    for (const Case& c : cases) EXPECT_EQ(label(c.key), c.gamepad) << c.key;
}

TEST_F(LevelPresentation, SurfacesAreTaggedByWhatTheyAreMadeOfAndInvisibleWallsLetShotsThrough) {
    open_level();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::pair<const char*, const char*>> tagged = {
        {"Table", "wood"},     {"CabinTable", "wood"}, {"Workbench", "wood"},
        {"JettyDeck", "wood"}, {"LakeBed", "water"},   {"Shallows", "water"},
        {"Desk", "metal"},     {"Hull", "metal"},      {"Body", "flesh"},
    };
    for (auto [name, tag] : tagged) {
        engine::GameObject* o = obj(name);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_EQ(o->tag(), tag) << name;
    }
    // Every tree is wood.
    engine::Transform& trees = obj("Trees")->transform();
    int count = 0;
    for (size_t k = 0; k < trees.child_count(); ++k) {
        engine::GameObject& t = trees.child(k)->game_object();
        if (t.name().rfind("Tree", 0) != 0) continue;
        EXPECT_EQ(t.tag(), "wood") << t.name();
        ++count;
    }
    EXPECT_GT(count, 20);
    // A shot along the shore at chest height, across the lake wall's line: the player's weapons' mask
    // finds no wall in mid-air (the wall still stops walkers: it keeps its collider).
    auto* fire = obj("playerController")->get_component_in_children<raycastfire>();
    ASSERT_NE(fire, nullptr);
    engine::GameObject* wall = obj("LakeWallWest");
    ASSERT_NE(wall, nullptr);
    const Vec3 from = wall->transform().position() + Vec3(0, 0, -3);
    engine::RaycastHit hit;
    const bool any = engine::Physics::raycast(from, Vec3(0, 0, 1), 6, &hit, fire->mask);
    EXPECT_TRUE(!any || hit.collider->game_object().name() != "LakeWallWest");
    EXPECT_TRUE(engine::Physics::raycast(from, Vec3(0, 0, 1), 6, &hit, engine::LayerMask::everything()));
}

TEST_F(LevelPresentation, TheMonsterRoarsOnceAChaseStartsAndItsStepsFollowItsGait) {
    open_level();
    ASSERT_FALSE(HasFatalFailure());
    run(16.5);
    ASSERT_TRUE(click("TextOkBtn"));
    teleport(Vec3(4, 0, -10));
    run(0.3);
    // Patrolling: steps at a walk, half a walking cycle at the animation's speed apart, and no roar.
    // Where it turns at a waypoint its stride breaks, so only the steps on the way to one count.
    clear_trace();
    const engine::Transform* waypoint = monster().DestinationPoint;
    double turned_at = 1e30;
    for (int slice = 0; slice < 24; ++slice) {
        run(0.25);
        if (monster().DestinationPoint != waypoint && turned_at > 1e29)
            turned_at = engine::Time::unscaled_time_precise() - 0.25;
    }
    std::vector<double> steps;
    for (const Json& e : events("sound"))
        if (e["clip"].get<std::string>().rfind("monster/step_", 0) == 0 && e["t"].get<double>() < turned_at)
            steps.push_back(e["t"].get<double>());
    ASSERT_GE(steps.size(), 4u) << "a walking monster is heard";
    const double walk_gap = 1.3 / 2 / 0.7;
    for (size_t k = 1; k < steps.size(); ++k) EXPECT_NEAR(steps[k] - steps[k - 1], walk_gap, 0.05);
    EXPECT_TRUE(sounds("monster/roar").empty());
    // A chase: one roar as it starts, none more while it lasts; running, the steps come faster.
    place_monster(Vec3(17, 0, -13));
    clear_trace();
    run(4.5);
    EXPECT_TRUE(monster().disfromPlayerCheck);
    EXPECT_EQ(sounds("monster/roar").size(), 1u);
    steps.clear();
    for (const Json& e : events("sound"))
        if (e["clip"].get<std::string>().rfind("monster/step_", 0) == 0 &&
            e["t"].get<double>() > level_loaded_at_)
            steps.push_back(e["t"].get<double>());
    ASSERT_GE(steps.size(), 3u);
    EXPECT_NEAR(steps.back() - steps[steps.size() - 2], 0.72 / 2 / 0.7, 0.05) << "running steps";
}

TEST_F(LevelPresentation, ALineTicksOncePerCharacterTypedAndTheEndPanelsPlayTheirMusic) {
    open_level();
    ASSERT_FALSE(HasFatalFailure());
    run(4.9);  // line 0 is typed by now, line 1 not begun
    const std::string line0 = ui().Dialog[0];
    const auto letters = std::count_if(line0.begin(), line0.end(), [](char c) { return c != ' '; });
    EXPECT_EQ(static_cast<long>(sounds("ui/type_tick").size()), letters);
    // A kill on the first life: the offer, then no thanks: the game-over panel and its music, once.
    EXPECT_TRUE(sounds("music/game_over").empty());
    place_monster(obj("playerController")->transform().position() + Vec3(1.5f, 0, 0));
    run(4.5);
    ASSERT_TRUE(shown("Extralife"));
    ASSERT_TRUE(click("GameOverDialog"));
    run(1);
    EXPECT_TRUE(shown("GameOverPanel"));
    EXPECT_EQ(sounds("music/game_over").size(), 1u);
    EXPECT_TRUE(sounds("music/victory").empty());
}

TEST_F(LevelPresentation, TheWalkLoopGoesOnWhereItStoppedSoundsOfItsGroundAndAJumpSoundsOnce) {
    open_level();
    ASSERT_FALSE(HasFatalFailure());
    run(16.5);
    ASSERT_TRUE(click("TextOkBtn"));
    teleport(Vec3(-30, 0, 0));
    run(0.5);
    clear_trace();
    for (int k = 0; k < 3; ++k) {
        axis("Vertical", 1);
        run(1);
        axis("Vertical", 0);
        run(1.5);  // standing still
    }
    EXPECT_EQ(sounds("player/walk_loop").size(), 1u) << "started once, then paused and resumed";
    EXPECT_TRUE(sounds("player/walk_wood_loop").empty()) << "on earth";
    // On the jetty's planks the steps sound of wood.
    clear_trace();
    teleport(Vec3(0, 0.3, 21));
    look_at(Vec3(0, 1, 34));
    run(0.3);
    axis("Vertical", 1);
    run(1);
    axis("Vertical", 0);
    run(1);
    EXPECT_EQ(sounds("player/walk_wood_loop").size(), 1u);
    EXPECT_TRUE(sounds("player/walk_loop").empty());
    clear_trace();
    engine::InputSystem::find()->script_source().tap("Jump");
    run(1.5);
    EXPECT_EQ(sounds("player/jump").size(), 1u);
}

}  // namespace
}  // namespace leveltest
