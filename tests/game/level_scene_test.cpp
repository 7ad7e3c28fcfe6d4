// The level as data: what its managers refer to and how it starts, the dialog lines' lengths, and the
// navigation mesh: the monster reaches every place the player can stand on, but not the hiding sheds'
// insides, and every patrol waypoint lies on the mesh.

#include <gtest/gtest.h>

#include <glm/gtx/string_cast.hpp>

#include "engine/anim/animator.h"
#include "engine/nav/navmeshsystem.h"
#include "engine/physics/boxcollider.h"
#include "engine/physics/physics.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/level_fixture.h"
#include "services/googleadsmanager.h"

namespace leveltest {
namespace {

using engine::math::Vec3;

// Adds nothing to LevelFixture and exists to give these tests their own suite. The fixture doesn't
// load the level by itself, so each test starts with open_level().
class LevelScene : public LevelFixture {};

// A null reference becomes "(none)", so a missing object shows up as a readable name mismatch and
// not as a crash.
std::string NameOf(const engine::GameObject* o) {
    return o ? o->name() : std::string("(none)");
}

// Checks the state that the quest steps later change: one marker and one volume on, and the key,
// fuel tank and boat parts off. Component fields are turned into their owning object before the
// comparison, so NameOf's null case serves the plain object pointers.
TEST_F(LevelScene, ReferencesAreNamedAfterTheirFieldsAndTheLevelStartsArmedForStepOne) {
    open_level();
    const Ui_manager& u = ui();
    const _GameManager& g = gm();
    const std::vector<std::pair<const engine::GameObject*, std::string>> named = {
        {u.Loading2, "Loading2"},
        {u.LoadingCross, "LoadingCross"},
        {u.GameOverPanel, "GameOverPanel"},
        {u.TheEnd, "TheEnd"},
        {u.Extralife, "Extralife"},
        {u.Steering, "Steering"},
        {u.Fuel, "Fuel"},
        {u.Keys, "Keys"},
        {u.GunOff, "GunOff"},
        {u.GunOn, "GunOn"},
        {u.TourchOff, "TourchOff"},
        {u.TourchOn, "TourchOn"},
        {&u.ControlPanel->game_object(), "ControlPanel"},
        {&u.TypeEffct->game_object(), "TypeEffct"},
        {u.CartigesPanel, "CartigesPanel"},
        {u.Shotbtn, "Shotbtn"},
        {u.TextOkBtn, "TextOkBtn"},
        {u.TextDialog, "TextDialog"},
        {u.AdsLoadingDialog, "AdsLoadingDialog"},
        {g.SteeringObjBoat, "SteeringObjBoat"},
        {g.KeysObjBoat, "KeysObjBoat"},
        {g.HintKeyobj, "HintKeyobj"},
        {g.HintFuelobj, "HintFuelobj"},
        {g.Player, "playerController"},
        {g.Enemy, "Enemy"},
        {g.ControlRoomLight, "ControlRoomLight"},
        {g.TowerLight, "TowerLight"},
        {&g.EnvFuelTank->game_object(), "EnvFuelTank"},
        {&g.EnvKey->game_object(), "EnvKey"},
        {&g.Boat->game_object(), "Boat"},
        {g.BoatEndingCam, "BoatEndingCam"},
        {g.GauntcallEnding, "GauntcallEnding"},
        {g.WolfSound, "WolfSound"},
        {crosshair().HandBtn, "HandBtn"},
        {monster().DeathCam, "DeathCam"},
        {monster().HitSound, "HitSound"},
    };
    // The field name and the object name agree in the whole table except for Player, which refers
    // to "playerController".
    for (auto& [o, name] : named) EXPECT_EQ(NameOf(o), name);
    EXPECT_EQ(obj("playerController")->tag(), "Player");
    EXPECT_NE(u.Weapon, nullptr) << "the player's weapon selector";

    // These counts are asserted, not expected, because the loops below index markers 0 to 10 and
    // volumes 0 to 4 directly.
    ASSERT_EQ(g.CheckPoints.size(), 11u);
    ASSERT_EQ(g.ObjectiveCollider.size(), 5u);
    ASSERT_EQ(u.Cartiges.size(), 5u);
    ASSERT_EQ(u.Dialog.size(), 15u);
    const std::vector<std::string> probs = {"ShotGun", "LightBtn", "SteeringWheel", "SteeringPlace",
                                            "EnvKey",  "KeyPlace", "EnvFuelTank"};
    const std::vector<std::string> tags = {"ShotGun", "LightBtn", "Steering", "SteeringPlace",
                                           "Keys",    "KeyPlace", "FuelTank"};
    // The order matters: entry k is the object the crosshair reports as DetectObjIndex k + 1, so
    // LightBtn at entry 1 is index 2. Names and tags are parallel lists, and they differ for the
    // wheel, the key and the fuel tank.
    ASSERT_EQ(crosshair().ProbsObj.size(), probs.size());
    for (size_t k = 0; k < probs.size(); ++k) {
        EXPECT_EQ(NameOf(crosshair().ProbsObj[k]), probs[k]);
        EXPECT_EQ(crosshair().ProbsObj[k]->tag(), tags[k]);
    }
    // The place for the fuel is index 8 and has no entry in ProbsObj, so its tag is checked on its
    // own.
    EXPECT_EQ(obj("FuelTankPlace")->tag(), "FuelTankPlace");
    // Each place is the child of what its step hides.
    for (const char* place : {"SteeringPlace", "KeyPlace", "FuelTankPlace"})
        EXPECT_EQ(obj(place)->parent()->parent(), obj("Boat")) << place;
    const std::vector<std::string> volume_tags = {"ObjectiveClear", "ObjectiveClear1", "ObjectiveClear2",
                                                  "ObjectiveClear3", "ObjectiveClear4"};
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(g.ObjectiveCollider[k]->tag(), volume_tags[k]);
        // Only volume 0 is armed at the start. Volumes 0 and 1 each arm their successor, the light
        // button arms volume 3, and volume 3 arms volume 4.
        EXPECT_EQ(g.ObjectiveCollider[k]->active_self(), k == 0);
        EXPECT_EQ(g.ObjectiveCollider[k]->layer(), engine::kIgnoreRaycastLayer)
            << "the crosshair sees through";
    }
    for (size_t k = 0; k < 11; ++k) EXPECT_EQ(g.CheckPoints[k]->active_self(), k == 0) << "marker " << k;
    // Fitting the steering wheel enables the key's collider, and fitting the key enables the fuel
    // tank's. If either started enabled, the ray could pick the object up out of order.
    EXPECT_FALSE(g.EnvKey->enabled());
    EXPECT_FALSE(g.EnvFuelTank->enabled());
    EXPECT_FALSE(g.Boat->enabled());
    EXPECT_FALSE(obj("LightBtn")->get_component<engine::Animator>()->enabled());
    for (const char* hidden :
         {"ControlPanel", "TextOkBtn", "Extralife", "GameOverPanel", "TheEnd", "LoadingCross",
          "AdsLoadingDialog", "Loading2", "PausePanel", "HandBtn", "DeathCam", "HitSound", "BoatEndingCam",
          "GauntcallEnding", "TowerLight", "ControlRoomLight"})
        EXPECT_FALSE(active(hidden)) << hidden;
    EXPECT_TRUE(active("TextDialog"));
    EXPECT_GT(monster().BadGuySearchRange, 0);
    EXPECT_GE(monster().WayPoint->child_count(), 8u);
}

TEST_F(LevelScene, TheIntroductionLinesAreTypedBeforeTheNextOneComes) {
    open_level();
    const float per_char = ui().TypeEffct->speed;
    // The later lines are only required to have text; their typing time is not limited here.
    for (size_t i = 0; i < 15; ++i) EXPECT_FALSE(ui().Dialog[i].empty()) << "line " << i;
    // Lines 0 to 2 are each followed by the next 5 s later.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_LE(static_cast<float>(ui().Dialog[i].size()) * per_char, 5.0f + 1e-3f) << "line " << i;
}

// Whether the player's capsule (radius 0.4, height 2) fits standing at `feet`.
bool PlayerFits(Vec3 feet) {
    // The three spheres together span heights 0.08 to 2.02 above the feet. The gap at the bottom
    // keeps level ground underfoot from counting as an obstacle, and 0.42 leaves a little room
    // around the capsule's 0.4.
    for (float h : {0.5f, 1.0f, 1.6f})
        for (engine::Collider* c : engine::Physics::overlap_sphere(feet + Vec3(0, h, 0), 0.42f)) {
            // Trigger volumes such as objectives and hiding places don't block the player, so they
            // must not rule a spot out.
            if (c->is_trigger()) continue;
            const engine::GameObject* o = &c->game_object();
            bool player = false;
            // Walks up the parents because the collider may sit on a child. Without this, the
            // spots where the player and the monster happen to stand would count as blocked.
            for (; o; o = o->parent())
                player = player || o->name() == "playerController" || o->name() == "Enemy";
            if (!player) return false;
        }
    return true;
}

// Samples the ground on a grid, keeps the points where the player fits, and asks for a path from
// the monster's starting position to each. Points outside the sheds must be approached closely,
// while points inside must not be walked to.
TEST_F(LevelScene, TheMonsterGetsWithinReachOfEveryPlaceThePlayerCanStandOnButTheShedsInsides) {
    open_level();
    engine::NavMeshSystem* nav = engine::NavMeshSystem::current();
    ASSERT_TRUE(nav && nav->has_mesh());
    const Vec3 from = obj("Enemy")->transform().position();
    engine::Physics::sync_transforms();

    // The sheds' insides, as boxes in their frames.
    std::vector<const engine::Transform*> sheds;
    // The tagged object is a child of the shed, so its parent supplies the frame in which the
    // inside is measured.
    for (engine::GameObject* o : engine::find_objects_with_tag("HidePlace"))
        sheds.push_back(&o->parent()->transform());
    ASSERT_EQ(sheds.size(), 5u);
    auto inside_shed = [&](Vec3 p) {
        for (const engine::Transform* s : sheds) {
            // Working in the shed's own frame lets one box fit every shed however it is turned.
            // Height is ignored: local (0, 0, -0.8) is inside and (0, 0, 6) is outside.
            const Vec3 l = s->inverse_transform_point(p);
            if (std::abs(l.x) < 2.8f && std::abs(l.z) < 3.2f) return true;
        }
        return false;
    };
    // How close the monster's path to a point ends; a place it cannot get near counts as far.
    auto approach = [&](Vec3 p) {
        std::vector<Vec3> corners;
        // The huge distance suits both uses: it fails a point that should be reached and passes
        // one that should not.
        if (!nav->calculate_path(from, p, &corners) || corners.empty()) return 1e9f;
        return glm::length(corners.back() - p);
    };
    constexpr float kStrike = 2.0f;  // well inside its kill distance of 2.5

    int standable = 0, hidden = 0;
    std::vector<std::string> unreached;
    auto check = [&](Vec3 p) {
        if (!PlayerFits(p)) return;
        if (inside_shed(p)) {
            ++hidden;
            // The limit is tighter than kStrike because a path may end close by on the other side
            // of a shed wall. One ending 1.5 away is accepted here, one ending 0.3 away is not.
            if (approach(p) < 0.5f) unreached.push_back("inside a shed but walked to: " + glm::to_string(p));
            return;
        }
        ++standable;
        if (approach(p) > kStrike) unreached.push_back(glm::to_string(p));
    };
    // The grid has 82 by 57 points. Feet are lowered to -0.1 for the last two rows, z = 21.5 and
    // 23, where the shallows lie.
    for (float x = -61; x <= 61; x += 1.5f)
        for (float z = -61; z <= 23.5f; z += 1.5f) check({x, z > 20 ? -0.1f : 0.0f, z});
    for (float z = 17.5f; z <= 34.5f; z += 1) check({0, 0.25f, z});  // the jetty
    // These minimums keep the test from passing emptily, for example if PlayerFits refused nearly
    // every point.
    EXPECT_GT(standable, 3000);
    EXPECT_GT(hidden, 20);
    // And the middle of each shed's back half is out of its reach.
    for (const engine::Transform* s : sheds)
        EXPECT_GT(approach(s->transform_point(Vec3(0, 0, -0.8f))), 2.5f) << s->game_object().name();
    // Failures are gathered and reported together, so one run shows the whole unreachable area.
    EXPECT_TRUE(unreached.empty()) << unreached.size() << " places: " << ::testing::PrintToString(unreached);
}

TEST_F(LevelScene, EveryWaypointLiesOnTheNavigationMesh) {
    open_level();
    engine::NavMeshSystem* nav = engine::NavMeshSystem::current();
    ASSERT_TRUE(nav);
    const engine::Transform* wp = monster().WayPoint;
    for (size_t k = 0; k < wp->child_count(); ++k) {
        const Vec3 p = wp->child(k)->position();
        Vec3 on;
        ASSERT_TRUE(nav->sample_position(p, 1.0f, &on)) << wp->child(k)->game_object().name();
        // Height is left out of the distance, so only a sideways shift of the waypoint counts.
        EXPECT_LT(glm::length(Vec3(on.x - p.x, 0, on.z - p.z)), 0.3f) << wp->child(k)->game_object().name();
    }
}

}  // namespace
}  // namespace leveltest

