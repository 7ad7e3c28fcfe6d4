#pragma once
// "AudioClip": a decoded sound, loaded from assets/sounds/ (WAV: PCM 8, 16, 24 or 32-bit, or 32/64-bit
// float; OGG Vorbis), mono or stereo. Samples are interleaved 16-bit for the backend. A clip loaded
// from a file keeps only what it is (length, rate, channels) once loaded: the file is decoded
// when a backend asks for the samples, and a backend that keeps its own copy lets them go.
//
// Loading an OGG clip reads only its headers: layout and declared length (the start checks every
// clip a scene names, and decoding them all took most of the start). A file damaged past its
// headers is found when a backend first asks for its samples: one warning line, and the clip
// plays silent for its declared length. An OGG clip of kStreamSeconds or more (the music, the long
// ambience loops) is streamed: it keeps the file's bytes (encoded(), a tenth of the decoded size
// or less) for the backend to decode as it plays.
//
// Asset names are paths under assets/sounds/, with or without the extension and with or without a
// leading "sounds/": "impacts/wood_1", "impacts/wood_1.wav" and "sounds/impacts/wood_1.wav" name the
// same file (a name without extension takes the .wav file, else the .ogg one). name() is the name as
// written, which the trace reports.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/assets.h"

namespace engine {

class AudioClip {
public:
    static constexpr double kStreamSeconds = 5.0;

    // `samples` are interleaved frames of `channels` (1 or 2) at `rate` frames per second.
    AudioClip(std::string name, int channels, int rate, std::vector<int16_t> samples);

    const std::string& name() const { return name_; }
    float length() const { return static_cast<float>(length_); }  // seconds
    double length_precise() const { return length_; }
    int channels() const { return channels_; }
    int rate() const { return rate_; }  // frames per second
    size_t frames() const { return frames_; }
    // Decodes the file again when the samples were let go; empty, with one warning, when it no
    // longer decodes to this clip (and from then on).
    const std::vector<int16_t>& samples() const;
    // Lets the samples go when they can be decoded again from the clip's file.
    void drop_samples() const;
    // Unique per clip for the whole run; backends key their buffers by it.
    uint64_t id() const { return id_; }
    // Played from its encoded bytes a piece at a time rather than from samples().
    bool streamed() const { return encoded_ != nullptr; }
    // The OGG file's bytes of a streamed clip (null for any other clip).
    std::shared_ptr<const std::vector<uint8_t>> encoded() const { return encoded_; }
    // A clip to stream from an OGG file's bytes that declare `frames` frames (no samples decoded).
    static std::unique_ptr<AudioClip> streamed_from(std::string name, int channels, int rate, size_t frames,
                                                    std::shared_ptr<const std::vector<uint8_t>> bytes);

    // A clip of `frames` frames whose samples come from its source when asked for (set_source).
    static std::unique_ptr<AudioClip> declared(std::string name, int channels, int rate, size_t frames);

    // Decodes a WAV or OGG file's bytes (`format` "wav" or "ogg"); the message says what is wrong.
    static Result<std::unique_ptr<AudioClip>> decode(const std::string& name,
                                                     const std::vector<uint8_t>& bytes,
                                                     std::string_view format);

    // The file the clip was decoded from and its format ("wav" or "ogg").
    void set_source(std::filesystem::path file, std::string format);

private:
    std::string name_;
    int channels_;
    int rate_;
    mutable std::mutex mutex_;
    mutable std::vector<int16_t> samples_;
    mutable bool dropped_ = false;
    mutable bool broken_ = false;  // its file did not decode to the clip it was at load
    size_t frames_;
    double length_;
    uint64_t id_;
    std::filesystem::path source_;
    std::string format_;
    std::shared_ptr<const std::vector<uint8_t>> encoded_;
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
    static Result<std::unique_ptr<AudioClip>> load(const std::filesystem::path& file,
                                                   const std::string& name);
};

}  // namespace engine
