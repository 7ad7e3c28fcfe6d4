// The desktop renderer, offscreen (SDL's offscreen driver through EGL, Mesa's software renderer here):
// a scene of 1,000 primitive meshes and 8 lights at 1280 x 720, and the cost of the interface.
// Run with LP_NUM_THREADS=2 (and taskset -c 0,1) to see a two-core machine. Frames follow each
// other as in the windowed loop: the renderer lets the GPU draw one frame while the next is
// prepared, so the time per frame is the frame rate's, and cpu_ms is the processor time a frame
// costs over every thread (the software renderer's included).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/gl/glrenderer.h"
#include "engine/render/light.h"
#include "engine/render/meshrenderer.h"
#include "engine/render/renderworld.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/recttransform.h"
#include "engine/ui/text.h"
#include "engine/ui/uisystem.h"

namespace {

using engine::math::Vec2;
using engine::math::Vec3;

class DesktopScene {
public:
    explicit DesktopScene(bool interface) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        engine::Log::set_stderr_enabled(false);
        engine::WindowOptions wo;
        wo.offscreen = true;
        wo.vsync = false;
        auto opened = engine::Window::open(wo);
        const std::string error = opened.message();
        if (opened) window_ = std::move(opened).value();
        if (!window_) {
            error_ = "no offscreen context: " + error;
            return;
        }
        engine_ = std::make_unique<engine::Engine>();
        world_ = engine_->add_system(std::make_unique<engine::RenderWorld>());
        if (interface) engine_->add_system(std::make_unique<engine::UiSystem>());
        renderer_ = engine_->add_system(std::make_unique<engine::GlRenderer>());
        if (engine::Status s = renderer_->init_context(); !s) {
            error_ = s.message();
            return;
        }
        renderer_->set_present(true);
        world_->set_screen_size(1280, 720);
        engine_->load_empty_scene("Bench");
    }
    ~DesktopScene() {
        if (renderer_) renderer_->release_context();
        engine_.reset();
        window_.reset();
    }

    const std::string& error() const { return error_; }
    engine::GlRenderer& renderer() { return *renderer_; }

    // A night yard as the player sees it: `count` primitives of every kind on the ground ahead
    // (the ground is one of them), a camera at eye height with a torch, a moon, and lamps along
    // the way: `lights` lights in all.
    void add_field(int count, int lights) {
        auto* cam = engine::create_object("MainCamera");
        cam->set_tag("MainCamera");
        cam->transform().set_position(Vec3(0, 1.7f, -4));
        cam->transform().set_euler_angles(Vec3(8, 0, 0));
        cam->add_component<engine::Camera>()->far_clip = 200;
        auto* torch = engine::create_object("Torch", &cam->transform());
        auto* spot = torch->add_component<engine::Light>();
        spot->type = engine::LightType::Spot;
        spot->range = 22;
        spot->spot_angle = 45;
        spot->intensity = 2;
        auto* moon = engine::create_object("Moon");
        moon->transform().set_euler_angles(Vec3(50, -30, 0));
        auto* m = moon->add_component<engine::Light>();
        m->type = engine::LightType::Directional;
        m->intensity = 0.2f;
        for (int i = 0; i < lights - 2; ++i) {
            auto* o = engine::create_object("Lamp" + std::to_string(i));
            o->transform().set_position(Vec3(i % 2 ? 4.0f : -4.0f, 3, 3.0f + 6.0f * static_cast<float>(i)));
            auto* l = o->add_component<engine::Light>();
            l->range = 9;
            l->intensity = 2;
            l->color = engine::Color(1.0f, 0.7f, 0.4f, 1);
        }
        auto* ground = engine::create_object("Ground")->add_component<engine::MeshRenderer>();
        engine::Primitive plane;
        plane.type = engine::PrimitiveType::Plane;
        plane.size = Vec3(120, 1, 120);
        ground->set_primitive(plane);
        const engine::PrimitiveType kinds[] = {
            engine::PrimitiveType::Box,     engine::PrimitiveType::Sphere, engine::PrimitiveType::Cylinder,
            engine::PrimitiveType::Capsule, engine::PrimitiveType::Cone,   engine::PrimitiveType::Box};
        const int columns = 40;
        for (int i = 1; i < count; ++i) {
            auto* o = engine::create_object("Thing" + std::to_string(i));
            // Rows ahead of the camera, leaving a path down the middle.
            const int col = i % columns, row = i / columns;
            const float x = (col < columns / 2 ? -2.0f : 2.0f) + 1.2f * static_cast<float>(col - columns / 2);
            o->transform().set_position(Vec3(x, 0.5f, 1.5f * static_cast<float>(row)));
            o->transform().set_euler_angles(Vec3(0, static_cast<float>(i * 37 % 360), 0));
            o->transform().set_local_scale(Vec3(0.6f));
            auto* r = o->add_component<engine::MeshRenderer>();
            engine::Primitive p;
            p.type = kinds[i % 6];
            p.height = 1;
            r->set_primitive(p);
            r->material().color = engine::Color(0.3f + 0.1f * static_cast<float>(i % 5), 0.35f, 0.3f, 1);
        }
    }

