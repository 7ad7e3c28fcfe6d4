/*
 * Opens a window with an OpenGL context, builds an engine around it for each test, and turns
 * rendered frames into numbers a test can compare. SetUp goes from window to temporary assets
 * folder to engine systems to event pump, and TearDown takes them apart with the window after its
 * users. In between, a test loads a scene, posts events through events_, calls step to have them
 * handled and a frame run, then reads state or takes a picture. The coordinate helpers tell a test
 * where to aim an event or sample a pixel.
 */
#include "desktop/desktopfixture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "engine/input/inputconfig.h"
#include "engine/render/camera.h"
#include "engine/render/particlesystemupdater.h"

namespace desktoptest {

namespace fs = std::filesystem;

// The weights add up to 1, so the result stays within 0..255: pure green gives about 182. The
// caller keeps x and y inside the picture, as at() checks no bounds.
float Picture::luminance(int x, int y) const {
    const uint8_t* p = at(x, y);
    return 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
}

float Picture::mean_luminance(int x, int y, int half) const {
    double sum = 0;
    int n = 0;
    // Clipping keeps every read in bounds: around (0, 0) with half 2 it covers 0..2 each way, 9
    // pixels instead of 25. A square wholly outside leaves n at 0.
    for (int j = std::max(0, y - half); j <= std::min(height - 1, y + half); ++j)
        for (int i = std::max(0, x - half); i <= std::min(width - 1, x + half); ++i, ++n)
            sum += luminance(i, j);
    return n ? static_cast<float>(sum / n) : 0.0f;
}

float Picture::luminance_spread() const {
    double sum = 0, squares = 0;
    const double n = static_cast<double>(width) * height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double l = luminance(x, y);
            sum += l;
            squares += l * l;
        }
    const double mean = sum / n;
    // Half the pixels at 0 and half at 100 give 5000 - 2500, a spread of 50. Rounding can push an
    // even picture just below zero, which max stops before the root.
    return static_cast<float>(std::sqrt(std::max(0.0, squares / n - mean * mean)));
}

size_t Picture::distinct_colours() const {
    // Alpha stays out of the key, so pixels that differ only in alpha count as one colour.
    std::set<uint32_t> seen;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        seen.insert(static_cast<uint32_t>(rgba[i]) << 16 | static_cast<uint32_t>(rgba[i + 1]) << 8 |
                    rgba[i + 2]);
    return seen.size();
}

void DesktopFixture::SetUp() {
    // The offscreen driver needs no display; a test run may name another driver (x11 under Xvfb).
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The test window never has the focus; gamepads must still be heard.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    engine::Log::set_stderr_enabled(false);
    engine::Log::set_listener([this](std::string_view, std::string_view line) { log_.emplace_back(line); });

    engine::WindowOptions wo;
    wo.width = kWidth;
    wo.height = kHeight;
    wo.offscreen = true;
    wo.vsync = false;
    auto opened = engine::Window::open(wo);
    const std::string error = opened.message();
    if (opened) window_ = std::move(opened).value();
    // A run asked for one kind of context (NS_GL=es: the phone's OpenGL ES 3.0) tests only in that
    // kind, and fails rather than skips without it.
    const char* gl = std::getenv("NS_GL");
    // An empty NS_GL counts as unset.
    const bool asked = gl && *gl;
    // FAIL and GTEST_SKIP both return from SetUp here, with engine_ and assets_ still null;
    // TearDown allows for that.
    if (!window_ && asked) FAIL() << "NS_GL=" << gl << ": no such context can be made here: " << error;
    if (!window_) GTEST_SKIP() << "no OpenGL context can be made here: " << error;
    if (asked) {
        ASSERT_EQ(window_->context_kind(), std::string(gl) == "es" ? "OpenGL ES 3.0" : "OpenGL 3.3 core");
    }

    // A folder of its own lets a test add files under the assets root without touching the source
    // tree.
    assets_ = std::make_unique<nstest::TempDir>();
    const fs::path source = fs::path(NS_SOURCE_DIR);
    fs::create_directories(assets_->path() / "scenes");
    for (const auto& f : fs::directory_iterator(source / "tests/desktop/scenes"))
        fs::copy_file(f.path(), assets_->path() / "scenes" / f.path().filename());
    fs::create_directory_symlink(source / "assets/fonts", assets_->path() / "fonts");
    fs::create_directories(assets_->path() / "settings");
    fs::copy_file(source / "assets/settings/input.json", assets_->path() / "settings/input.json");
    engine::Assets::set_root(assets_->path());
    engine::Assets::clear();

    engine::InputConfig input;
    ASSERT_TRUE(engine::InputConfig::load_bundled(&input).is_ok());
    engine::EngineConfig cfg;
    cfg.headless = false;
    // The engine owns the systems; the raw pointers kept here are good only while engine_ lives.
    engine_ = std::make_unique<engine::Engine>(cfg);
    input_ = engine_->add_system(std::make_unique<engine::InputSystem>(std::move(input)));
    engine_->add_system(std::make_unique<engine::ParticleSystemUpdater>());
    ui_ = engine_->add_system(std::make_unique<engine::UiSystem>());
    world_ = engine_->add_system(std::make_unique<engine::RenderWorld>());
    renderer_ = engine_->add_system(std::make_unique<engine::GlRenderer>());
    engine::Status s = renderer_->init_context();
    ASSERT_TRUE(s.is_ok()) << s.message();
    renderer_->set_present(true);
    pump_ = std::make_unique<engine::EventPump>(*engine_, *window_);
    events_ = std::make_unique<engine::SyntheticEvents>(*window_);
}

