/*
 * Drives the game one frame at a time and swaps scenes between frames' work. step() moves the
 * frame number and both running times only after everything else, so a whole frame sees one time.
 * A name given to request_scene_load waits for the end of the running frame, while the load
 * functions here replace the active scene at once. A second scene, made in the constructor,
 * survives these swaps and goes only with the engine. Engines may nest: each remembers the one
 * before it, so they must be destroyed in reverse order of creation.
 */
#include "engine/core/engine.h"

#include <algorithm>

#include "engine/automation/trace.h"
#include "engine/core/assets.h"
#include "engine/core/component.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/core/scene_builder.h"
#include "engine/core/scheduler.h"
#include "engine/core/template.h"
#include "engine/math/random.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
constexpr int kMaxPhysicsStepsPerFrame = 8;  // a long frame does not spiral into more work
}  // namespace

Engine& Engine::get() {
    if (!g_current) {
        Log::error("no engine is running");
        std::abort();
    }
    return *g_current;
}

// Null when there is no engine, where get() logs and aborts instead.
Engine* Engine::current() {
    return g_current;
}

// config_ is declared before dispatcher_ in the class, so it already holds the moved-in settings
// when dispatcher_ reads config_.repeatable. g_current is set before the rest of the body, so code
// called from there can already reach this engine.
Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      dispatcher_(config_.repeatable),
      scheduler_(std::make_unique<Scheduler>()),
      lifecycle_(std::make_unique<Lifecycle>()) {
    previous_ = g_current;
    g_current = this;
    Registry::finalize();
    Random::generator().reseed(config_.seed);
    if (!config_.assets_dir.empty()) Assets::set_root(config_.assets_dir);
    Dispatcher::set_current(&dispatcher_);
    Log::set_game_thread();
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad");
    clock_.fixed_delta = 0.02f;
}

Engine::~Engine() {
    // Objects first (their disable hooks unregister from the systems), then the systems.
    if (active_) {
        for (auto& s : systems_) s->scene_unloading(*active_);
        auto roots = active_->roots();
        for (GameObject* r : roots) lifecycle_->destroy_now(*r);
    }
    {
        for (auto& s : systems_) s->scene_unloading(*persistent_);
        auto roots = persistent_->roots();
        for (GameObject* r : roots) lifecycle_->destroy_now(*r);
    }
    lifecycle_->clear_lists();
    scheduler_->clear();
    dispatcher_.clear();
    active_.reset();
    persistent_.reset();
    while (!systems_.empty()) systems_.pop_back();
    g_current = previous_;
    Dispatcher::set_current(previous_ ? &previous_->dispatcher_ : nullptr);
}

// Before the first load the list holds just the persistent scene, since active_ is still null.
std::vector<Scene*> Engine::loaded_scenes() const {
    std::vector<Scene*> out;
    if (active_) out.push_back(active_.get());
    out.push_back(persistent_.get());
    return out;
}

Scene& Engine::load_empty_scene(const std::string& name) {
    unload_active_scene();
    active_ = std::make_unique<Scene>(name);
    clock_.level_load_time = clock_.time;
    OrderedJson j;
    j["name"] = name;
    Trace::event("scene", j);
    for (auto& s : systems_) s->scene_loaded(*active_, active_->settings());
    return *active_;
}

// The new scene is built in full before the old one is touched, so a failed build returns its
// status and leaves the active scene running.
Status Engine::load_first_scene(const std::string& name) {
    std::unique_ptr<BuiltScene> built;
    Status s = build_scene_file(name, &built);
    if (!s) return s;
    load_built_scene(std::move(built));
    return Status::ok();
}

// `built` must live to the end of the call, because it owns the builder that is still used after
// its scene has moved into active_. The name is read before that move, which leaves built->scene
// empty.
void Engine::load_built_scene(std::unique_ptr<BuiltScene> built) {
    SceneBuilder& builder = *built->builder;
    const std::string name = built->scene->name();
    unload_active_scene();
    active_ = std::move(built->scene);
    clock_.level_load_time = clock_.time;
    OrderedJson j;
    j["name"] = name;
    Trace::event("scene", j);
    builder.register_created();
    // A copy of the roots, each checked with alive() before it is woken, because the hooks of an
    // earlier root may destroy a later one.
    auto roots = builder.built_roots();
    for (GameObject* r : roots)
        if (alive(r)) lifecycle_->activate_tree(*r);
    for (auto& sys : systems_) sys->scene_loaded(*active_, active_->settings());
    // Must come before release_unused, or an asset named only by a surviving object's field could
    // be dropped.
    keep_persistent_assets();
    Assets::release_unused();
}

void Engine::keep_persistent_assets() {
    for (auto& o : persistent_->objects()) {
        if (o->destroyed()) continue;
        for (Component* c : o->components())
            for (const FieldInfo& f : c->class_info().fields()) {
                if (f.kind != "asset" && f.kind != "list of asset") continue;
                // The field is read through its written form, which is the asset's name. A null
                // reference writes null and an asset type without a name writes true; neither is a
                // string, so both are skipped.
                const OrderedJson v = f.write(*c);
                if (v.is_string()) Assets::keep_named(v.get<std::string>());
                if (v.is_array())
                    for (const auto& e : v)
                        if (e.is_string()) Assets::keep_named(e.get<std::string>());
            }
    }
}

void Engine::load_scene_now(const std::string& name) {
    Status s = load_first_scene(name);
    if (!s) Log::error("scene load failed: " + s.message());
}