    // Interface objects under `parent`: a rectangle anchored at `min`..`max` of it, `pos` from there.
    engine::GameObject* panel(const std::string& name, engine::GameObject* parent, Vec2 min, Vec2 max,
                              Vec2 pos, Vec2 size, engine::Color color) {
        auto* o = engine::create_object(name, &parent->transform());
        auto* rt = o->add_component<engine::RectTransform>();
        rt->anchor_min = min;
        rt->anchor_max = max;
        rt->anchored_position = pos;
        rt->size_delta = size;
        o->add_component<engine::Image>()->color = color;
        return o;
    }
    void label(engine::GameObject* parent, const std::string& text, int size) {
        auto* o = engine::create_object("Label", &parent->transform());
        auto* rt = o->add_component<engine::RectTransform>();
        rt->anchor_min = Vec2(0);
        rt->anchor_max = Vec2(1);
        rt->size_delta = Vec2(0);
        auto* t = o->add_component<engine::Text>();
        t->load_text(text);
        t->font_size = size;
        t->alignment = engine::TextAlignment::MiddleCenter;
    }
    engine::GameObject* canvas() {
        auto* c = engine::create_object("Canvas");
        c->add_component<engine::Canvas>();
        return c;
    }

    // What play shows over the level: the move stick and its knob, eight touch buttons with
    // labels, a crosshair, a health bar and two lines of text.
    void add_hud() {
        auto* c = canvas();
        const engine::Color control(1, 1, 1, 0.25f), strong(1, 1, 1, 0.6f);
        auto* stick = panel("Stick", c, Vec2(0), Vec2(0), Vec2(160, 160), Vec2(200, 200), control);
        panel("Knob", stick, Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(80, 80), strong);
        const char* names[] = {"FIRE", "JUMP", "CROUCH", "RELOAD", "AIM", "TORCH", "GUN", "BAG"};
        for (int i = 0; i < 8; ++i) {
            auto* b = panel(names[i], c, Vec2(1, 0), Vec2(1, 0),
                            Vec2(-100.0f - 130.0f * static_cast<float>(i % 3), 100.0f + 130.0f * (i / 3)),
                            Vec2(110, 110), control);
            label(b, names[i], 20);
        }
        panel("Crosshair", c, Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(12, 12), strong);
        panel("HealthBack", c, Vec2(0, 1), Vec2(0, 1), Vec2(180, -40), Vec2(300, 20),
              engine::Color(0, 0, 0, 0.5f));
        panel("Health", c, Vec2(0, 1), Vec2(0, 1), Vec2(160, -40), Vec2(260, 14),
              engine::Color(0.8f, 0.1f, 0.1f, 1));
        auto* ammo = panel("Ammo", c, Vec2(1, 1), Vec2(1, 1), Vec2(-120, -40), Vec2(200, 40),
                           engine::Color(0, 0, 0, 0));
        label(ammo, "12 / 48", 28);
        auto* line = panel("Dialog", c, Vec2(0.5f, 0), Vec2(0.5f, 0), Vec2(0, 330), Vec2(900, 60),
                           engine::Color(0, 0, 0, 0.4f));
        label(line, "Find the keys to the boat before the thing in the woods finds you.", 24);
    }

