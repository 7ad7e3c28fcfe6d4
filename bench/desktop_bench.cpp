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
        std::string error;
        window_ = engine::Window::open(wo, &error);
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

    // A menu-like interface: a full-screen backdrop, panels, 24 buttons with labels, and texts.
    void add_interface() {
        auto* canvas = engine::create_object("Canvas");
        canvas->add_component<engine::Canvas>();
        auto rect = [](engine::GameObject* o, Vec2 min, Vec2 max, Vec2 pos, Vec2 size) {
            auto* rt = o->add_component<engine::RectTransform>();
            rt->anchor_min = min;
            rt->anchor_max = max;
            rt->anchored_position = pos;
            rt->size_delta = size;
        };
        auto* backdrop = engine::create_object("Backdrop", &canvas->transform());
        rect(backdrop, Vec2(0), Vec2(1), Vec2(0), Vec2(0));
        backdrop->add_component<engine::Image>()->color = engine::Color(0, 0, 0, 0.3f);
        for (int i = 0; i < 24; ++i) {
            auto* b = engine::create_object("Btn" + std::to_string(i), &canvas->transform());
            rect(b, Vec2(0.5f), Vec2(0.5f),
                 Vec2(-450.0f + 300.0f * static_cast<float>(i % 4), -250.0f + 80.0f * (i / 4)),
                 Vec2(260, 64));
            b->add_component<engine::Image>()->color = engine::Color(0.1f, 0.15f, 0.2f, 0.9f);
            b->add_component<engine::Button>();
            auto* label = engine::create_object("Label", &b->transform());
            rect(label, Vec2(0), Vec2(1), Vec2(0), Vec2(0));
            auto* t = label->add_component<engine::Text>();
            t->load_text("Button number " + std::to_string(i));
            t->font_size = 26;
            t->alignment = engine::TextAlignment::MiddleCenter;
        }
        for (int i = 0; i < 4; ++i) {
            auto* t = engine::create_object("Line" + std::to_string(i), &canvas->transform());
            rect(t, Vec2(0, 1), Vec2(1, 1), Vec2(0, -40.0f - 40.0f * static_cast<float>(i)), Vec2(-40, 40));
            auto* text = t->add_component<engine::Text>();
            text->load_text("A dialog line that the typewriter shows letter by letter, number " +
                            std::to_string(i));
            text->font_size = 22 + 4 * i;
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

// A frame with no camera, with and without a menu-like interface over it: the difference is what
// the interface costs a frame.
void BM_DesktopInterface(benchmark::State& state) {
    const bool with_interface = state.range(0) != 0;
    DesktopScene s(with_interface);
    if (!s.error().empty()) {
        state.SkipWithError(s.error().c_str());
        return;
    }
    if (with_interface) s.add_interface();
    run_frames(state, s);
    state.counters["items"] = s.renderer().stats().interface_items;
    state.counters["ui_draw_calls"] = s.renderer().stats().interface_draw_calls;
}
BENCHMARK(BM_DesktopInterface)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
