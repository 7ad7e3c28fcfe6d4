// OGG Vorbis decoding through stb_vorbis (its implementation is compiled here, once).

#include <cstdlib>

#include "engine/audio/audioclip.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#endif
#include <stb_vorbis.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {

// Returns an empty string on success and the reason otherwise; the outputs are written only on
// success.
std::string decode_ogg(const std::vector<uint8_t>& bytes, int* channels, int* rate,
                       std::vector<int16_t>* samples) {
    int ch = 0, sr = 0;
    short* out = nullptr;
    int frames = stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &ch, &sr, &out);
    // The decoder allocates the sample memory, so each way out frees it; freeing null is harmless.
    if (frames < 0 || !out) {
        std::free(out);
        return "not a readable OGG Vorbis file";
    }
    if (ch < 1 || ch > 2) {
        std::free(out);
        return "OGG file has " + std::to_string(ch) + " channels (1 or 2 are supported)";
    }
    // Frames count once for all channels, so 1000 stereo frames give 2000 interleaved samples.
    samples->assign(out, out + static_cast<size_t>(frames) * static_cast<size_t>(ch));
    std::free(out);
    *channels = ch;
    *rate = sr;
    return {};
}

}  // namespace engine
