#pragma once
// The interface system: it keeps the canvases, runs the graphics' fades (after the per-frame
// hooks, in game or unscaled time as each fade asks), keeps the buttons' colours, hands pointers
// (touches, the mouse) to the controls under them, and tells the desktop build what to draw.
//
// Draw order: canvases by sort order (ties: the canvas enabled later on top); within a canvas
// depth first, parents before children, later siblings on top. A pointer goes to the top-most
// graphic that takes touches under it, and from there to the nearest enabled control at or above
// that graphic's object; the control takes it only if it is clickable.
//
// Screen points are in pixels with the origin at the upper left corner and y down; canvas units
// have the origin at the lower left corner and y up (see RectTransform).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/engine.h"
#include "engine/math/mathf.h"
#include "engine/ui/canvasgroup.h"
#include "engine/ui/graphic.h"
#include "engine/ui/recttransform.h"
#include "engine/ui/text.h"
#include "engine/ui/uicontrol.h"

namespace engine {

class Button;
class Canvas;
class Sprite;

// One visible graphic, as the desktop build draws it.
struct UiDrawItem {
    const GameObject* object = nullptr;
    const Graphic* graphic = nullptr;
    GraphicKind kind = GraphicKind::Image;
    UiRect rect;                        // screen pixels; x, y is the upper left corner
    Color color;                        // tint, fade and group opacities applied
    const Sprite* sprite = nullptr;     // image sprite or raw image texture; null: a plain rectangle
    const std::string* text = nullptr;  // texts only
    float font_pixels = 0;              // texts: the font size in screen pixels
    TextAlignment alignment = TextAlignment::UpperLeft;
    bool bold = false;
};

class UiSystem : public System {
public:
    UiSystem();
    ~UiSystem() override;
    // The running engine's interface system, or null.
    static UiSystem* find();

    // Lets go of pointers whose control can no longer be touched.
    void begin_frame() override;
    // Buttons whose shortcut went down this frame are clicked.
    void after_input() override;
    // Fades and button colours; the input layer's device gate.
    void after_update() override;
    // Whether the scene's on-screen controls can be touched now (true when it has none). While they
    // cannot (hidden, see-through or untouchable), the keyboard, mouse and gamepad reach the game no
    // more than touches do: only the shortcuts of controls that can be pressed, and "Escape", pass.
    bool touch_controls_usable() const { return controls_usable_; }

    // The screen the pointers and canvas layout refer to (headless: 1280 x 720).
    void set_screen_size(math::Vec2 pixels) { screen_ = pixels; }
    math::Vec2 screen_size() const { return screen_; }

    // Pointers, as the desktop build (and tests) feed them: `id` tells fingers apart.
    void pointer_down(int id, math::Vec2 screen);
    void pointer_move(int id, math::Vec2 screen);
    void pointer_up(int id, math::Vec2 screen);
    // The control following pointer `id`, if any.
    UiControl* pointer_control(int id) const;

    // The top-most graphic that takes touches at a screen point, and the control it leads to.
    const Graphic* hit_test(math::Vec2 screen) const;
    UiControl* control_at(math::Vec2 screen) const;
    // Whether a touch at the control's centre reaches it: nothing drawn over it there takes touches.
    // A button's shortcut clicks it only then, so a key does not press what a panel covers.
    bool uncovered(const UiControl& control) const;

    // Every visible graphic in draw order, for a screen of `screen` pixels.
    void draw_list(math::Vec2 screen, std::vector<UiDrawItem>& out) const;

    // An object's rectangle in its canvas's units, or in screen pixels (upper left origin) on the
    // current screen; nothing when it is not below an enabled canvas.
    std::optional<UiRect> canvas_rect(const GameObject& object) const;
    std::optional<UiRect> screen_rect(const GameObject& object) const;
    // The enabled canvas at the top of an object's interface tree.
    const Canvas* root_canvas(const GameObject& object) const;
    // What a probe reports: an interface object is visible while its canvas is enabled and the
    // groups above it leave some opacity; any other object is visible.
    bool visible(const GameObject& object) const;

    // The script command "click NAME": the first control named NAME, else the first button whose
    // click calls the operation NAME (active ones first), pressed and released at its centre.
    enum class ClickResult { Clicked, NotClickable, NotFound };
    ClickResult click(std::string_view name, std::string* detail);
    // Presses and releases a control at its centre, as a touch would; false if it is not clickable.
    bool click_control(UiControl& control);

    // Registration by the components.
    void add_canvas(Canvas* canvas);
    void remove_canvas(Canvas* canvas);
    void add_fade(Graphic* graphic);
    void remove_fade(Graphic* graphic);
    void add_button(Button* button);
    void remove_button(Button* button);
    void release_control(UiControl* control);

    size_t canvas_count() const { return canvases_.size(); }
    size_t fade_count() const { return fades_.size(); }

private:
    std::vector<const Canvas*> sorted_roots() const;
    PointerEvent event_for(const UiControl& control, int id, math::Vec2 screen) const;

    math::Vec2 screen_{1280.0f, 720.0f};
    std::vector<Canvas*> canvases_;
    std::vector<Graphic*> fades_;
    std::vector<Button*> buttons_;
    std::map<int, UiControl*> pointers_;
    bool controls_usable_ = true;
    // The on-screen touch controls under the canvases, found again only when the canvases or the
    // hierarchy changed.
    std::vector<const UiControl*> touch_controls_;
    std::vector<Canvas*> touch_canvases_;
    uint64_t touch_version_ = 0;

    void update_device_gate();
    const std::vector<const UiControl*>& touch_controls();
};

// The interface's script command (click) and the probe's visibility rule. Installed by every
// UiSystem; safe to call again.
void install_ui_script_commands();

}  // namespace engine
