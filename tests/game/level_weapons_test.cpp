// The level's weapons as a player meets them: what can be carried (the torch from the start, the
// shotgun once taken from the table, and again after a revive), one weapon in hand whatever the gun
// and torch controls and the grid are asked, and no keyboard play through hidden controls.

#include <gtest/gtest.h>

#include "engine/input/controlsource.h"
#include "engine/input/inputsystem.h"
#include "engine/storage/prefs.h"
#include "game/level_fixture.h"
#include "game/storedkeys.h"
#include "weapons/handling/weaponselector.h"

namespace leveltest {
namespace {

class LevelWeapons : public LevelFixture {
protected:
    void open_level() {
        LevelFixture::open_level();
        if (!HasFatalFailure()) monster().set_enabled(false);
    }
    weaponselector& sel() const { return *obj("playerController")->get_component<weaponselector>(); }
    int out() const {
        int n = 0;
        for (engine::Transform* w : sel().Weapons) n += w->game_object().active_self();
        return n;
    }
    int most_out(double seconds) {
        int most = 0;
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            step();
            most = std::max(most, out());
        }
        return most;
    }
    engine::InputChannel& script() const { return engine::InputSystem::find()->script_source(); }
    // The one weapon out, or -1.
    int in_hand() const {
        for (size_t i = 0; i < sel().Weapons.size(); ++i)
            if (sel().Weapons[i]->game_object().active_self()) return static_cast<int>(i);
        return -1;
    }
    // The controls on show match the weapon out: gun away only while the shotgun is, torch off only
    // while the torch is, the fire control and cartridges with the shotgun.
    void expect_controls_follow_the_hand() const {
        EXPECT_LE(out(), 1);
        const int held = in_hand();
        EXPECT_EQ(shown("GunOff"), held == 1);
        EXPECT_EQ(shown("GunOn"), held != 1);
        EXPECT_EQ(shown("TourchOff"), held == 0);
        EXPECT_EQ(shown("TourchOn"), held != 0);
        EXPECT_EQ(shown("Shotbtn"), held == 1);
        EXPECT_EQ(shown("CartigesPanel"), held == 1);
        EXPECT_EQ(ui().GunEquipt, held == 1);
    }
    // Past the introduction: its dialog closed, the controls up.
    void into_play() {
        run(17.0);
        ASSERT_TRUE(click("TextOkBtn"));
        run(0.5);
    }
};

TEST_F(LevelWeapons, TheTorchFromTheStartTheShotgunOnceTakenAndAgainAfterARevive) {
    open_level();
    EXPECT_TRUE(sel().Owns(0));
    for (int i = 1; i < static_cast<int>(sel().Weapons.size()); ++i) EXPECT_FALSE(sel().Owns(i)) << i;
    into_play();
    ui().GunPicked();  // what taking the shotgun from the table does
    EXPECT_LE(most_out(1.0), 1);
    EXPECT_TRUE(sel().Owns(1));
    EXPECT_TRUE(sel().Weapons[1]->game_object().active_self());
    EXPECT_EQ(engine::Prefs::get_int(keys::Progress[0]), 0) << "the key is the crosshair's to write";

    // A revive with the shotgun's step stored: owned again, not in hand.
    engine::Prefs::reset_memory();
    engine::Prefs::set_int(keys::ReviveFuction, 1);
    engine::Prefs::set_int(keys::Progress[0], 1);
    open_level();
    run(1.0);
    EXPECT_TRUE(sel().Owns(1));
    EXPECT_EQ(out(), 0);
    // The restored controls offer the gun, which is not in hand, and bring it out.
    expect_controls_follow_the_hand();
    EXPECT_FALSE(shown("GunOff"));
    ASSERT_TRUE(click("GunOn"));
    run(0.6);
    EXPECT_TRUE(sel().Weapons[1]->game_object().active_self());
    expect_controls_follow_the_hand();
}

// Whatever brought a weapon to hand, the gun and torch controls say what their press would do, and
// pressing them does it.
TEST_F(LevelWeapons, TheGunAndTorchControlsFollowTheWeaponChosenInTheGrid) {
    open_level();
    into_play();
    ui().GunPicked();  // what taking the shotgun from the table does
    ui().GunPick = true;
    run(1.0);
    struct Case {
        const char* what;
        int choose;              // the weapon chosen in the grid
        const char* then_click;  // the control pressed afterwards
        int then_in_hand;        // -1: nothing
    };
    const Case cases[] = {
        {"torch from the grid, then the gun", 0, "GunOn", 1},
        {"torch from the grid, then the torch off", 0, "TourchOff", -1},
        {"shotgun from the grid, then the gun away", 1, "GunOff", -1},
        {"shotgun from the grid, then the torch", 1, "TourchOn", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script().tap("Inventory");
        step(2);
        ASSERT_TRUE(sel().inventoryOn);
        sel().currentrow = 0;
        sel().currentweapon = c.choose;
        step();
        script().tap("Fire1");
        run(0.8);
        ASSERT_FALSE(sel().inventoryOn);
        ASSERT_EQ(in_hand(), c.choose);
        expect_controls_follow_the_hand();
        ASSERT_TRUE(click(c.then_click));
        run(0.8);
        EXPECT_EQ(in_hand(), c.then_in_hand);
        expect_controls_follow_the_hand();
    }
}

TEST_F(LevelWeapons, TheGunAndTorchControlsNeverPutTwoWeaponsInHand) {
    open_level();
    into_play();
    ui().GunPicked();
    run(1.0);
    // Every order of the four controls, as fast as a thumb can go.
    const std::vector<std::vector<const char*>> orders = {
        {"TourchOnBtn", "GunOnBtn"},
        {"GunOffBtn", "TourchOnBtn", "TourchOffBtn", "GunOnBtn"},
        {"TourchOnBtn", "GunOnBtn", "TourchOnBtn"},
    };
    for (const auto& order : orders) {
        int most = 0;
        for (const char* op : order) {
            engine::call_operation(ui(), op);
            most = std::max(most, most_out(0.2));
        }
        most = std::max(most, most_out(1.0));
        EXPECT_LE(most, 1) << order.front();
        EXPECT_EQ(out(), 1) << order.front();
    }
    // The grid offers the torch and the shotgun only: a locked cell cannot be chosen.
    script().tap("Inventory");
    step(2);
    ASSERT_TRUE(sel().inventoryOn);
    sel().currentrow = 0;
    sel().currentweapon = 2;
    step();
    EXPECT_EQ(sel().sUI->get_component<engine::Image>()->color, sel().lockedColor);
    script().tap("Fire1");
    step(2);
    EXPECT_TRUE(sel().inventoryOn);
    sel().currentweapon = 1;
    step();
    script().tap("Fire1");
    step(2);
    EXPECT_FALSE(sel().inventoryOn);
    run(0.6);
    EXPECT_EQ(out(), 1);
    EXPECT_TRUE(sel().Weapons[1]->game_object().active_self());
}

TEST_F(LevelWeapons, KeyboardPlayStopsWhileTheOnScreenControlsAreHidden) {
    open_level();
    engine::InputSystem* in = engine::InputSystem::find();
    engine::ControlSource keys(in->config());
    in->add_source(&keys);
    in->set_device(&keys);
    engine::GameObject* player = obj("playerController");
    auto walk = [&](double seconds) {
        const engine::math::Vec3 from = player->transform().position();
        keys.set_control("W", true);
        run(seconds);
        keys.set_control("W", false);
        run(0.3);
        return glm::length(player->transform().position() - from);
    };
    // The introduction's dialog: the controls are not up yet.
    run(3.0);
    EXPECT_LT(walk(1.0), 0.05f);
    into_play();
    EXPECT_GT(walk(1.0), 2.0f);
    // A dialog hides the controls: no walking, no trigger, while the dialog's own shortcut works.
    ui().HideControls();
    step();
    EXPECT_LT(walk(1.0), 0.05f);
    keys.set_control("Mouse Left", true);
    step();
    EXPECT_FALSE(engine::Input::get_button("Fire1"));
    keys.set_control("Mouse Left", false);
    keys.set_control("Escape", true);
    step();
    EXPECT_TRUE(engine::Input::get_button("Escape"));
    keys.set_control("Escape", false);
    ui().ShowControls();
    step();
    EXPECT_GT(walk(1.0), 2.0f);
    // The pause panel covers the controls, and so does the full-screen advertisement the pause asks
    // for: no walking under them. Once the advertisement has closed, P resumes.
    ASSERT_TRUE(click("PauseBtn"));
    step();
    EXPECT_LT(walk(1.0), 0.05f);
    run(5.0);
    EXPECT_LT(walk(1.0), 0.05f);
    keys.set_control("P", true);
    step();
    keys.set_control("P", false);
    step();
    EXPECT_FALSE(active("PausePanel"));
    EXPECT_GT(walk(1.0), 2.0f);
    in->remove_source(&keys);
}

}  // namespace
}  // namespace leveltest
