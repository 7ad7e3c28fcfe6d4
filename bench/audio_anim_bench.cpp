// Frame cost of the sound and animation systems: 1,000 sound sources and 200 animated objects
// (100 clip players, 100 animators with a blend and damped parameters), the load of a busy level.
// Target: both systems together well under 0.5 ms a frame.

#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/anim/animationsystem.h"
#include "engine/anim/animator.h"
#include "engine/audio/audiosource.h"
#include "engine/audio/audiosystem.h"
#include "engine/core/core.h"

namespace {

// Each position or rotation key is a time followed by three values, so [0.5, 0, 0.05, 0] puts y at
// 0.05 half a second in. First and last keys match, which lets the loop wrap without a jump. An
// empty path means the animated object itself, and "Part" is its child.
const char* kSwayClip = R"({"name": "sway", "length": 2, "wrap": "loop", "tracks": [
    {"path": "", "position": [[0, 0, 0, 0], [0.5, 0, 0.05, 0], [1, 0, 0, 0], [1.5, 0, -0.05, 0], [2, 0, 0, 0]],
                 "rotation": [[0, 0, 0, 0], [1, 2, 5, 0], [2, 0, 0, 0]]},
    {"path": "Part", "position": [[0, 0, 0, 0], [1, 0, 0, -0.1], [2, 0, 0, 0]],
                     "active": [[0, true], [1.9, false]]}]})";

// The thresholds 0.5 and 1 are the two targets that game_frame() feeds to "Forward", so the blend
// travels between walk and run. Flinch has no condition on its way back: it returns to Move
// through its exit time.
const char* kWalkController = R"({
  "parameters": [{"name": "Forward", "type": "float"}, {"name": "Hit", "type": "trigger"}],
  "states": [
    {"name": "Move", "blend": {"parameter": "Forward", "clips": [
      {"clip": {"name": "walk", "length": 1, "wrap": "loop", "tracks": [
         {"path": "", "rotation": [[0, 0, -5, 0], [0.5, 0, 5, 0], [1, 0, -5, 0]]},
         {"path": "Part", "position": [[0, 0, 0, 0], [0.5, 0, 0.1, 0], [1, 0, 0, 0]]}]}, "threshold": 0.5},
      {"clip": {"name": "run", "length": 0.6, "wrap": "loop", "tracks": [
         {"path": "", "rotation": [[0, 0, -10, 0], [0.3, 0, 10, 0], [0.6, 0, -10, 0]]},
         {"path": "Part", "position": [[0, 0, 0, 0], [0.3, 0, 0.2, 0], [0.6, 0, 0, 0]]}]}, "threshold": 1}]}},
    {"name": "Flinch", "clip": {"name": "flinch", "length": 0.4, "tracks": [
         {"path": "", "position": [[0, 0, 0, 0], [0.2, 0, 0, -0.3], [0.4, 0, 0, 0]]}]}}],
  "transitions": [{"from": "Move", "to": "Flinch", "duration": 0.1, "conditions": [{"parameter": "Hit"}]},
                  {"from": "Flinch", "to": "Move", "duration": 0.2, "exit_time": 1}]})";

// The clips and the controller are owned here, while the components get plain pointers to them.
// The vectors hold plain pointers too, to components that live in the scene.
struct Level {
    std::unique_ptr<engine::Engine> engine;
    engine::AudioSystem* audio = nullptr;
    engine::AnimationSystem* anim = nullptr;
    std::unique_ptr<engine::AudioClip> loop_clip, shot_clip;
    std::unique_ptr<engine::AnimationClip> sway;
    std::unique_ptr<engine::AnimatorController> walk;
    std::vector<engine::AudioSource*> sources;
    std::vector<engine::Animator*> animators;
    int frame = 0;

