#pragma once
// The OpenAL Soft backend: one OpenAL source per voice, one buffer per clip, except for streamed
// clips (AudioClip::streamed), whose voices decode ahead into a few buffers queued on their source
// and refilled by pump() each frame. Sources at
// spatial_blend 0.5 or more are positioned in the world (inverse-distance attenuation between
// min_distance and max_distance); the others play at the listener. The engine's clock stays the
// truth: a voice starts at the clock's offset and is only told to pause, seek or stop.

#include <memory>
#include <string>

#include "engine/audio/audiobackend.h"
#include "engine/core/status.h"

namespace engine {

class OpenALBackend final : public AudioBackend {
public:
    // The default output device, or the reason none opens.
    static Result<std::unique_ptr<OpenALBackend>> open();
    // A loopback device (no sound card needed) that renders stereo float frames at `rate` on demand.
    static Result<std::unique_ptr<OpenALBackend>> open_loopback(int rate);
    ~OpenALBackend() override;

    // Loopback devices only: renders `frames` stereo frames into `out` (2 x frames floats, L R L R ...).
    void render(float* out, int frames);
    // Voices that hold an OpenAL source now (started and not yet stopped or run out).
    size_t voices_in_use() const;
    // Of those, the voices playing a streamed clip.
    size_t streams_in_use() const;

    const char* name() const override { return "openal"; }
    VoiceId start(const AudioClip& clip, double offset, const VoiceParams& params) override;
    void update(VoiceId voice, const VoiceParams& params) override;
    void seek(VoiceId voice, double offset) override;
    void stop(VoiceId voice) override;
    void release(VoiceId voice) override;
    void set_listener(math::Vec3 position, math::Quat rotation, float gain) override;
    void pump() override;

private:
    VoiceId start_stream(const AudioClip& clip, double offset, const VoiceParams& params);
    struct Impl;
    explicit OpenALBackend(std::unique_ptr<Impl> impl);
    static Result<std::unique_ptr<OpenALBackend>> finish_open(std::unique_ptr<Impl> impl, const int* attrs);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
