/*
 * Shows the stored settings as rows and turns clicks and keys into changes of them. Row numbers
 * carry everything: a row below GameSettings::kCount is the setting with that number, and the last
 * entry of Rows is the way back. Buttons and update both end in change, which moves the focus,
 * stores the new value, brings the main menu's music toggle into line and redraws the values. Open
 * and Close must pair up, because Open stops time and Close gives back the scale it saved.
 */
#include "game/settingspanel.h"

#include <algorithm>
#include <map>
#include <utility>

#include "engine/input/input.h"
#include "engine/input/inputsystem.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/gamesettings.h"
#include "game/mainmenu.h"
#include "game/storedkeys.h"

NS_REGISTER(SettingsPanel) {
    c.field("Panel", &SettingsPanel::Panel);
    c.field("Rows", &SettingsPanel::Rows);
    c.field("Values", &SettingsPanel::Values);
    c.field("Bindings", &SettingsPanel::Bindings);
    c.field("ClickSound", &SettingsPanel::ClickSound);
    c.field("FocusColor", &SettingsPanel::FocusColor);
    c.field("RowColor", &SettingsPanel::RowColor);
    c.op("OpenSettings", &SettingsPanel::Open);
    c.op("CloseSettings", &SettingsPanel::Close);
    c.op("Decrease", &SettingsPanel::Decrease);
    c.op("Increase", &SettingsPanel::Increase);
    c.op("Press", &SettingsPanel::Press);
}

namespace {

// The actions the panel lists, as the player knows them.
const std::vector<std::pair<const char*, const char*>>& Actions() {
    static const std::vector<std::pair<const char*, const char*>> actions = {
        {"Up", "Forward"},  {"Down", "Back"},     {"Left", "Left"},     {"Right", "Right"},
        {"Fire2", "Run"},   {"Jump", "Jump"},     {"Crouch", "Crouch"}, {"Fire1", "Fire"},
        {"Aim", "Aim"},     {"Reload", "Reload"}, {"Action", "Use"},    {"Gun", "Gun"},
        {"Torch", "Torch"}, {"Pause", "Pause"},   {"Submit", "OK"},     {"Screenshot", "Screenshot"},
    };
    return actions;
}

GameSettings::Id SettingOf(int row) {
    // The rows in the scene must stand in the order of GameSettings::Id; a setting inserted in the
    // middle shifts every row after it.
    return static_cast<GameSettings::Id>(row);
}

}  // namespace

