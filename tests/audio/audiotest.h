/*
 * Lets tests observe sound from two sides without a sound card. AudioFixture gives the engine an
 * AudioSystem whose backend only writes down its calls, one record per voice, and it also gathers
 * the "sound" events of the trace. A test drives sources, steps the engine and then compares the
 * records and events with what it expects. The free functions supply the input: WAV bytes built in
 * memory for the decoder and short constant clips for the timing tests.
 */
#pragma once
// Helpers of the sound tests: a backend that records what it is told, WAV files written in memory,
// and an engine fixture with the sound system on that backend.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/audio/audiolistener.h"
#include "engine/audio/audiosource.h"
#include "engine/audio/audiosystem.h"
#include "engine/automation/trace.h"
#include "support/enginefixture.h"

namespace nstest {

// What the backend was told about one voice. The parameters are the latest ones sent, and updates
// counts only those sent after the start. A voice cut off and a voice left to run out set
// different flags, so a test can tell which happened.
struct VoiceRecord {
    std::string clip;
    double offset = 0;
    engine::VoiceParams params;
    int updates = 0;
    bool stopped = false;
    bool released = false;
    std::vector<double> seeks;
};

class RecordingBackend : public engine::AudioBackend {
public:
    const char* name() const override { return "recording"; }
    engine::VoiceId start(const engine::AudioClip& clip, double offset,
                          const engine::VoiceParams& p) override {
        // Ids start at 1, grow by one and are not used again, so the first map entry is the oldest
        // voice and the last the newest. Tests rely on this order.
        engine::VoiceId id = next_++;
        VoiceRecord& r = voices[id];
        r.clip = clip.name();
        r.offset = offset;
        r.params = p;
        return id;
    }
    void update(engine::VoiceId v, const engine::VoiceParams& p) override {
        // at() throws for an id that start() never gave out, so a wrong id fails the test instead
        // of quietly making a new record.
        voices.at(v).params = p;
        voices.at(v).updates++;
    }
    void seek(engine::VoiceId v, double offset) override { voices.at(v).seeks.push_back(offset); }
    void stop(engine::VoiceId v) override { voices.at(v).stopped = true; }
    void release(engine::VoiceId v) override { voices.at(v).released = true; }
    void set_listener(engine::math::Vec3 p, engine::math::Quat r, float gain) override {
        listener_position = p;
        listener_rotation = r;
        listener_gain = gain;
        listener_calls++;
    }
    // The voices still told to sound (neither stopped nor released).
    int live() const {
        int n = 0;
        for (auto& [id, v] : voices) n += !v.stopped && !v.released;
        return n;
    }
    // Needs at least one started voice; the map must not be empty.
    const VoiceRecord& last() const { return voices.rbegin()->second; }

    std::map<engine::VoiceId, VoiceRecord> voices;
    engine::math::Vec3 listener_position{0.0f};
    engine::math::Quat listener_rotation = engine::math::identity();
    float listener_gain = -1;
    int listener_calls = 0;

private:
    engine::VoiceId next_ = 1;
};

// A WAV file: `format` 1 (PCM) or 3 (float), or 0xFFFE (extensible, PCM inside); samples in -1..1,
// interleaved.
inline std::vector<uint8_t> wav_bytes(int format, int bits, int channels, int rate,
                                      const std::vector<double>& s) {
    std::vector<uint8_t> data;
    // Writes the low byte first, as WAV wants: 22050 is 0x5622 and goes out in four bytes as 22 56
    // 00 00.
    auto put = [&](std::vector<uint8_t>& out, uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    bool flt = format == 3;
    for (double v : s) {
        if (flt && bits == 32) {
            float f = static_cast<float>(v);
            uint32_t u;
            std::memcpy(&u, &f, 4);
            put(data, u, 4);
        } else if (flt) {
            uint64_t u;
            std::memcpy(&u, &v, 8);
            put(data, u, 8);
        } else if (bits == 8) {
            // 8-bit WAV samples are unsigned around 128: 0 becomes 128, 1 becomes 255 and -1
            // becomes 1.
            put(data, static_cast<uint8_t>(std::lround(std::clamp(v * 127.0 + 128.0, 0.0, 255.0))), 1);
        } else {
            double full = std::pow(2.0, bits - 1) - 1;
            // Going through a signed type keeps the two's complement pattern, so the low bytes
            // alone carry the sign. At 16 bits -0.5 becomes -16384, written as 00 C0.
            put(data, static_cast<uint64_t>(static_cast<int64_t>(std::lround(v * full))), bits / 8);
        }
    }
    std::vector<uint8_t> fmt;
    bool ext = format == 0xFFFE;
    put(fmt, static_cast<uint64_t>(format), 2);
    put(fmt, static_cast<uint64_t>(channels), 2);
    put(fmt, static_cast<uint64_t>(rate), 4);
    put(fmt, static_cast<uint64_t>(rate * channels * bits / 8), 4);
    put(fmt, static_cast<uint64_t>(channels * bits / 8), 2);
    put(fmt, static_cast<uint64_t>(bits), 2);
    if (ext) {
        // The extension's length: 2 bytes of valid bits, 4 of channel mask and 16 of sub-format
        // make 22. The loop below fills up the last 14.
        put(fmt, 22, 2);
        put(fmt, static_cast<uint64_t>(bits), 2);
        put(fmt, 0, 4);
        put(fmt, 1, 2);  // sub-format: PCM
        for (int i = 0; i < 14; ++i) fmt.push_back(0);
    }
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    // The RIFF size counts everything after itself: "WAVE", the two 8-byte chunk heads and both
    // bodies. With 200 data bytes and a plain header that is 4 + 8 + 16 + 8 + 200 = 236.
    put(out, 4 + 8 + fmt.size() + 8 + data.size(), 4);
    for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
    put(out, fmt.size(), 4);
    out.insert(out.end(), fmt.begin(), fmt.end());
    for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
    put(out, data.size(), 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

inline std::string as_text(const std::vector<uint8_t>& b) {
    // Built from a range, so zero bytes inside the data do not end the string.
    return std::string(b.begin(), b.end());
}

// A clip of `seconds` at 1000 frames per second, mono.
inline std::unique_ptr<engine::AudioClip> test_clip(const std::string& name, double seconds) {
    return std::make_unique<engine::AudioClip>(
        name, 1, 1000, std::vector<int16_t>(static_cast<size_t>(seconds * 1000), 1000));
}

class AudioFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        auto b = std::make_unique<RecordingBackend>();
        // Taken before the move. The system owns the backend, so this pointer is good only as long
        // as the engine keeps the system.
        backend_ = b.get();
        system_ = engine_->add_system(std::make_unique<engine::AudioSystem>(std::move(b)));
        engine::Trace::set_listener([this](const std::string& line) {
            auto j = nlohmann::json::parse(line);
            if (j["ev"] == "sound") sounds_.push_back(j);
        });
    }
    void TearDown() override {
        // The listener captures the fixture, so it has to go before the fixture does.
        engine::Trace::set_listener(nullptr);
        EngineFixture::TearDown();
    }
    engine::AudioSource* source(const std::string& name, const engine::AudioClip* clip,
                                engine::GameObject* parent = nullptr) {
        auto* s = make(name, parent)->add_component<engine::AudioSource>();
        // The source does not get ownership: the caller keeps the clip alive while the source uses
        // it.
        s->set_clip(clip);
        return s;
    }

    RecordingBackend* backend_ = nullptr;
    engine::AudioSystem* system_ = nullptr;
    std::vector<nlohmann::json> sounds_;  // the trace's sound events
};

}  // namespace nstest