namespace leveltest {
namespace {

// The texts tell the truth: the first line is the narrator's, the radio is named once, and the
// extra-life panel says what a revive does.
TEST_F(LevelScene, TheFirstLineIsNarrationNoLineRepeatsItsSpeakerAndTheReviveOfferSaysWhatItDoes) {
    open_level();
    const auto& lines = ui().Dialog;
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[0].find('"'), std::string::npos) << "narration, not the radio: " << lines[0];
    int named = 0;
    for (const std::string& l : lines) {
        size_t n = 0;
        // The search resumes one character after each match, so a second mention in the same line
        // is counted too.
        for (size_t at = l.find("radio:"); at != std::string::npos; at = l.find("radio:", at + 1)) ++n;
        EXPECT_LE(n, 1u) << l;
        named += static_cast<int>(n);
    }
    EXPECT_EQ(named, 1) << "the radio is named once, where it first speaks";
    EXPECT_EQ(lines[1].rfind("The radio: \"", 0), 0u) << "the radio speaks first in line 1: " << lines[1];
    // No fixed speaker label on the panel besides the typed line and OK.
    std::vector<std::string> texts;
    // The argument true takes in inactive children; the OK button starts hidden, and its label
    // would otherwise be missing from the list.
    for (const engine::Text* t : obj("TextDialog")->get_components_in_children<engine::Text>(true))
        texts.push_back(t->game_object().name());
    EXPECT_EQ(texts, (std::vector<std::string>{"TypeEffct", "Label"}));
    const engine::Text* offer = obj("Offer")->get_component_in_children<engine::Text>(true);
    ASSERT_TRUE(offer);
    EXPECT_NE(offer->text().find("shore"), std::string::npos) << offer->text();
    EXPECT_NE(offer->text().find("everything you have found"), std::string::npos) << offer->text();
}

// The top banner and the loading rectangle leave every control, the health and the end panels' buttons
// uncovered, on small and wide screens.
TEST_F(LevelScene, BannersAndTheLoadingRectangleCoverNoControl) {
    open_level();
    ASSERT_TRUE(GoogleAdsManager::Instance);
    run(15);  // the settings arrive, the ad manager starts and loads its banners
    GoogleAdsManager::Instance->ShowBannerAd();
    GoogleAdsManager::Instance->ShowRectBannerAd();
    step();
    // Every panel with controls shown at once, as the worst case.
    for (const char* panel : {"ControlPanel", "TextOkBtn", "TextDialog", "PausePanel", "Extralife",
                              "GameOverPanel", "TheEnd", "GunOn", "TourchOn", "Shotbtn", "HandBtn"})
        SetShown(obj(panel), true);
    for (Vec3 screen : {Vec3(800, 480, 0), Vec3(1280, 720, 0), Vec3(2560, 1080, 0), Vec3(1024, 768, 0)}) {
        SCOPED_TRACE(glm::to_string(screen));
        // Rectangles depend on the screen size, so those of the ads and the controls are both read
        // again after this call.
        uisys_->set_screen_size({screen.x, screen.y});
        std::vector<std::pair<std::string, engine::UiRect>> ads;
        for (const char* ad : {"DirectBanner", "DirectRect"}) {
            const engine::GameObject* o = engine::find_object(ad);
            ASSERT_TRUE(o) << ad;
            auto r = uisys_->screen_rect(*o);
            ASSERT_TRUE(r) << ad;
            ads.emplace_back(ad, *r);
        }
        std::vector<const engine::GameObject*> controls;
        for (const engine::Button* b : obj("Canvas")->get_components_in_children<engine::Button>())
            controls.push_back(&b->game_object());
        // The health display is not a button, so the search above doesn't find it.
        controls.push_back(obj("healthtext"));
        ASSERT_GT(controls.size(), 10u);
        for (const engine::GameObject* c : controls) {
            auto r = uisys_->screen_rect(*c);
            // A control without a rectangle on screen has nothing to cover, whereas a missing ad
            // rectangle stops the test.
            if (!r) continue;
            for (const auto& [ad, a] : ads) {
                // Strict comparisons let edges touch: an ad from x = 240 with width 320 ends at
                // 560, and a control starting at 560 doesn't overlap it.
                const bool overlap = r->x < a.x + a.width && a.x < r->x + r->width && r->y < a.y + a.height &&
                                     a.y < r->y + r->height;
                EXPECT_FALSE(overlap) << ad << " covers " << c->name();
            }
        }
    }
}

}  // namespace
}  // namespace leveltest
