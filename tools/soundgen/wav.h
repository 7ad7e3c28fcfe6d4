// Writing 16-bit PCM mono WAV files and reading them back to check them.
#pragma once

#include <string>

#include "dsp.h"

namespace sg {

// Writes `s` as 16-bit PCM mono. Samples are clamped to [-1, 1] and rounded.
// Returns false when the file cannot be written.
bool writeWav(const std::string& path, const Sound& s);

struct WavInfo {
    bool ok = false;
    std::string error;  // why the file is not valid, when !ok
    int rate = 0;
    int channels = 0;
    int bits = 0;
    size_t frames = 0;
    double seconds = 0;
    double peakDb = -999;  // dBFS
    double rmsDb = -999;
    size_t clipped = 0;    // samples at full scale
    double seamRatio = 0;  // jump across the loop point relative to typical steps
    size_t bytes = 0;
    double first = 0, last = 0;  // first and last sample values
};

// Parses a WAV file from disk: RIFF/WAVE header, a PCM fmt chunk and a data
// chunk whose size matches the file, then measures its samples.
WavInfo readWavInfo(const std::string& path);

}  // namespace sg