void DesktopFixture::TearDown() {
    // The renderer lets go of its context while the window still exists. The pump and the event
    // source were built on the window, so they go before it.
    if (renderer_) renderer_->release_context();
    events_.reset();
    pump_.reset();
    engine_.reset();
    window_.reset();
    // The listener captures this fixture, so it must not outlast it.
    engine::Log::set_listener(nullptr);
    if (assets_) {
        engine::Assets::set_root(fs::path(NS_SOURCE_DIR) / "assets");
        engine::Assets::clear();
    }
}

engine::GameObject* DesktopFixture::named(const std::string& name) const {
    // With duplicate names the first match in scene order wins.
    for (engine::Scene* s : engine_->loaded_scenes())
        for (const auto& o : s->objects())
            if (!o->destroyed() && o->name() == name) return o.get();
    return nullptr;
}

engine::Status DesktopFixture::load(const std::string& scene) {
    return engine_->load_first_scene(scene);
}

void DesktopFixture::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        // Polling first lets events posted before the call act in this very frame.
        pump_->poll();
        engine_->step(1.0 / 60.0);
        pump_->apply_cursor();
    }
}

Picture DesktopFixture::picture() {
    Picture p;
    EXPECT_TRUE(renderer_->read_pixels(&p.rgba, &p.width, &p.height)) << "no frame was drawn";
    return p;
}

engine::math::Vec2 DesktopFixture::centre_pixels(const std::string& object) {
    engine::GameObject* o = named(object);
    EXPECT_NE(o, nullptr) << object;
    // ASSERT needs a void function, so a missing object is recorded as a failure and (0, 0)
    // returned.
    if (!o) return engine::math::Vec2(0.0f);
    auto r = ui_->screen_rect(*o);
    EXPECT_TRUE(r.has_value()) << object;
    return r ? r->center() : engine::math::Vec2(0.0f);
}

engine::math::Vec2 DesktopFixture::centre_in_window(const std::string& object) {
    int pw = 1, ph = 1, ww = 1, wh = 1;
    window_->drawable_size(&pw, &ph);
    window_->size(&ww, &wh);
    const engine::math::Vec2 c = centre_pixels(object);
    // With a drawable 1280 wide in a window 640 wide, pixel 400 becomes window x 200.
    return {c.x * static_cast<float>(ww) / static_cast<float>(pw),
            c.y * static_cast<float>(wh) / static_cast<float>(ph)};
}

engine::math::Vec2 DesktopFixture::pixel_of(engine::math::Vec3 world) {
    engine::Camera* cam = engine::Camera::main();
    EXPECT_NE(cam, nullptr);
    if (!cam) return engine::math::Vec2(0.0f);
    const engine::math::Vec3 v = cam->world_to_viewport_point(world);
    // Viewport y grows upwards and pixel rows downwards: v.y of 0.75 on a 360-high screen is row
    // 90.
    return {v.x * static_cast<float>(world_->screen_width()),
            (1.0f - v.y) * static_cast<float>(world_->screen_height())};
}

}  // namespace desktoptest
