#pragma once
// "SettingsPanel": the player's settings panel, the same in the main menu and over the level's pause
// panel. A row for each setting (music and effects volume, look speed for the mouse and gamepad and
// for the touch look pad, invert vertical look, vibration, graphics quality) with - and + controls,
// a back row, and the key bindings in use. Every change is stored and applied at once.
//
// Keyboard and gamepad: Up / Down move the focus between the rows, Left / Right change the focused
// setting, Submit presses the focused row (the next value of a setting, or back), Escape goes back.
// While the panel is open the game's time stands still, so the keys that move the focus do not walk
// the player; closing gives back the time scale it found.
//
// It applies the stored settings when its scene starts, so each scene runs with them.

#include <string>
#include <vector>

#include "engine/audio/audiosource.h"
#include "engine/core/core.h"

class SettingsPanel : public engine::Component {
public:
    engine::GameObject* Panel = nullptr;        // what Open shows and Close hides
    std::vector<engine::GameObject*> Rows;      // a row's background for each setting, then back
    std::vector<engine::GameObject*> Values;    // the value's text of each setting's row
    engine::GameObject* Bindings = nullptr;     // text: each action and the keys that do it
    engine::AudioSource* ClickSound = nullptr;  // an effect played on each change
    engine::Color FocusColor{0.23f, 0.37f, 0.55f, 1.0f};
    engine::Color RowColor{0.1f, 0.15f, 0.23f, 0.85f};

    void awake() override;
    void update() override;

    void Open();
    void Close();
    void Decrease(int row);
    void Increase(int row);
    // Submit on a row: the next value of a setting, or back.
    void Press(int row);

    int focus() const { return focus_; }
    bool open() const;
    // Each action the player has and the keys bound to it, one line each ("Jump: Space, Pad A").
    static std::string binding_lines();

private:
    void change(int row, int steps);
    void set_focus(int row);
    void refresh();
    int back_row() const { return static_cast<int>(Rows.size()) - 1; }

    int focus_ = 0;
    float saved_time_scale_ = 1.0f;
    bool holding_time_ = false;
};