// The configuration maps each key to its buttons, so this turns it round to list the keys of each
// button. Without an input system every action still gets its line, ending in "-".
std::string SettingsPanel::binding_lines() {
    std::map<std::string, std::vector<std::string>> by_button;
    if (engine::InputSystem* in = engine::InputSystem::find())
        for (const auto& [key, buttons] : in->config().keys)
            for (const auto& b : buttons) by_button[b].push_back(key);
    std::string out;
    for (const auto& [button, label] : Actions()) {
        std::string line = std::string(label) + ": ";
        auto it = by_button.find(button);
        if (it != by_button.end()) {
            // Keyboard first, then the mouse, then the gamepad.
            const auto rank = [](const std::string& k) {
                return k.rfind("Pad ", 0) == 0 ? 2 : (k.rfind("Mouse ", 0) == 0 ? 1 : 0);
            };
            // The sort is stable, so keys of the same device keep the order they were collected
            // in: "Pad A, Space" becomes "Space, Pad A".
            std::stable_sort(it->second.begin(), it->second.end(),
                             [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
        }
        if (it == by_button.end() || it->second.empty()) {
            line += "-";
        } else {
            for (size_t k = 0; k < it->second.size(); ++k) line += (k ? ", " : "") + it->second[k];
        }
        out += (out.empty() ? "" : "\n") + line;
    }
    return out;
}

void SettingsPanel::awake() {
    GameSettings::apply();
}

bool SettingsPanel::open() const {
    return engine::alive(Panel) && Panel->active_self();
}

void SettingsPanel::Open() {
    if (!engine::alive(Panel)) return;
    // A second Open while the panel is up would otherwise save the scale 0 set below, and Close
    // would then leave the game stopped.
    if (!holding_time_) {
        saved_time_scale_ = engine::Time::time_scale();
        holding_time_ = true;
    }
    engine::Time::set_time_scale(0.0f);
    Panel->set_active(true);
    if (engine::alive(Bindings))
        if (auto* t = Bindings->get_component<engine::Text>()) t->set_text(binding_lines());
    set_focus(0);
    refresh();
}

void SettingsPanel::Close() {
    // Tested before the panel is hidden, so the click is heard only when there was a panel to
    // close.
    if (open() && engine::alive(ClickSound)) ClickSound->play();
    if (engine::alive(Panel)) Panel->set_active(false);
    if (!holding_time_) return;
    holding_time_ = false;
    // Something else that stopped time meanwhile (none can while the panel is up) keeps it stopped.
    if (engine::Time::time_scale() == 0.0f) engine::Time::set_time_scale(saved_time_scale_);
}

void SettingsPanel::Decrease(int row) {
    change(row, -1);
}

void SettingsPanel::Increase(int row) {
    change(row, 1);
}

void SettingsPanel::Press(int row) {
    if (row == back_row()) {
        Close();
        return;
    }
    change(row, 1);
}

void SettingsPanel::change(int row, int steps) {
    // Also makes Left and Right do nothing on the back row, whose number lies past the last
    // setting.
    if (row < 0 || row >= GameSettings::kCount) return;
    set_focus(row);
    const GameSettings::Id id = SettingOf(row);
    GameSettings::change(id, steps);
    // The main menu's music toggle shows what the music volume now is.
    if (id == GameSettings::Id::MusicVolume)
        if (engine::GameObject* menu = engine::find_object("MainMenu"))
            if (auto* m = menu->get_component<MainMenu>()) {
                // The menu's own handlers are used because they switch the two controls, the
                // stored mute flag and the music source together.
                if (GameSettings::music_heard() == 0)
                    m->MenusoundOFF();
                else
                    m->MenusoundOn();
            }
    if (engine::alive(ClickSound)) ClickSound->play();
    refresh();
}

void SettingsPanel::set_focus(int row) {
    if (Rows.empty()) return;
    const int n = static_cast<int>(Rows.size());
    // The remainder of a negative number is negative in C++, hence the second step: with 8 rows,
    // -1 gives (-1 + 8) % 8 = 7 and 8 gives 0, so the focus wraps at both ends.
    focus_ = ((row % n) + n) % n;
    for (int k = 0; k < n; ++k)
        if (engine::alive(Rows[static_cast<size_t>(k)]))
            if (auto* img = Rows[static_cast<size_t>(k)]->get_component<engine::Image>())
                img->color = k == focus_ ? FocusColor : RowColor;
}

void SettingsPanel::refresh() {
    for (int k = 0; k < GameSettings::kCount && k < static_cast<int>(Values.size()); ++k) {
        engine::GameObject* o = Values[static_cast<size_t>(k)];
        if (!engine::alive(o)) continue;
        const GameSettings::Id id = SettingOf(k);
        // Music shows the same figure that change tests for the toggle, so the row and the menu's
        // control agree.
        const int v =
            id == GameSettings::Id::MusicVolume ? GameSettings::music_heard() : GameSettings::get(id);
        if (auto* t = o->get_component<engine::Text>()) t->set_text(GameSettings::describe(id, v));
    }
}

void SettingsPanel::update() {
    if (!open()) return;
    using engine::Input;
    if (Input::get_button_down("Up")) set_focus(focus_ - 1);
    if (Input::get_button_down("Down")) set_focus(focus_ + 1);
    if (Input::get_button_down("Left")) Decrease(focus_);
    if (Input::get_button_down("Right")) Increase(focus_);
    if (Input::get_button_down("Submit")) Press(focus_);
    // Submit on the back row may have closed the panel a line earlier, so open is asked again.
    if (open() && Input::get_button_down("Escape")) Close();
}
