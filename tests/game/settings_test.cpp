// The player's settings: what a key never written stands for, the settings panel in the main menu
// (keys, gamepad, touch) and over the level's pause panel, and what each stored setting changes in
// play: the look's direction and speed, the volumes, the graphics quality and the vibration.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include "engine/audio/audiolistener.h"
#include "engine/audio/audiosource.h"
#include "engine/input/controlsource.h"
#include "engine/input/inputsystem.h"
#include "engine/render/nullrenderer.h"
#include "engine/render/renderworld.h"
#include "engine/storage/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/camerashake.h"
#include "game/gamesettings.h"
#include "game/level_fixture.h"
#include "game/menu_fixture.h"
#include "game/screenshotkey.h"
#include "game/settingspanel.h"
#include "player/camerarotate.h"
#include "player/playerrotate.h"
#include "weapons/handling/weaponselector.h"

namespace {

using Id = GameSettings::Id;

TEST(GameSettingsKeys, UnwrittenKeysStandForTheDefaultsAndStoredOnesAreKeptInRange) {
    engine::Prefs::reset_memory();
    struct Case {
        Id id;
        const char* key;
        int fallback;
        int stored;
        int read;  // what the stored value reads as
    } cases[] = {
        {Id::MusicVolume, "MusicVolume", 100, -5, 0},
        {Id::EffectsVolume, "EffectsVolume", 100, 250, 100},
        {Id::LookSensitivity, "LookSensitivity", 100, 10, 25},
        {Id::TouchSensitivity, "TouchSensitivity", 100, 1000, 400},
        {Id::InvertLook, "InvertLook", 0, 7, 1},
        {Id::Vibration, "Vibration", 1, 0, 0},
        {Id::Quality, "Quality", 2, -3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(GameSettings::get(c.id), c.fallback);
        engine::Prefs::set_int(c.key, c.stored);
        EXPECT_EQ(GameSettings::get(c.id), c.read);
    }
    // A step past either end stops there; the three qualities and the on/off settings go round.
    GameSettings::set(Id::LookSensitivity, 375);
    GameSettings::change(Id::LookSensitivity, 1);
    GameSettings::change(Id::LookSensitivity, 1);
    EXPECT_EQ(engine::Prefs::get_int("LookSensitivity"), 400);
    GameSettings::set(Id::Quality, 2);
    GameSettings::change(Id::Quality, 1);
    EXPECT_EQ(GameSettings::get(Id::Quality), 0);
    GameSettings::change(Id::Quality, -1);
    EXPECT_EQ(GameSettings::get(Id::Quality), 2);
    GameSettings::change(Id::Vibration, -1);
    EXPECT_EQ(GameSettings::get(Id::Vibration), 1);
    engine::Prefs::reset_memory();
}

class SettingsMenu : public menutest::MenuFixture {
protected:
    void open_menu() {
        start_engine();
        engine::InputConfig input;
        ASSERT_TRUE(engine::InputConfig::load_bundled(&input));
        input_ = engine_->add_system(std::make_unique<engine::InputSystem>(std::move(input)));
        ASSERT_TRUE(engine_->load_first_scene("MainMenu"));
        step();
        panel_ = obj("Settings")->get_component<SettingsPanel>();
        ASSERT_NE(panel_, nullptr);
    }
    void tap(const std::string& button, int times = 1) {
        for (int i = 0; i < times; ++i) {
            input_->script_source().tap(button);
            step(2);  // held one frame, let go the next
        }
    }
    std::string value_text(int row) const {
        return panel_->Values[static_cast<size_t>(row)]->get_component<engine::Text>()->text();
    }
    engine::AudioSource* music() const { return obj("MenuMusic")->get_component<engine::AudioSource>(); }

    engine::InputSystem* input_ = nullptr;
    SettingsPanel* panel_ = nullptr;
};

TEST_F(SettingsMenu, TheKeysMoveTheFocusAndChangeTheFocusedSettingAtOnce) {
    open_menu();
    EXPECT_FALSE(panel_->open());
    click("OpenSettings");
    ASSERT_TRUE(panel_->open());
    EXPECT_EQ(engine::Time::time_scale(), 0.0f) << "the panel stops the game's time";
    EXPECT_EQ(panel_->focus(), 0);
    EXPECT_EQ(value_text(0), "100 %");
    EXPECT_EQ(value_text(6), "HIGH");

    tap("Down");
    tap("Left", 3);
    EXPECT_EQ(engine::Prefs::get_int("EffectsVolume"), 70);
    EXPECT_EQ(value_text(1), "70 %");
    EXPECT_FLOAT_EQ(engine::AudioListener::effects_volume(), 0.7f);
    EXPECT_FLOAT_EQ(engine::AudioListener::music_volume(), 1.0f);
    EXPECT_FALSE(engine::Prefs::has_key("MusicVolume")) << "only the focused setting changes";

    tap("Down", 5);  // the quality's row
    tap("Submit");
    EXPECT_EQ(engine::Prefs::get_int("Quality"), 0);
    EXPECT_EQ(value_text(6), "LOW");
    const engine::RenderQuality& q = engine::RenderWorld::current()->quality();
    EXPECT_LT(q.render_scale, 1.0f);
    EXPECT_LT(q.pixel_lights, 8);
    EXPECT_LT(q.particle_budget, 1.0f);

    // Up from the first row wraps to the back row, whose Submit closes the panel.
    tap("Up", 6);
    ASSERT_EQ(panel_->focus(), 0);
    tap("Up");
    EXPECT_EQ(panel_->focus(), 7);
    tap("Submit");
    EXPECT_FALSE(panel_->open());
    EXPECT_EQ(engine::Time::time_scale(), 1.0f);
    // Closed, the same keys change nothing.
    tap("Left");
    EXPECT_EQ(engine::Prefs::get_int("Quality"), 0);
}

// With only a gamepad: Y opens the panel (its control shows "Y" in its corner), the d-pad and A work
// it, Start goes back.
TEST_F(SettingsMenu, AGamepadAloneOpensAndWorksThePanel) {
    open_menu();
    engine::ControlSource pad(input_->config());
    input_->add_source(&pad);
    input_->set_device(&pad);
    input_->set_last_device(engine::InputDevice::Gamepad);
    auto press = [&](const char* control) {
        ASSERT_TRUE(pad.set_control(control, true)) << control;
        step();
        pad.set_control(control, false);
        step();
    };
    step();
    engine::Transform* key = obj("OpenSettings")->transform().find("Key");
    ASSERT_NE(key, nullptr) << "the control's key hint";
    EXPECT_EQ(key->game_object().get_component<engine::Text>()->text(), "Y");
    press("Pad Y");
    ASSERT_TRUE(panel_->open());
    press("Pad Down");
    press("Pad Left");
    EXPECT_EQ(engine::Prefs::get_int("EffectsVolume"), 90);
    press("Pad Start");
    EXPECT_FALSE(panel_->open());
    press("Pad Y");
    ASSERT_TRUE(panel_->open());
    press("Pad Up");  // from the first row to the back row
    press("Pad A");
    EXPECT_FALSE(panel_->open());
    input_->remove_source(&pad);
}

TEST_F(SettingsMenu, TouchesOnTheRowsControlsChangeTheirSettingAndEscapeGoesBack) {
    open_menu();
    click("OpenSettings");
    // The first + of the look rows is the mouse and gamepad's, the second the touch pad's.
    engine::GameObject* look = panel_->Rows[2];
    engine::GameObject* touch = panel_->Rows[3];
    ASSERT_TRUE(look->transform().find("Increase")->game_object().get_component<engine::Button>()->press());
    ASSERT_TRUE(touch->transform().find("Decrease")->game_object().get_component<engine::Button>()->press());
    EXPECT_EQ(engine::Prefs::get_int("LookSensitivity"), 125);
    EXPECT_EQ(engine::Prefs::get_int("TouchSensitivity"), 75);
    EXPECT_EQ(panel_->focus(), 3) << "a touched row takes the focus";
    EXPECT_FLOAT_EQ(input_->axis_scale("Mouse X", false), 1.25f);
    EXPECT_FLOAT_EQ(input_->axis_scale("Mouse X", true), 0.75f);
    tap("Escape");
    EXPECT_FALSE(panel_->open());
}

TEST_F(SettingsMenu, TheMusicToggleAndTheMusicVolumeAgree) {
    open_menu();
    click("OpenSettings");
    tap("Left", 10);  // music down to 0
    EXPECT_EQ(engine::Prefs::get_int("MusicVolume"), 0);
    EXPECT_EQ(engine::Prefs::get_int("MenuSound"), 1);
    EXPECT_TRUE(active("MenuSoundOn"));
    EXPECT_FALSE(active("MenuSoundOff"));
    EXPECT_TRUE(music()->mute);
    tap("Right");
    EXPECT_EQ(engine::Prefs::get_int("MenuSound"), 0);
    EXPECT_FALSE(music()->mute);
    EXPECT_TRUE(active("MenuSoundOff"));
    EXPECT_FLOAT_EQ(engine::AudioListener::music_volume(), 0.1f);
    tap("Escape");

    // The toggle mutes: the panel then shows the music at 0, and + starts from there.
    click("MenusoundOFF");
    EXPECT_FLOAT_EQ(engine::AudioListener::music_volume(), 0.0f);
    click("OpenSettings");
    EXPECT_EQ(panel_->Values[0]->get_component<engine::Text>()->text(), "0 %");
    tap("Right");
    EXPECT_EQ(engine::Prefs::get_int("MusicVolume"), 10);
    EXPECT_EQ(engine::Prefs::get_int("MenuSound"), 0);
    EXPECT_FALSE(music()->mute);
    tap("Escape");

    // Sound on after the volume went to 0 brings the music back at full volume.
    click("OpenSettings");
    tap("Left");
    tap("Escape");
    EXPECT_EQ(engine::Prefs::get_int("MusicVolume"), 0);
    click("MenusoundOn");
    EXPECT_EQ(engine::Prefs::get_int("MusicVolume"), 100);
    EXPECT_FLOAT_EQ(engine::AudioListener::music_volume(), 1.0f);
}

TEST_F(SettingsMenu, StoredVolumesApplyWhenTheMenuStartsToMusicAndEffectsApart) {
    engine::Prefs::set_int("EffectsVolume", 0);
    open_menu();
    EXPECT_FLOAT_EQ(engine::AudioListener::effects_volume(), 0.0f);
    EXPECT_FLOAT_EQ(engine::AudioListener::music_volume(), 1.0f);
    EXPECT_TRUE(music()->music) << "the menu's music is the music kind";
    EXPECT_FALSE(obj("ClickBtnSound")->get_component<engine::AudioSource>()->music);
    EXPECT_FALSE(music()->mute);
    // A stored music volume of 0 is the toggle's muted state.
    engine::Prefs::set_int("MusicVolume", 0);
    open_menu();
    EXPECT_TRUE(music()->mute);
    EXPECT_TRUE(active("MenuSoundOn"));
}

TEST_F(SettingsMenu, ThePanelListsTheBindingOfEachAction) {
    open_menu();
    click("OpenSettings");
    const std::string text = panel_->Bindings->get_component<engine::Text>()->text();
    for (const char* line : {"Jump: Space, Pad A", "Forward: Up, W, Pad Up",
                             "Fire: Mouse Left, Pad Right Trigger", "Screenshot: F12, PrintScreen"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
}

class SettingsLevel : public leveltest::LevelFixture {
protected:
    struct Turn {
        float yaw = 0, pitch = 0;
    };
    // Opens the level with the stored keys, then looks with both axes at 0.1 for 20 frames.
    Turn look(float axis) {
        open_level();
        auto* body = obj("playerController")->get_component<playerrotate>();
        auto* head = obj("recoilCamera")->get_component<camerarotate>();
        const Turn before{body->rotationX, head->rotationY};
        engine::InputChannel& script = engine::InputSystem::find()->script_source();
        script.set_axis("Mouse X", axis);
        script.set_axis("Mouse Y", axis);
        step(20);
        return {body->rotationX - before.yaw, head->rotationY - before.pitch};
    }
};

TEST_F(SettingsLevel, StoredLookSettingsTurnAndInvertTheView) {
    const Turn still = look(0);  // the idle sway alone
    const Turn plain = look(0.1f);
    const float yaw = plain.yaw - still.yaw, pitch = plain.pitch - still.pitch;
    ASSERT_GT(yaw, 5.0f);
    ASSERT_GT(pitch, 5.0f) << "a positive Mouse Y looks up";

    engine::Prefs::set_int("InvertLook", 1);
    const Turn inverted = look(0.1f);
    EXPECT_NEAR(inverted.pitch - still.pitch, -pitch, 0.01f);
    EXPECT_NEAR(inverted.yaw - still.yaw, yaw, 0.01f) << "only the vertical look turns round";

    engine::Prefs::set_int("InvertLook", 0);
    engine::Prefs::set_int("LookSensitivity", 200);
    const Turn fast = look(0.1f);
    EXPECT_NEAR(fast.yaw - still.yaw, 2 * yaw, 0.01f);
    EXPECT_NEAR(fast.pitch - still.pitch, 2 * pitch, 0.01f);

    // The touch speed leaves what the mouse and gamepad (and scripts) do alone.
    engine::Prefs::set_int("LookSensitivity", 100);
    engine::Prefs::set_int("TouchSensitivity", 400);
    const Turn touch = look(0.1f);
    EXPECT_NEAR(touch.yaw - still.yaw, yaw, 0.01f);
}

TEST_F(SettingsLevel, StoredQualityAndVibrationHoldInTheLevel) {
    engine::Prefs::set_int("Quality", 0);
    engine::Prefs::set_int("Vibration", 0);
    open_level();
    const engine::RenderQuality& q = engine::RenderWorld::current()->quality();
    const engine::RenderQuality high = GameSettings::quality(2);
    EXPECT_LT(q.render_scale, high.render_scale);
    EXPECT_LT(q.pixel_lights, high.pixel_lights);
    EXPECT_EQ(engine_->system<engine::NullRenderer>()->draw_list().quality, q) << "the renderer is told";
    auto* shake = obj("DeathCam")->get_component<CameraShake>();
    ASSERT_NE(shake, nullptr);
    shake->DoShake();
    step();
    EXPECT_TRUE(events("vibrate").empty());
    engine::Prefs::set_int("Vibration", 1);
    shake->DoShake();
    step();
    EXPECT_EQ(events("vibrate").size(), 1u);
}

TEST_F(SettingsLevel, ThePauseMenuOpensTheSettingsWhichHoldTheGameTillBack) {
    open_level();
    run(17);  // the controls are up
    ASSERT_TRUE(click("PauseBtn"));
    ASSERT_TRUE(shown("PausePanel"));
    auto* panel = obj("Settings")->get_component<SettingsPanel>();
    // Pause asks for an interstitial: while it covers the screen the panel's key does nothing.
    auto& keys = engine::InputSystem::find()->script_source();
    keys.tap("Settings");
    step(2);
    EXPECT_FALSE(panel->open());
    run(8);  // the advertisement is over
    keys.tap("Settings");
    step();
    ASSERT_TRUE(panel->open());
    EXPECT_EQ(engine::Time::time_scale(), 0.0f);
    const double t = level_time();
    engine::InputSystem::find()->script_source().set_button("Up", true);  // moves the focus, not the player
    const auto before = obj("playerController")->transform().position();
    run(2);
    engine::InputSystem::find()->script_source().set_button("Up", false);
    EXPECT_DOUBLE_EQ(level_time(), t);
    EXPECT_EQ(obj("playerController")->transform().position(), before);
    ASSERT_TRUE(click("CloseSettings"));
    EXPECT_FALSE(panel->open());
    EXPECT_EQ(engine::Time::time_scale(), 1.0f);
    EXPECT_TRUE(shown("PausePanel")) << "back to the pause panel";
}

// The same Y that opens the weapon grid in play opens the settings from the pause panel, and only there.
TEST_F(SettingsLevel, AGamepadOpensTheSettingsFromThePausePanel) {
    open_level();
    run(17);  // the controls are up
    ASSERT_TRUE(click("TextOkBtn"));
    run(0.5);
    engine::InputSystem* in = engine::InputSystem::find();
    engine::ControlSource pad(in->config());
    in->add_source(&pad);
    in->set_device(&pad);
    in->set_last_device(engine::InputDevice::Gamepad);
    auto press = [&](const char* control) {
        ASSERT_TRUE(pad.set_control(control, true)) << control;
        step();
        pad.set_control(control, false);
        step();
    };
    auto* panel = obj("Settings")->get_component<SettingsPanel>();
    auto* grid = obj("playerController")->get_component<weaponselector>();
    press("Pad Y");
    EXPECT_FALSE(panel->open()) << "in play Y is the weapon grid";
    EXPECT_TRUE(grid->inventoryOn);
    press("Pad Y");
    EXPECT_FALSE(grid->inventoryOn);
    press("Pad Back");
    ASSERT_TRUE(shown("PausePanel"));
    run(8);  // the pause's advertisement is over
    press("Pad Y");
    ASSERT_TRUE(panel->open());
    EXPECT_FALSE(grid->inventoryOn);
    press("Pad Start");
    EXPECT_FALSE(panel->open());
    EXPECT_TRUE(shown("PausePanel"));
    in->remove_source(&pad);
}

TEST(ScreenshotFiles, NamesCarryTheDateAndTimeAndNeverReplaceAnEarlierPicture) {
    nstest::TempDir dir;
    const double noon = 1767268800;  // 2026-01-01 12:00 UTC: the same date in every time zone
    const std::filesystem::path first = ScreenshotKey::file_for(dir.path(), noon);
    EXPECT_EQ(first.parent_path(), dir.path());
    EXPECT_TRUE(
        std::regex_match(first.filename().string(), std::regex(R"(nightshore-2026-01-01-\d{6}\.png)")))
        << first;
    dir.write(first.filename().string(), "x");
    const std::filesystem::path second = ScreenshotKey::file_for(dir.path(), noon);
    EXPECT_EQ(second.filename().string(), first.stem().string() + "-2.png");
}

}  // namespace
