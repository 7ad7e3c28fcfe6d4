// Writing mono Ogg Vorbis files and reading them back to check them.
#pragma once

#include <string>

#include "dsp.h"

namespace sg {

// Vorbis qualities (-0.1 .. 1), tried in turn: 0.5 is the level at which the encoder's artefacts are
// not heard on material like this, at about a seventh of the 16-bit size. A sharp attack (a shot,
// a roar) can decode with peaks above the made sound's, or with a click at its ends; such a sound
// takes the next quality up, which stays closer to it, until the decoded file passes the checks.
constexpr float kVorbisQualities[] = {0.5f, 0.7f, 0.9f, 1.0f};

// Encodes `s` (mono, samples clamped to [-1, 1]) as Ogg Vorbis at `quality`. The stream is seeded
// from `serial` so the same sound always gives the same bytes. Returns false when the file cannot
// be written.
bool writeOgg(const std::string& path, const Sound& s, int serial, float quality);

struct SoundInfo {
    bool ok = false;
    std::string error;  // why the file is not valid, when !ok
    int rate = 0;
    int channels = 0;
    size_t frames = 0;
    double seconds = 0;
    double peakDb = -999;  // dBFS
    double rmsDb = -999;
    size_t clipped = 0;    // samples at full scale
    double seamRatio = 0;  // jump across the loop point relative to typical steps
    double snrDb = 0;      // the source against what the file decodes to
    size_t bytes = 0;
    double first = 0, last = 0;  // first and last sample values
    float quality = 0;           // the encoder's quality it was written at
};

// Decodes an Ogg Vorbis file from disk, checks it is mono at the source's rate with exactly the
// source's number of samples, then measures what it decodes to against `source`.
SoundInfo readOggInfo(const std::string& path, const Sound& source);

}  // namespace sg
