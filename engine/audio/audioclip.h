#pragma once
// "AudioClip": a decoded sound, loaded from assets/sounds/ (WAV: PCM 8, 16, 24 or 32-bit, or 32/64-bit
// float; OGG Vorbis), mono or stereo. Samples are kept as interleaved 16-bit for the backend.
//
// Asset names are paths under assets/sounds/, with or without the extension and with or without a
// leading "sounds/": "impacts/wood_1", "impacts/wood_1.wav" and "sounds/impacts/wood_1.wav" name the
// same file (a name without extension takes the .wav file, else the .ogg one). name() is the name as
// written, which the trace reports.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/assets.h"

namespace engine {

class AudioClip {
public:
    // `samples` are interleaved frames of `channels` (1 or 2) at `rate` frames per second.
    AudioClip(std::string name, int channels, int rate, std::vector<int16_t> samples);

    const std::string& name() const { return name_; }
    float length() const { return static_cast<float>(length_); }  // seconds
    double length_precise() const { return length_; }
    int channels() const { return channels_; }
    int rate() const { return rate_; }  // frames per second
    size_t frames() const { return channels_ > 0 ? samples_.size() / static_cast<size_t>(channels_) : 0; }
    const std::vector<int16_t>& samples() const { return samples_; }
    // Unique per clip for the whole run; backends key their buffers by it.
    uint64_t id() const { return id_; }

    // Decodes a WAV or OGG file's bytes (`format` "wav" or "ogg"); the message says what is wrong.
    static std::unique_ptr<AudioClip> decode(const std::string& name, const std::vector<uint8_t>& bytes,
                                             std::string_view format, std::string* error);

private:
    std::string name_;
    int channels_;
    int rate_;
    std::vector<int16_t> samples_;
    double length_;
    uint64_t id_;
};

// Decoders (audioclip.cpp, vorbis.cpp): fill channels, rate and samples, or return a message.
std::string decode_wav(const std::vector<uint8_t>& bytes, int* channels, int* rate,
                       std::vector<int16_t>* samples);
std::string decode_ogg(const std::vector<uint8_t>& bytes, int* channels, int* rate,
                       std::vector<int16_t>* samples);

template <>
struct AssetLoader<AudioClip> {
    static constexpr bool kSceneScoped = true;
    static std::filesystem::path file(const std::string& name);
    static std::unique_ptr<AudioClip> load(const std::filesystem::path& file, const std::string& name,
                                           std::string* error);
};

}  // namespace engine
