// The interface's per-frame cost for a level HUD of about 60 controls with two fades running:
// the system's own update (fades, button colours), building the draw list, hit testing a touch,
// and a whole engine frame with nothing but the HUD in the scene.

#include <benchmark/benchmark.h>
#include <stdexcept>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/input/inputsystem.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvasgroup.h"
#include "engine/ui/image.h"
#include "engine/ui/rawimage.h"
#include "engine/ui/recttransform.h"
#include "engine/ui/text.h"
#include "engine/ui/touchbutton.h"
#include "engine/ui/touchjoystick.h"
#include "engine/ui/touchlookpad.h"
#include "engine/ui/uisystem.h"

namespace {

using engine::GameObject;
using engine::math::Vec2;

// Owns an engine with just the input and interface systems and a scene holding the HUD. The
// constructor loads the scene, builds the controls and steps once, so first-frame work stays out
// of the timings. Each benchmark makes its own Hud, so fades and button states do not carry over
// from one to another.
class Hud {
public:
    Hud() {
        engine::Log::set_stderr_enabled(false);
        engine_ = std::make_unique<engine::Engine>();
        engine::InputConfig cfg;
        if (engine::Status s = engine::InputConfig::load_bundled(&cfg); !s)
            throw std::runtime_error(s.message());
        engine_->add_system(std::make_unique<engine::InputSystem>(cfg));
        ui_ = engine_->add_system(std::make_unique<engine::UiSystem>());
        engine_->load_empty_scene("Hud");
        build();
        engine_->step();
    }
    ~Hud() { engine::Log::set_stderr_enabled(true); }

    // Keeps both fades running, as the pain flash does while the player is hurt.
    void keep_fading() {
        // A finished fade is restarted towards the opposite end: alpha above 0.5 goes to 0,
        // otherwise to 1. The flash takes 0.5 s and the hint 2 s, so they turn round at different
        // moments. Call this before each update, or the fades run out and the benchmark measures
        // an idle HUD.
        if (!flash_->fading()) flash_->cross_fade_alpha(flash_->alpha() > 0.5f ? 0.0f : 1.0f, 0.5f, false);
        if (!hint_->fading()) hint_->cross_fade_alpha(hint_->alpha() > 0.5f ? 0.0f : 1.0f, 2.0f, true);
    }

    engine::Engine& engine() { return *engine_; }
    engine::UiSystem& ui() { return *ui_; }
    size_t controls() const { return controls_; }

private:
    // Minimum and maximum anchor are the same point, so a caller gives one anchor, an offset from
    // it and a size. A null parent makes a root object. Nothing is counted here: plain containers
    // such as ControlPanel stay out of controls_, and callers that add something visible count it
    // themselves.
    GameObject* node(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
        GameObject* o = engine::create_object(name, parent ? &parent->transform() : nullptr);
        auto* rt = o->add_component<engine::RectTransform>();
        rt->anchor_min = rt->anchor_max = anchor;
        rt->anchored_position = pos;
        rt->size_delta = size;
        return o;
    }
    GameObject* image(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
        GameObject* o = node(name, parent, anchor, pos, size);
        o->add_component<engine::Image>();
        controls_++;
        return o;
    }
    engine::Text* text(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pos, const char* s) {
        auto* t = node(name, parent, anchor, pos, {200, 40})->add_component<engine::Text>();
        t->set_text(s);
        // Labels are taken out of hit testing, which leaves a touch on a button's caption to the
        // button's own image.
        t->raycast_target = false;
        controls_++;
        return t;
    }
    // Adds two to the control count, one for the image and one for the label. The click handler
    // sets the button's own object active, so a click would not change what is shown.
    void button(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pos) {
        GameObject* o = image(name, parent, anchor, pos, {160, 60});
        auto* b = o->add_component<engine::Button>();
        b->on_click.push_back(engine::UiCall{o, "GameObject", "set_active", engine::Value(true)});
        text(name + "Label", o, {0.5f, 0.5f}, {0, 0}, "Label");
    }

