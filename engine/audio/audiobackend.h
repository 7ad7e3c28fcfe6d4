#pragma once
// What makes the noise. The engine's own clock decides what plays and for how long (so headless and
// windowed runs agree); a backend only renders the voices it is told about. A backend may refuse a
// voice (no device, no free channel): the source's clock runs on regardless.

#include <cstdint>
#include <memory>

#include "engine/math/mathf.h"

namespace engine {

class AudioClip;

// How one voice sounds. Positions are world units; distances units.
struct VoiceParams {
    math::Vec3 position{0.0f};
    float spatial_blend = 0;   // 0: plain stereo (2D), 1: positioned in the world (3D)
    float min_distance = 1;    // full volume up to here
    float max_distance = 500;  // no further attenuation past here
    float pitch = 1;           // playback rate multiplier
    float gain = 1;            // 0..1: the source's volume (0 when muted) x a one-shot's volume scale
    bool loop = false;
    bool paused = false;
    bool operator==(const VoiceParams&) const = default;
};

using VoiceId = uint32_t;  // 0: no voice

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    // Starts `clip` `offset` seconds in; 0 when it cannot sound.
    virtual VoiceId start(const AudioClip& clip, double offset, const VoiceParams& params) = 0;
    virtual void update(VoiceId voice, const VoiceParams& params) = 0;
    virtual void seek(VoiceId voice, double offset) = 0;
    // Ends a voice at once; its id is not used again.
    virtual void stop(VoiceId voice) = 0;
    // The engine's clock reached the voice's end: it may sound out what it has left, then goes.
    virtual void release(VoiceId voice) = 0;
    // The listener's world position and rotation, and the global volume (0..1).
    virtual void set_listener(math::Vec3 position, math::Quat rotation, float gain) = 0;
    // Once a frame, after the voices were told what to do: streamed voices decode what they need next.
    virtual void pump() {}
};

// No device: every voice is refused.
class SilentBackend final : public AudioBackend {
public:
    const char* name() const override { return "silent"; }
    VoiceId start(const AudioClip&, double, const VoiceParams&) override { return 0; }
    void update(VoiceId, const VoiceParams&) override {}
    void seek(VoiceId, double) override {}
    void stop(VoiceId) override {}
    void release(VoiceId) override {}
    void set_listener(math::Vec3, math::Quat, float) override {}
};

// The backend of a run: silent when headless; otherwise OpenAL on the default device, or silent with
// one log line when no device opens.
std::unique_ptr<AudioBackend> make_audio_backend(bool headless);

}  // namespace engine