    // A menu: a full-screen backdrop, 24 buttons with labels, and four lines of text.
    void add_menu() {
        auto* c = canvas();
        panel("Backdrop", c, Vec2(0), Vec2(1), Vec2(0), Vec2(0), engine::Color(0, 0, 0, 0.3f));
        for (int i = 0; i < 24; ++i) {
            auto* b = panel("Btn" + std::to_string(i), c, Vec2(0.5f), Vec2(0.5f),
                            Vec2(-450.0f + 300.0f * static_cast<float>(i % 4), -250.0f + 80.0f * (i / 4)),
                            Vec2(260, 64), engine::Color(0.1f, 0.15f, 0.2f, 0.9f));
            b->add_component<engine::Button>();
            label(b, "Button number " + std::to_string(i), 26);
        }
        for (int i = 0; i < 4; ++i) {
            auto* t = panel("Line" + std::to_string(i), c, Vec2(0, 1), Vec2(1, 1),
                            Vec2(0, -40.0f - 40.0f * static_cast<float>(i)), Vec2(-40, 40),
                            engine::Color(0, 0, 0, 0));
            label(t, "A dialog line that the typewriter shows letter by letter, number " + std::to_string(i),
                  22 + 4 * i);
        }
    }

    // A frame as the windowed loop makes it: drawn and shown, the GPU left to finish it while the
    // next one is prepared (the renderer waits for it before drawing the next).
    void frame() {
        renderer_->render();
        window_->swap();
    }
    void finish() { renderer_->finish(); }

private:
    std::string error_;
    std::unique_ptr<engine::Window> window_;
    std::unique_ptr<engine::Engine> engine_;
    engine::RenderWorld* world_ = nullptr;
    engine::GlRenderer* renderer_ = nullptr;
};

// Processor time of the whole process (every thread, the software renderer's included), seconds.
double process_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Frames, timing each one's processor time too: on a busy machine the wall clock shows the other
// processes as well; the processor time is what the frame costs, over every core it used.
void run_frames(benchmark::State& state, DesktopScene& s) {
    s.frame();
    s.finish();
    const double start = process_seconds();
    for (auto _ : state) s.frame();
    s.finish();
    const double frames = static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["cpu_ms"] = (process_seconds() - start) / frames * 1e3;
}

void report_frames(benchmark::State& state, DesktopScene& s) {
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    const auto& st = s.renderer().stats();
    state.counters["drawn"] = st.instances;
    state.counters["culled"] = st.culled;
    state.counters["draw_calls"] = st.draw_calls;
    state.counters["lights"] = st.lights;
}

// 1,000 meshes (999 primitives and the ground) with 8 lights, at 1280 x 720.
void BM_DesktopMeshesAndLights(benchmark::State& state) {
    DesktopScene s(false);
    if (!s.error().empty()) {
        state.SkipWithError(s.error().c_str());
        return;
    }
    s.add_field(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    run_frames(state, s);
    report_frames(state, s);
}
BENCHMARK(BM_DesktopMeshesAndLights)->Args({1000, 8})->Unit(benchmark::kMillisecond)->UseRealTime();

// A frame with no camera: bare, with the interface of play over it, and with a menu over it. The
// difference from the bare frame is what the interface costs a frame; "CPU" is the game thread's
// share (laying out and handing over the interface), cpu_ms counts the software renderer's filling
// of its pixels too.
void BM_DesktopInterface(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    DesktopScene s(which != 0);
    if (!s.error().empty()) {
        state.SkipWithError(s.error().c_str());
        return;
    }
    if (which == 1) s.add_hud();
    if (which == 2) s.add_menu();
    run_frames(state, s);
    state.counters["items"] = s.renderer().stats().interface_items;
    state.counters["ui_draw_calls"] = s.renderer().stats().interface_draw_calls;
}
BENCHMARK(BM_DesktopInterface)
    ->ArgName("none_hud_menu")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