    // Creates 60 counted controls: the flash, 4 touch images, 7 labelled buttons (14), 4 counters,
    // 5 cartridges, 3 icons, 5 weapon icons, the aim mark, the dialog with its text and button
    // (4), the hint, and 6 hidden panels of 3 each (18). Changing any row changes the load, so
    // timings from before and after no longer compare.
    void build() {
        GameObject* canvas = engine::create_object("Canvas");
        canvas->add_component<engine::Canvas>();
        flash_ =
            node("PainFlash", canvas, {0.5f, 0.5f}, {0, 0}, {1280, 720})->add_component<engine::RawImage>();
        // The flash spans the whole 1280 x 720 layout, so it must not be a hit target or it could
        // take touches meant for the controls.
        flash_->raycast_target = false;
        controls_++;

        // On-screen controls: stick, look pad, fire, four toggles with labels.
        GameObject* panel = node("ControlPanel", canvas, {0.5f, 0.5f}, {0, 0}, {1280, 720});
        panel->add_component<engine::CanvasGroup>();
        GameObject* stick = image("MoveStick", panel, {0, 0}, {150, 150}, {200, 200});
        GameObject* knob = image("Knob", stick, {0.5f, 0.5f}, {0, 0}, {60, 60});
        // The stick refers to its knob's RectTransform, so the knob has to be created first.
        stick->add_component<engine::TouchJoystick>()->knob = knob->get_component<engine::RectTransform>();
        image("LookPad", panel, {0.75f, 0.5f}, {0, 0}, {640, 720})->add_component<engine::TouchLookPad>();
        image("Shotbtn", panel, {1, 0}, {-100, 100}, {120, 120})->add_component<engine::TouchButton>();
        for (const char* b : {"GunOff", "GunOn", "TourchOff", "TourchOn", "PauseBtn", "Jump", "Crouch"})
            button(b, panel, {1, 1}, {-100, -60});

        // Counters, icons and the cartridge row.
        text("healthtext", canvas, {0, 1}, {120, -30}, "100");
        text("ammotext", canvas, {1, 1}, {-120, -30}, "5 / 20");
        text("grenadetext", canvas, {1, 1}, {-120, -70}, "10");
        text("fpstext", canvas, {0, 0}, {60, 20}, "60");
        GameObject* carts = node("CartigesPanel", canvas, {1, 0}, {-300, 40}, {200, 40});
        // Centres run from 20 to 180 in steps of 40, which fits five 30-wide images into the
        // 200-wide row with gaps of 10.
        for (int i = 0; i < 5; ++i)
            image("Cartige" + std::to_string(i), carts, {0, 0.5f}, {20.0f + 40 * i, 0}, {30, 30});
        for (const char* icon : {"Steering", "Fuel", "Keys"})
            image(icon, canvas, {0, 1}, {60, -100}, {60, 60});
        for (int i = 0; i < 5; ++i)
            image("WeaponIcon" + std::to_string(i), canvas, {0.5f, 0.5f}, {120.0f * i, 0}, {100, 100});
        image("AIM", canvas, {0.5f, 0.5f}, {0, 0}, {24, 24});

        // The dialog, shown; the panels of the other states, hidden.
        GameObject* dialog = image("TextDialog", canvas, {0.5f, 0}, {0, 120}, {900, 160});
        text("DialogText", dialog, {0.5f, 0.5f}, {0, 0}, "Find the keys before the light fades.");
        button("TextOkBtn", dialog, {1, 0}, {-90, 40});
        hint_ =
            image("ObjectiveHint", canvas, {0.5f, 1}, {0, -80}, {400, 60})->get_component<engine::Image>();
        for (const char* p :
             {"Extralife", "GameOverPanel", "TheEnd", "LoadingCross", "AdsLoadingDialog", "Loading2"}) {
            GameObject* o = image(p, canvas, {0.5f, 0.5f}, {0, 0}, {700, 420});
            button(std::string(p) + "Home", o, {0.5f, 0}, {-120, 60});
            // Hidden only after its button is attached, so the whole panel goes inactive together.
            // These controls still count in controls_, leaving 42 of the 60 in active objects.
            o->set_active(false);
        }
    }

    std::unique_ptr<engine::Engine> engine_;
    // These three point at objects that live in the engine, so they are valid only as long as
    // engine_ is.
    engine::UiSystem* ui_ = nullptr;
    engine::RawImage* flash_ = nullptr;
    engine::Image* hint_ = nullptr;
    size_t controls_ = 0;
};

void BM_HudUpdate(benchmark::State& state) {
    Hud hud;
    for (auto _ : state) {
        hud.keep_fading();
        // Calls the interface system's hook directly, which leaves input and the rest of the
        // engine frame out. The restart check in keep_fading is inside the timed loop.
        hud.ui().after_update();
    }
    state.counters["controls"] = static_cast<double>(hud.controls());
    state.counters["fades"] = static_cast<double>(hud.ui().fade_count());
}
BENCHMARK(BM_HudUpdate);

void BM_HudDrawList(benchmark::State& state) {
    Hud hud;
    // Kept outside the loop so its storage can be reused between passes. The size after the last
    // pass becomes the "drawn" counter.
    std::vector<engine::UiDrawItem> items;
    for (auto _ : state) {
        hud.ui().draw_list({2400, 1080}, items);
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["drawn"] = static_cast<double>(items.size());
}
BENCHMARK(BM_HudDrawList);

void BM_HudHitTest(benchmark::State& state) {
    Hud hud;
    // Tests one fixed point on a HUD that is not stepped or faded between passes, so each pass
    // does the same lookup.
    for (auto _ : state) benchmark::DoNotOptimize(hud.ui().control_at({1180, 620}));
}
BENCHMARK(BM_HudHitTest);

void BM_HudEngineFrame(benchmark::State& state) {
    Hud hud;
    for (auto _ : state) {
        hud.keep_fading();
        hud.engine().step();
    }
}
BENCHMARK(BM_HudEngineFrame);

}  // namespace
