#pragma once
// "AudioListener": the ears of the scene, on the view camera; 3D sounds are heard from its position
// and orientation. The global pause and volume are statics of this class:
//   AudioListener::set_pause(true);   // holds every source but those with ignore_listener_pause
//   AudioListener::set_volume(0.5f);  // 0..1, applied to everything heard
//   AudioListener::set_music_volume(0.8f);    // 0..1, sources marked as music
//   AudioListener::set_effects_volume(0.5f);  // 0..1, every other source
// Both belong to the running engine's AudioSystem (a new one starts unpaused at volume 1); without
// the system they read as unpaused and 1, and setting them does nothing.

#include <cstddef>

#include "engine/core/component.h"

namespace engine {

class AudioSystem;

class AudioListener : public Component {
public:
    static void set_pause(bool paused);
    static bool paused();
    static void set_volume(float volume);
    static float volume();
    static void set_music_volume(float volume);
    static float music_volume();
    static void set_effects_volume(float volume);
    static float effects_volume();

    void on_enable() override;
    void on_disable() override;

private:
    friend class AudioSystem;
    AudioSystem* system_ = nullptr;
};

}  // namespace engine
