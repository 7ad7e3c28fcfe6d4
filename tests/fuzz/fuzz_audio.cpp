// Sound files: the first byte picks WAV or OGG Vorbis (bit 0) and, for OGG, the streamed path that
// long clips play through (bit 1): open, read a piece at a time, seek and read again.

#include <algorithm>
#include <memory>

#include "engine/audio/audioclip.h"
#include "engine/audio/oggstream.h"
#include "fuzzsupport.h"

namespace {

void stream(std::vector<uint8_t> bytes, uint8_t how) {
    engine::OggStream s(std::make_shared<const std::vector<uint8_t>>(std::move(bytes)));
    if (!s.open()) return;
    std::vector<int16_t> piece(4096 * 2);
    // Bounded: a tiny file may still claim, or decode to, a great deal of sound.
    size_t total = 0;
    while (total < (size_t{1} << 20)) {
        const size_t got = s.read(piece.data(), 4096);
        if (got == 0) break;
        total += got;
    }
    if (s.seek(std::min<size_t>(s.frames(), size_t{how} * 977))) s.read(piece.data(), 4096);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nsfuzz::init();
    if (size == 0) return 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    if ((data[0] & 3) == 3) {
        stream(std::move(bytes), data[0]);
        return 0;
    }
    (void)engine::AudioClip::decode("fuzz", bytes, (data[0] & 1) ? "ogg" : "wav");
    return 0;
}
