// OGG Vorbis decoding through libvorbisfile, from memory. A damaged file ends in an error with
// everything freed; a file that claims more audio than a clip may hold is refused before it is
// decoded, and decoding stops there if the claim was false.

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "engine/audio/audioclip.h"
#include "engine/audio/oggmemoryreader.h"

namespace engine {

namespace {

// Ten minutes of 48 kHz stereo: longer than any clip the game plays.
constexpr size_t kMaxSamples = size_t{48000} * 2 * 600;

struct File {
    OggVorbis_File vf;
    bool open = false;
    ~File() {
        if (open) ov_clear(&vf);
    }
};

}  // namespace

std::string decode_ogg(const std::vector<uint8_t>& bytes, int* channels, int* rate,
                       std::vector<int16_t>* samples) {
    OggMemoryReader reader{bytes.data(), bytes.size()};
    const ov_callbacks callbacks = OggMemoryReader::callbacks();
    File f;
    if (ov_open_callbacks(&reader, &f.vf, nullptr, 0, callbacks) != 0)
        return "not a readable OGG Vorbis file";
    f.open = true;
    const vorbis_info* info = ov_info(&f.vf, -1);
    if (!info) return "not a readable OGG Vorbis file";
    const int ch = info->channels;
    const long sr = info->rate;
    if (ch < 1 || ch > 2) return "OGG file has " + std::to_string(ch) + " channels (1 or 2 are supported)";
    if (sr < 1000 || sr > 192000) return "OGG file has a sample rate of " + std::to_string(sr) + " Hz";
    const ogg_int64_t total = ov_pcm_total(&f.vf, -1);
    if (total > 0 && static_cast<uint64_t>(total) * static_cast<uint64_t>(ch) > kMaxSamples)
        return "OGG file is longer than a clip may be (10 minutes)";
    std::vector<int16_t> out;
    if (total > 0) out.reserve(static_cast<size_t>(total) * static_cast<size_t>(ch));
    char buffer[8192];
    int section = 0, holes = 0;
    for (;;) {
        long got = ov_read(&f.vf, buffer, sizeof buffer, 0, 2, 1, &section);
        if (got == 0) break;
        if (got < 0) {
            // A gap in the stream: decoding goes on after it, unless nothing but gaps follow.
            if (got == OV_HOLE && ++holes < 64) continue;
            return "OGG file is damaged (decoding failed)";
        }
        holes = 0;
        // Every section must keep the first one's layout; a chained file that changes it is refused.
        const vorbis_info* now = ov_info(&f.vf, section);
        if (!now || now->channels != ch || now->rate != sr) return "OGG file changes its channels or rate";
        const size_t n = static_cast<size_t>(got) / 2;
        if (out.size() + n > kMaxSamples) return "OGG file is longer than a clip may be (10 minutes)";
        const size_t old = out.size();
        out.resize(old + n);
        std::memcpy(out.data() + old, buffer, n * 2);
    }
    *samples = std::move(out);
    *channels = ch;
    *rate = static_cast<int>(sr);
    return {};
}

}  // namespace engine
