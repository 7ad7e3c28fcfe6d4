/*
 * Sets up the engine state that the interface tests share and builds their objects. The base SetUp
 * must run first, since the systems are added to its engine, which owns them; the fixture keeps
 * plain pointers. The canvas and the call target follow, because rect() falls back on the one and
 * button() binds to the other.
 */
#include "uifixture.h"

#include <algorithm>

#include "engine/core/registry.h"

namespace uitest {

// Button calls find these operations by name, so the strings must match those used in button().
NS_REGISTER(UiTarget) {
    c.op("Ping", &UiTarget::Ping);
    c.op("Count", &UiTarget::Count);
    c.op("Say", &UiTarget::Say);
}

void UiFixture::SetUp() {
    EngineFixture::SetUp();
    engine::InputConfig cfg;
    ASSERT_TRUE(engine::InputConfig::load_bundled(&cfg).is_ok());
    input_ = engine_->add_system(std::make_unique<engine::InputSystem>(cfg));
    ui_ = engine_->add_system(std::make_unique<engine::UiSystem>());
    canvas_ = make("Canvas");
    canvas_->add_component<engine::Canvas>();
    target_ = make("Logic")->add_component<UiTarget>();
}

engine::GameObject* UiFixture::rect(const std::string& name, engine::GameObject* parent, Vec2 pos, Vec2 size,
                                    Vec2 anchor) {
    engine::GameObject* o = make(name, parent ? parent : canvas_);
    auto* rt = o->add_component<engine::RectTransform>();
    // Equal anchors leave no span to stretch over, so size_delta is the object's actual size.
    rt->anchor_min = rt->anchor_max = anchor;
    rt->anchored_position = pos;
    rt->size_delta = size;
    return o;
}

engine::Button* UiFixture::button(const std::string& name, engine::GameObject* parent, Vec2 pos, Vec2 size,
                                  bool bind) {
    engine::GameObject* o = rect(name, parent, pos, size);
    o->add_component<engine::Image>();
    auto* b = o->add_component<engine::Button>();
    if (bind) b->on_click.push_back(engine::UiCall{&target_->game_object(), "UiTarget", "Ping", {}});
    return b;
}

Vec2 UiFixture::centre(const engine::GameObject* o) const {
    auto r = ui_->screen_rect(*o);
    EXPECT_TRUE(r.has_value()) << o->path();
    // Without a rectangle the failure is recorded and the test goes on with a point outside the
    // screen.
    return r ? r->center() : Vec2(-1, -1);
}

void UiFixture::tap_at(Vec2 screen, int id) {
    ui_->pointer_down(id, screen);
    ui_->pointer_up(id, screen);
}

// Counts log entries, so one that contains the fragment twice counts once.
size_t UiFixture::log_count(const std::string& fragment) const {
    return std::count_if(log_.begin(), log_.end(),
                         [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
}

void UiAssetsFixture::SetUp() {
    UiFixture::SetUp();
    engine::Assets::set_root(dir_.path());
    engine::Assets::clear();
}

// The assets root is shared by all tests in the process, so it is put back and the assets loaded
// from the temporary folder are dropped.
void UiAssetsFixture::TearDown() {
    UiFixture::TearDown();
    engine::Assets::set_root(std::filesystem::path(NS_SOURCE_DIR) / "assets");
    engine::Assets::clear();
}

}  // namespace uitest
