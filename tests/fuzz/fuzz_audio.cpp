// Sound files: the first byte picks WAV or OGG Vorbis.

#include "engine/audio/audioclip.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nsfuzz::init();
    if (size == 0) return 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    std::string err;
    (void)engine::AudioClip::decode("fuzz", bytes, (data[0] & 1) ? "ogg" : "wav", &err);
    return 0;
}
