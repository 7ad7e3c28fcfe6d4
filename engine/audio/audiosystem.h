#pragma once
// The sound system: after the frame's updates, invocations and timed sequences it advances every
// enabled AudioSource by the frame's unscaled time and hands the voices to its backend. Add it once:
//   engine.add_system(std::make_unique<engine::AudioSystem>(engine::make_audio_backend(headless)));
// (after the AnimationSystem, so that a sound started by an animation step plays from that frame).
// Sources and listeners without the system keep their state but never advance.

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/audio/audiobackend.h"
#include "engine/core/engine.h"

namespace engine {

class AudioListener;
class AudioSource;

class AudioSystem : public System {
public:
    // A null backend is the silent one.
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend = nullptr);
    ~AudioSystem() override;

    void after_update() override;
    // Sounds still playing after a scene change (sources kept across scenes) keep their clips.
    void scene_loaded(Scene& scene, const nlohmann::json& settings) override;
    // Advances every source by `dt` seconds (after_update uses the frame's unscaled time).
    void advance(double dt);

    AudioBackend& backend() { return *backend_; }
    size_t source_count() const { return sources_.size(); }
    // The listener heard from: the last one enabled that is still enabled; null when none.
    AudioListener* listener() const { return listeners_.empty() ? nullptr : listeners_.back(); }

private:
    friend class AudioSource;
    friend class AudioListener;
    void add(AudioSource* s);
    void remove(AudioSource* s);
    void add(AudioListener* l);
    void remove(AudioListener* l);

    std::unique_ptr<AudioBackend> backend_;
    bool listener_paused_ = false;  // AudioListener::set_pause
    float volume_ = 1;              // AudioListener::set_volume
    float music_volume_ = 1;        // AudioListener::set_music_volume
    float effects_volume_ = 1;      // AudioListener::set_effects_volume
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
    bool listener_sent_ = false;
    math::Vec3 sent_position_{0.0f};
    math::Quat sent_rotation_ = math::identity();
    float sent_gain_ = 1;
};

}  // namespace engine
