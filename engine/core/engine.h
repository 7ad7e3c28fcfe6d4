#pragma once
// The engine: the frame loop, the clock, the scenes and the systems that plug into the frame.
//
// The frame, in this order (Engine::step):
//   1. input            systems' begin_frame: devices are read, "went down" flags reset
//   2. script commands  systems' after_input: a script's commands for this frame
//   3. hand-overs       work from other threads that is due now (Dispatcher)
//   4. physics          fixed steps of 0.02 s of scaled time (none at time scale 0); systems'
//                       fixed_step, which report trigger and collision contacts
//   5. per-frame hooks  pending start hooks, then update of every enabled component of an active
//                       object
//   6. invocations and timed sequences (scaled game time)
//   7. engine systems   systems' after_update: animation, sound clocks, particles, interface fades,
//                       navigation agents
//   8. after-frame hooks  pending start hooks, then late_update
//   9. end of frame     deferred destruction, then a requested scene load
//  10. render           systems' render
// Time advances between frames: frame n runs at unscaled time n x frame time (headless).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/dispatcher.h"
#include "engine/core/status.h"
#include "engine/core/time.h"

namespace engine {

class Component;
class GameObject;
class Scene;
struct BuiltScene;
class Scheduler;
class Lifecycle;

// A part of the engine with its own per-frame work (physics, sound, animation, input, ...).
class System {
public:
    virtual ~System() = default;
    virtual void begin_frame() {}
    virtual void after_input() {}
    virtual void fixed_step(float /*step*/) {}
    virtual void after_update() {}
    virtual void render() {}
    // Before the objects of the old scene are destroyed / after the new scene's objects are built
    // and woken, with the scene's "settings".
    virtual void scene_unloading(Scene& /*scene*/) {}
    virtual void scene_loaded(Scene& /*scene*/, const nlohmann::json& /*settings*/) {}
    // The application went to the background (true) or came back (false).
    virtual void application_paused(bool /*paused*/) {}
    // Memory is short: drop caches that can be made again (Engine::release_memory).
    virtual void low_memory() {}
};

struct EngineConfig {
    bool headless = true;
    // Unscaled time sums the frames' own lengths, as a window's does (a replay of a windowed run),
    // instead of counting fixed frames.
    bool summed_clock = false;
    bool repeatable = true;          // hand-overs at fixed frames (headless runs)
    double frame_time = 1.0 / 60.0;  // fixed frame time of a headless run, seconds
    uint64_t seed = 1;
    std::filesystem::path assets_dir;  // empty: the bundled assets folder
    std::filesystem::path data_dir;    // stored keys, caches, queues
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The running engine (one at a time).
    static Engine& get();
    static Engine* current();

    const EngineConfig& config() const { return config_; }

    // Systems, in the order added; each is also reachable by its type.
    template <class T>
    T* add_system(std::unique_ptr<T> s) {
        T* raw = s.get();
        system_index_[std::type_index(typeid(T))] = raw;
        systems_.push_back(std::move(s));
        return raw;
    }
    template <class T>
    T* system() const {
        auto it = system_index_.find(std::type_index(typeid(T)));
        return it == system_index_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // Loads the first scene at once (its awake and enable hooks run before this returns).
    Status load_first_scene(const std::string& name);
    // The same with a scene already built and checked (validate_all_assets): it is not built again.
    void load_built_scene(std::unique_ptr<BuiltScene> built);
    // Loads a scene built in code (tests); replaces the current one at once.
    Scene& load_empty_scene(const std::string& name);
    // Runs one frame of `unscaled_dt` seconds.
    void step(double unscaled_dt);
    void step() { step(config_.frame_time); }
    // Runs frames until `seconds` of unscaled time have passed or quit was asked.
    void run_for(double seconds);

    void request_quit() { quit_ = true; }
    bool quit_requested() const { return quit_; }

    // The application went to the background or came back: components' on_application_pause and
    // systems' application_paused.
    void set_application_paused(bool paused);
    bool application_paused() const { return app_paused_; }
    // The system is short of memory: the systems' low_memory, the templates' spawn plans, and every
    // sound and image no scene asked for since the last scene change go. Returns how many assets went.
    size_t release_memory();

    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    Dispatcher& dispatcher() { return dispatcher_; }
    Scheduler& scheduler() { return *scheduler_; }
    Lifecycle& lifecycle() { return *lifecycle_; }

    Scene* active_scene() const { return active_.get(); }
    Scene& persistent_scene() { return *persistent_; }
    // Both loaded scenes: the active one first, then the surviving objects.
    std::vector<Scene*> loaded_scenes() const;
    void request_scene_load(std::string name) { pending_scene_ = std::move(name); }
    const std::string& pending_scene() const { return pending_scene_; }

    // Called once a frame at the end of the frame (after deferred destruction); used by the
    // command line's frame and second limits.
    std::function<void()> on_frame_end;

private:
    void load_scene_now(const std::string& name);
    // Objects kept across scenes keep the scene-scoped assets their fields name.
    void keep_persistent_assets();
    void finish_scene_load(std::unique_ptr<Scene> next, const nlohmann::json& settings);
    void unload_active_scene();

    EngineConfig config_;
    Clock clock_;
    Dispatcher dispatcher_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<Lifecycle> lifecycle_;
    std::vector<std::unique_ptr<System>> systems_;
    std::unordered_map<std::type_index, System*> system_index_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::string pending_scene_;
    double physics_accumulator_ = 0;
    bool quit_ = false;
    bool app_paused_ = false;
    Engine* previous_ = nullptr;
};

}  // namespace engine