    Level() {
        engine::Log::set_stderr_enabled(false);
        engine = std::make_unique<engine::Engine>();
        // The systems go in before any object is created. The engine takes ownership, and the
        // returned pointers let a benchmark advance one system by itself.
        anim = engine->add_system(std::make_unique<engine::AnimationSystem>());
        audio = engine->add_system(std::make_unique<engine::AudioSystem>());
        engine->load_empty_scene("Bench");
        // Two seconds of mono sound, 44,100 samples. The shot below has 5,512, about a quarter of
        // a second.
        loop_clip =
            std::make_unique<engine::AudioClip>("loop", 1, 22050, std::vector<int16_t>(22050 * 2, 100));
        shot_clip =
            std::make_unique<engine::AudioClip>("shot", 1, 22050, std::vector<int16_t>(22050 / 4, 100));
        auto clip = engine::AnimationClip::parse(nlohmann::json::parse(kSwayClip), "");
        auto controller = engine::AnimatorController::parse(nlohmann::json::parse(kWalkController), "walk");
        // If both fail to parse, the clip's message is the one reported.
        if (!clip || !controller) throw std::runtime_error(clip ? controller.message() : clip.message());
        sway = std::move(clip).value();
        walk = std::move(controller).value();

        for (int i = 0; i < 1000; ++i) {
            auto* o = engine::create_object("Source" + std::to_string(i));
            // A grid of 40 by 25: source 999 lands at x = 39, z = 24.
            o->transform().set_position({static_cast<float>(i % 40), 0, static_cast<float>(i / 40)});
            auto* s = o->add_component<engine::AudioSource>();
            s->set_clip(loop_clip.get());
            // Odd sources are fully spatial. Those that play once have an index divisible by 4, so
            // they are all non-spatial.
            s->spatial_blend = i % 2 ? 1.0f : 0.0f;
            s->pitch = 0.9f + 0.0002f * static_cast<float>(i);
            s->loop = i % 4 != 0;  // a quarter play once and are restarted when they end
            s->play();
            sources.push_back(s);
        }
        for (int i = 0; i < 200; ++i) {
            auto* o = engine::create_object("Animated" + std::to_string(i));
            // The name must stay "Part", since the tracks in both JSON texts find the child by it.
            engine::create_object("Part", &o->transform());
            if (i % 2 == 0) {
                auto* a = o->add_component<engine::Animation>();
                a->set_clip(sway.get());
                a->play();
            } else {
                auto* a = o->add_component<engine::Animator>();
                a->set_controller(walk.get());
                animators.push_back(a);
            }
        }
    }

    // What the game does to these objects in a frame: footstep-like restarts, one-shots, and the
    // animators' parameters (damped, with the player's fixed step).
    void game_frame() {
        frame++;
        for (size_t i = 0; i < sources.size(); ++i) {
            engine::AudioSource* s = sources[i];
            if (!s->is_playing()) s->play();
            // Spreads the one-shots out: each source fires once in 97 frames, which makes 10 or 11
            // a frame. In frame 1 they are sources 96, 193 and so on up to 969.
            if ((static_cast<int>(i) + frame) % 97 == 0) s->play_one_shot(shot_clip.get(), 0.8f);
        }
        // Changes every 120 frames: 0.5 through frame 119, 1 from 120 to 239, then back.
        float target = (frame / 120) % 2 ? 1.0f : 0.5f;
        for (size_t i = 0; i < animators.size(); ++i) {
            animators[i]->set_float("Forward", target, 0.2f, 0.1f);
            // At most one animator is hit in a frame. With 100 animators, frames 1 to 80 hit none,
            // frame 81 hits number 99 and frame 180 hits number 0.
            if ((static_cast<int>(i) + frame) % 180 == 0) animators[i]->set_trigger("Hit");
        }
    }
};

// The two systems' own work in a frame: advancing 1,000 sources and 200 animated objects.
void BM_SoundAndAnimationSystems(benchmark::State& state) {
    Level level;
    for (auto _ : state) {
        // The game's calls change the state the systems work on but are kept out of the measured
        // time.
        state.PauseTiming();
        level.game_frame();
        state.ResumeTiming();
        level.anim->advance(1.0f / 60.0f);
        level.audio->advance(1.0 / 60.0);
    }
    // Shows in the results how many objects the systems really held, to compare with the intended
    // 1,000 and 200.
    state.counters["sources"] = static_cast<double>(level.audio->source_count());
    state.counters["animated"] = static_cast<double>(level.anim->member_count());
}
BENCHMARK(BM_SoundAndAnimationSystems)->Unit(benchmark::kMicrosecond);

// A whole headless frame of the same level, the game's calls included.
void BM_SoundAndAnimationFrame(benchmark::State& state) {
    // Here game_frame() is inside the timed part, and step() runs the whole engine frame instead
    // of the two systems alone.
    Level level;
    for (auto _ : state) {
        level.game_frame();
        level.engine->step();
    }
}
BENCHMARK(BM_SoundAndAnimationFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