// active_ stays set until the objects are destroyed and both clean-ups have run, so a disable or
// destroy hook that asks for the active scene still gets the old one.
void Engine::unload_active_scene() {
    if (!active_) return;
    for (auto& s : systems_) s->scene_unloading(*active_);
    auto roots = active_->roots();
    for (GameObject* r : roots) lifecycle_->destroy_now(*r);
    lifecycle_->clear_lists();
    scheduler_->compact();
    active_.reset();
    persistent_->free_destroyed();
}

// Repeating the current state does nothing. The flag changes before the hooks run, so they read
// the new state.
void Engine::set_application_paused(bool paused) {
    if (paused == app_paused_) return;
    app_paused_ = paused;
    for (Scene* s : loaded_scenes()) {
        // Components are gathered before any hook runs, so a hook that adds objects does not
        // disturb the walk over the scene's list. Whether each is enabled is asked again just
        // before its call, as an earlier hook may have turned it off.
        std::vector<Component*> comps;
        for (auto& o : s->objects())
            if (!o->destroyed() && o->active_in_hierarchy())
                for (Component* c : o->components()) comps.push_back(c);
        for (Component* c : comps) {
            if (!c->is_active_and_enabled()) continue;
            try {
                c->on_application_pause(paused);
            } catch (const std::exception& e) {
                Log::error(std::string("on_application_pause failed: ") + e.what());
            }
        }
    }
    for (auto& sys : systems_) sys->application_paused(paused);
}

// Caches and plans go first, so that assets are judged unused after them. The count returned is
// that of the last call alone.
size_t Engine::release_memory() {
    for (auto& sys : systems_) sys->low_memory();
    // Template plans are made again at the next spawn of their template.
    Assets::for_each<Template>([](const Template& t) { t.forget_plan(); });
    return Assets::release_unused();
}

void Engine::step(double unscaled_dt) {
    Clock& c = clock_;
    c.unscaled_delta = static_cast<float>(unscaled_dt);
    // Game time sums the frames' scaled durations in double, so 720 frames of 1/60 s are 12 s exactly.
    const double scaled_dt = unscaled_dt * static_cast<double>(c.scale);
    c.delta = static_cast<float>(scaled_dt);

    // 1-2. input, then the script's commands for this frame
    for (auto& s : systems_) s->begin_frame();
    // A second loop, so every system has finished begin_frame before the first after_input.
    for (auto& s : systems_) s->after_input();
    // 3. work handed over from other threads
    dispatcher_.run_due(c.unscaled);
    // 4. physics at its fixed step, in scaled time
    if (c.delta > 0) {
        physics_accumulator_ += scaled_dt;
        int steps = 0;
        // Time left over carries to later frames: at 1/60 s a frame, the first frame runs no step
        // and the next five run one each, five steps of 0.02 s in 0.1 s. The 1e-9 keeps rounding
        // from delaying a step that is just due.
        while (physics_accumulator_ + 1e-9 >= c.fixed_delta && steps < kMaxPhysicsStepsPerFrame) {
            c.fixed_steps++;
            c.in_fixed_step = true;
            for (auto& s : systems_) s->fixed_step(c.fixed_delta);
            c.in_fixed_step = false;
            physics_accumulator_ -= c.fixed_delta;
            steps++;
        }
        // At the cap the backlog is dropped, not carried over. A frame of 0.25 s starting from an
        // empty accumulator runs 8 steps (0.16 s) and forgets the other 0.09 s.
        if (steps == kMaxPhysicsStepsPerFrame) physics_accumulator_ = 0;
    }
    // 5. per-frame hooks
    lifecycle_->run_pending_starts();
    lifecycle_->run_updates();
    // 6. invocations and timed sequences
    scheduler_->run_invocations(c.time);
    scheduler_->run_routines(c.time, static_cast<uint64_t>(c.frame));
    // 7. engine systems
    for (auto& s : systems_) s->after_update();
    // 8. after-frame hooks
    lifecycle_->run_pending_starts();
    lifecycle_->run_late_updates();
    // 9. end of frame
    lifecycle_->run_deferred_destruction(c.time);
    if (!pending_scene_.empty()) {
        // The request is taken out before the load, so a scene change asked for by the new scene's
        // own hooks is kept for the next frame instead of being cleared.
        std::string name = std::move(pending_scene_);
        pending_scene_.clear();
        load_scene_now(name);
        // The new scene's first frame is the next one.
        c.level_load_time = c.time + static_cast<double>(c.delta);
    }
    // 10. render
    for (auto& s : systems_) s->render();
    // The clock has not advanced yet, so the callback sees the number of the frame just run.
    if (on_frame_end) on_frame_end();

    // Advance the clock to the next frame.
    c.frame++;
    // Multiplying avoids the rounding error that a long sum gathers. The time then depends on the
    // frame count and frame_time alone, not on the unscaled_dt passed in.
    if (config_.headless && !config_.summed_clock)
        c.unscaled = static_cast<double>(c.frame) * config_.frame_time;
    else
        c.unscaled += unscaled_dt;
    c.time += scaled_dt;
}

void Engine::run_for(double seconds) {
    // The small margin stops a rounding error from adding a frame: 0.1 s at 1/60 s runs six
    // frames, and the seventh is refused because 6/60 is no longer below the end.
    double end = clock_.unscaled + seconds - 1e-9;
    while (clock_.unscaled < end && !quit_) step();
}

}  // namespace engine
