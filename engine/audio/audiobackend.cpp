/*
 * Chooses the run's backend: headless runs skip OpenAL, and a failed open falls back to silence,
 * so callers always get a backend.
 */
#include "engine/audio/audiobackend.h"

#include "engine/audio/openalbackend.h"
#include "engine/core/log.h"

namespace engine {

std::unique_ptr<AudioBackend> make_audio_backend(bool headless) {
    if (headless) return std::make_unique<SilentBackend>();
    std::string error;
    if (auto al = OpenALBackend::open(&error)) return al;
    Log::info("audio: " + error + "; sound is silent");
    return std::make_unique<SilentBackend>();
}

}  // namespace engine
