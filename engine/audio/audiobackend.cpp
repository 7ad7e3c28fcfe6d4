/*
 * Chooses the backend for a run: headless returns before OpenAL is tried, and a failed open costs
 * the sound, not the run.
 */
#include "engine/audio/audiobackend.h"

#include "engine/audio/openalbackend.h"
#include "engine/core/log.h"

namespace engine {

std::unique_ptr<AudioBackend> make_audio_backend(bool headless) {
    if (headless) return std::make_unique<SilentBackend>();
    Result<std::unique_ptr<OpenALBackend>> al = OpenALBackend::open();
    if (al) return std::move(al).value();
    Log::info("audio: " + al.message() + "; sound is silent");
    return std::make_unique<SilentBackend>();
}

}  // namespace engine
