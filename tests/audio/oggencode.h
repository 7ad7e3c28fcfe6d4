#pragma once
// Ogg Vorbis files made in memory for the sound tests (libvorbisenc).

#include <cstdint>
#include <vector>

namespace nstest {

// `samples`: interleaved frames of `channels`, each -1..1, encoded at `rate` frames per second.
std::vector<uint8_t> ogg_bytes(int channels, int rate, const std::vector<float>& samples);

}  // namespace nstest
