// The player's per-frame cost on a plain floor, walking in a circle while turning the view: the
// per-frame hooks of the movement and look components with the one character move, the hooks of
// every active component of the player template (the weapon selector and the weapon in hand
// included), and the whole engine frame around it (input, physics step, the two animators, the
// sound sources, the pain flash fade).

#include <benchmark/benchmark.h>
#include <stdexcept>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/animationsystem.h"
#include "engine/audio/audiosystem.h"
#include "engine/core/core.h"
#include "engine/input/inputsystem.h"
#include "engine/physics/boxcollider.h"
#include "engine/physics/physicsworld.h"
#include "engine/ui/uisystem.h"

namespace {

class PlayerOnAFloor {
public:
    PlayerOnAFloor() {
        engine::Log::set_stderr_enabled(false);
        engine_ = std::make_unique<engine::Engine>();
        engine::InputConfig cfg;
        if (engine::Status s = engine::InputConfig::load_bundled(&cfg); !s)
            throw std::runtime_error(s.message());
        input_ = engine_->add_system(std::make_unique<engine::InputSystem>(cfg));
        engine_->add_system(std::make_unique<engine::PhysicsWorld>());
        engine_->add_system(std::make_unique<engine::AnimationSystem>());
        engine_->add_system(std::make_unique<engine::AudioSystem>(engine::make_audio_backend(true)));
        engine_->add_system(std::make_unique<engine::UiSystem>());
        engine_->load_empty_scene("Bench");
        engine::GameObject* floor = engine::create_object("Floor");
        floor->transform().set_position({0, -0.5f, 0});
        floor->add_component<engine::BoxCollider>()->set_size({200, 1, 200});
        const auto* tpl = engine::Assets::get<engine::Template>("player/player").value_or(nullptr);
        player_ = engine::instantiate(tpl, {0, 0, 0}, engine::math::identity());
        // Walk forwards while turning: a circle of about 6 units.
        input_->script_source().set_axis("Vertical", 1);
        input_->script_source().set_axis("Mouse X", 0.1f);
        engine_->run_for(2.0);
    }
    ~PlayerOnAFloor() {
        engine_.reset();
        engine::Log::set_stderr_enabled(true);
    }

    // One frame of the hooks of `classes` (every class when empty), in the order the engine runs them.
    void select(const std::set<std::string>& classes) {
        updaters_.clear();
        late_.clear();
        collect(player_, classes);
    }
    void hooks() {
        for (engine::Component* c : updaters_) c->update();
        for (engine::Component* c : late_) c->late_update();
    }
    void frame() { engine_->step(); }
    size_t components() const { return updaters_.size() + late_.size(); }
    bool alive() const { return engine::alive(player_); }

private:
    void collect(engine::GameObject* o, const std::set<std::string>& classes) {
        if (!o->active_in_hierarchy()) return;  // the engine runs no hooks there
        for (engine::Component* c : o->components()) {
            if (!c->enabled() || (!classes.empty() && !classes.count(c->class_name()))) continue;
            if (c->class_info().has_update()) updaters_.push_back(c);
            if (c->class_info().has_late_update()) late_.push_back(c);
        }
        for (engine::GameObject* child : o->children()) collect(child, classes);
    }

    std::unique_ptr<engine::Engine> engine_;
    engine::InputSystem* input_ = nullptr;
    engine::GameObject* player_ = nullptr;
    std::vector<engine::Component*> updaters_, late_;
};

void run_hooks(benchmark::State& state, const std::set<std::string>& classes) {
    PlayerOnAFloor p;
    p.select(classes);
    for (auto _ : state) p.hooks();
    state.counters["components"] = static_cast<double>(p.components());
    if (!p.alive()) state.SkipWithError("the player fell or died");
}

// Goal: at most 30 us a frame.
void BM_PlayerMoveAndLook(benchmark::State& state) {
    run_hooks(state, {"playercontroller", "playerrotate", "camerarotate", "gunsway", "smoothLookAt"});
}
BENCHMARK(BM_PlayerMoveAndLook)->Unit(benchmark::kMicrosecond);

void BM_PlayerTemplateHooks(benchmark::State& state) {
    run_hooks(state, {});
}
BENCHMARK(BM_PlayerTemplateHooks)->Unit(benchmark::kMicrosecond);

void BM_PlayerEngineFrame(benchmark::State& state) {
    PlayerOnAFloor p;
    for (auto _ : state) p.frame();
    if (!p.alive()) state.SkipWithError("the player fell or died");
}
BENCHMARK(BM_PlayerEngineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
