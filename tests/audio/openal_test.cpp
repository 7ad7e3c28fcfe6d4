// The OpenAL backend, rendered through a loopback device (no sound card): it really makes the sound
// it is told to, where it is told to, and the sound system drives it. Also the fallback to silence.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "audio/audiotest.h"
#include "audio/oggencode.h"
#include "engine/audio/openalbackend.h"
#include "engine/core/log.h"

namespace {

using engine::OpenALBackend;
using engine::VoiceParams;

// Clips and device share this rate, so no resampling is needed at pitch 1, and a 441 Hz tone has
// exactly 100 samples to a cycle.
constexpr int kRate = 44100;

std::unique_ptr<engine::AudioClip> sine(double hz, double seconds, float amplitude = 0.5f) {
    std::vector<int16_t> s(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(std::lround(amplitude * 32767.0 * std::sin(2 * M_PI * hz * i / kRate)));
    return std::make_unique<engine::AudioClip>("sine", 1, kRate, std::move(s));
}

struct Block {
    double left = 0, right = 0;  // root mean square
    int crossings = 0;           // zero crossings of the left channel
};

// Time on the loopback device moves on only when it is rendered, so each call also plays every
// voice forward by that many frames. Left samples sit at even places and right ones at odd places;
// the sums of squares become root mean squares at the end.
Block render(OpenALBackend& al, int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    al.render(out.data(), frames);
    Block b;
    for (int i = 0; i < frames; ++i) {
        b.left += out[2 * i] * out[2 * i];
        b.right += out[2 * i + 1] * out[2 * i + 1];
        if (i > 0 && (out[2 * i - 2] < 0) != (out[2 * i] < 0)) b.crossings++;
    }
    b.left = std::sqrt(b.left / frames);
    b.right = std::sqrt(b.right / frames);
    return b;
}

constexpr int kBlock = kRate / 10;  // 0.1 s
constexpr double kSilent = 1e-4;
// The test tone has half amplitude and a root mean square of about 0.35, so this limit leaves room
// for panning and distance. The silent limit is above zero to allow for tiny leftovers.
constexpr double kLoud = 0.05;

class OpenALLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::set_stderr_enabled(false);
        auto opened = OpenALBackend::open_loopback(kRate);
        ASSERT_TRUE(opened) << opened.message();
        al_ = std::move(opened).value();
        al_->set_listener({0, 0, 0}, engine::math::identity(), 1.0f);
        tone_ = sine(441, 2.0);
    }
    std::unique_ptr<OpenALBackend> al_;
    std::unique_ptr<engine::AudioClip> tone_;
};

// The tone lasts 2 s and all the blocks before stop() add up to about 0.63 s. Silence can
// therefore only come from the pause, the gain or the listener, not from the end of the clip.
TEST_F(OpenALLoopback, RendersAVoiceUntilPausedMutedOrStopped) {
    VoiceParams p;
    engine::VoiceId v = al_->start(*tone_, 0, p);
    ASSERT_NE(v, 0u);
    Block b = render(*al_, kBlock);
    EXPECT_GT(b.left, kLoud);
    EXPECT_NEAR(b.left, b.right, 0.01);  // a 2D voice sits in the middle
    EXPECT_NEAR(b.crossings, 88, 3);     // 441 Hz for 0.1 s

    p.paused = true;
    al_->update(v, p);
    render(*al_, kBlock / 10);  // let a fade-out pass
    EXPECT_LT(render(*al_, kBlock).left, kSilent);
    p.paused = false;
    al_->update(v, p);
    EXPECT_GT(render(*al_, kBlock).left, kLoud);

    p.gain = 0;
    al_->update(v, p);
    render(*al_, kBlock / 10);
    EXPECT_LT(render(*al_, kBlock).left, kSilent);
    p.gain = 1;
    al_->update(v, p);
    al_->set_listener({0, 0, 0}, engine::math::identity(), 0.0f);  // the global volume
    render(*al_, kBlock / 10);
    EXPECT_LT(render(*al_, kBlock).left, kSilent);
    al_->set_listener({0, 0, 0}, engine::math::identity(), 1.0f);
    EXPECT_GT(render(*al_, kBlock).left, kLoud);

    al_->stop(v);
    render(*al_, kBlock / 10);
    EXPECT_LT(render(*al_, kBlock).left, kSilent);
    // A stopped voice must also hand back its OpenAL source, or sources would run out over time.
    EXPECT_EQ(al_->voices_in_use(), 0u);
}

TEST_F(OpenALLoopback, PlacesWorldSoundsAroundTheListener) {
    struct Case {
        const char* what;
        engine::math::Vec3 source;
        float listener_yaw;  // degrees
        bool louder_right;
    } cases[] = {{"right", {3, 0, 0}, 0, true},
                 {"left", {-3, 0, 0}, 0, false},
                 {"right of a listener turned round", {3, 0, 0}, 180, false},
                 {"-z, right of a listener turned right", {0, 0, -3}, 90, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // At yaw 0 the listener's right is +x. Turned by 180 degrees it is -x, so the same source
        // is heard on the left; turned by 90 degrees it is -z, which the last case uses.
        al_->set_listener({0, 0, 0}, engine::math::euler(0, c.listener_yaw, 0), 1.0f);
        VoiceParams p;
        p.spatial_blend = 1;
        p.position = c.source;
        engine::VoiceId v = al_->start(*tone_, 0, p);
        Block b = render(*al_, kBlock);
        al_->stop(v);
        // Lets the tail of the stopped voice pass, so it cannot colour the next case.
        render(*al_, kBlock / 10);
        if (c.louder_right)
            EXPECT_GT(b.right, 2 * b.left);
        else
            EXPECT_GT(b.left, 2 * b.right);
    }
}

TEST_F(OpenALLoopback, FartherWorldSoundsAreQuieter) {
    VoiceParams p;
    p.spatial_blend = 1;
    p.min_distance = 1;
    p.position = {0, 0, 1};
    engine::VoiceId v = al_->start(*tone_, 0, p);
    Block near = render(*al_, kBlock);
    p.position = {0, 0, 8};
    al_->update(v, p);
    render(*al_, kBlock / 10);
    Block far = render(*al_, kBlock);
    // The source is eight times as far away, but only a factor of 4 is asked for, so the test does
    // not fix the exact falloff curve. The far sound must still be audible.
    EXPECT_GT(near.left, 4 * far.left);
    EXPECT_GT(far.left, kSilent);
}

TEST_F(OpenALLoopback, PitchAndOffsetChangeWhatIsHeard) {
    VoiceParams p;
    p.pitch = 2;
    engine::VoiceId v = al_->start(*tone_, 0, p);
    // Pitch 2 turns 441 Hz into 882 Hz, which crosses zero about 176 times in 0.1 s.
    EXPECT_NEAR(render(*al_, kBlock).crossings, 176, 4);
    al_->stop(v);

    // A voice started 1.95 s into a 2 s clip sounds for 0.05 s only.
    v = al_->start(*tone_, 1.95, VoiceParams{});
    // release() gives the voice up but lets it play to its end, where stop() would cut it off at
    // once.
    al_->release(v);
    Block first = render(*al_, kBlock / 4);  // 25 ms: still sounding
    // Carries the device past the 25 ms that are left, so the next block starts after the end of
    // the clip.
    render(*al_, kBlock);
    EXPECT_GT(first.left, kLoud);
    EXPECT_LT(render(*al_, kBlock).left, kSilent);
    EXPECT_EQ(al_->voices_in_use(), 0u);  // the voice that ran out gave its source back
}

TEST_F(OpenALLoopback, LoopingVoiceGoesOnUntilReleased) {
    auto shortclip = sine(441, 0.05);
    VoiceParams p;
    p.loop = true;
    engine::VoiceId v = al_->start(*shortclip, 0, p);
    // 0.3 s is six passes of the 0.05 s clip, so sound in the next block can only come from
    // looping.
    render(*al_, kBlock * 3);
    EXPECT_GT(render(*al_, kBlock).left, kLoud);
    al_->release(v);  // stops looping and runs out within one pass of the clip
    render(*al_, kBlock);
    EXPECT_LT(render(*al_, kBlock).left, kSilent);
}

// Streamed clips: 6 s of mono at 22,050 Hz, 441 Hz for the first 3 s and 882 Hz for the rest, so
// the pitch heard tells which half plays.
constexpr int kStreamRate = 22050;
constexpr double kStreamSeconds = 6.0;

std::vector<uint8_t> two_tone_ogg() {
    std::vector<float> s(static_cast<size_t>(kStreamSeconds * kStreamRate));
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kStreamRate;
        s[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * (t < 3.0 ? 441 : 882) * t));
    }
    return nstest::ogg_bytes(1, kStreamRate, s);
}

std::unique_ptr<engine::AudioClip> streamed(std::vector<uint8_t> bytes, size_t frames) {
    return engine::AudioClip::streamed_from("long", 1, kStreamRate, frames,
                                            std::make_shared<const std::vector<uint8_t>>(std::move(bytes)));
}

// What a stream sounds like, 0.1 s at a time, the backend pumped between blocks as a frame would.
std::vector<Block> listen(OpenALBackend& al, double seconds) {
    std::vector<Block> out;
    for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) {
        out.push_back(render(al, kBlock));
        al.pump();
    }
    return out;
}

// Crossings of a 0.1 s block: 88 for the first half of the clip, 176 for the second.
constexpr int kLow = 88, kHigh = 176;

class OpenALStream : public OpenALLoopback {
protected:
    void SetUp() override {
        OpenALLoopback::SetUp();
        bytes_ = two_tone_ogg();
        clip_ = streamed(bytes_, static_cast<size_t>(kStreamSeconds * kStreamRate));
    }
    std::vector<uint8_t> bytes_;
    std::unique_ptr<engine::AudioClip> clip_;
};

TEST_F(OpenALStream, PlaysToItsEndWithoutAGapThenGivesItsSourceBack) {
    engine::VoiceId v = al_->start(*clip_, 0, VoiceParams{});
    ASSERT_NE(v, 0u);
    EXPECT_EQ(al_->streams_in_use(), 1u);
    std::vector<Block> heard = listen(*al_, 5.9);
    for (size_t i = 1; i < heard.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(heard[i].left, kLoud);  // every piece was queued in time
        if (i < 29) {
            EXPECT_NEAR(heard[i].crossings, kLow, 4);
        } else if (i > 31) {
            EXPECT_NEAR(heard[i].crossings, kHigh, 4);
        }
    }
    al_->release(v);  // the engine's clock reached the end
    listen(*al_, 0.3);
    EXPECT_LT(render(*al_, kBlock).left, kSilent);
    EXPECT_EQ(al_->voices_in_use(), 0u);
    EXPECT_EQ(al_->streams_in_use(), 0u);
}

TEST_F(OpenALStream, LoopsBackToItsStartUntilReleased) {
    VoiceParams p;
    p.loop = true;
    engine::VoiceId v = al_->start(*clip_, 4.0, p);  // from inside the second half
    std::vector<Block> heard = listen(*al_, 9.0);
    EXPECT_NEAR(heard[5].crossings, kHigh, 4);   // 4.5 s into the clip
    EXPECT_NEAR(heard[25].crossings, kLow, 4);   // 0.5 s into its second pass
    EXPECT_NEAR(heard[55].crossings, kHigh, 4);  // 3.5 s into it
    EXPECT_NEAR(heard[85].crossings, kLow, 4);   // 0.5 s into its third
    for (const Block& b : heard) EXPECT_GT(b.left, kLoud);
    al_->release(v);  // 1 s into the third pass: it ends with this pass, 5 s from here
    std::vector<Block> tail = listen(*al_, 7.0);
    EXPECT_GT(tail[48].left, kLoud);
    EXPECT_LT(tail[52].left, kSilent);
    EXPECT_EQ(al_->voices_in_use(), 0u);

    // Released just before a pass ends, when the decoder is already well into the next one: what
    // it queued of that pass is not heard.
    v = al_->start(*clip_, 4.5, p);
    listen(*al_, 1.4);
    al_->release(v);
    tail = listen(*al_, 2.0);
    EXPECT_LT(tail[2].left, kSilent);
    EXPECT_LT(tail[10].left, kSilent);
    EXPECT_EQ(al_->voices_in_use(), 0u);
}

TEST_F(OpenALStream, SeeksPausesAndStopsLikeAnyVoice) {
    VoiceParams p;
    engine::VoiceId v = al_->start(*clip_, 0, p);
    listen(*al_, 0.5);
    al_->seek(v, 4.0);
    EXPECT_NEAR(listen(*al_, 0.3)[1].crossings, kHigh, 4);
    al_->seek(v, 1.0);
    EXPECT_NEAR(listen(*al_, 0.3)[1].crossings, kLow, 4);
    p.paused = true;
    al_->update(v, p);
    listen(*al_, 3.0);  // held far longer than what is queued: no underrun restarts it
    EXPECT_LT(render(*al_, kBlock).left, kSilent);
    p.paused = false;
    al_->update(v, p);
    std::vector<Block> resumed = listen(*al_, 0.3);
    EXPECT_GT(resumed[1].left, kLoud);
    EXPECT_NEAR(resumed[1].crossings, kLow, 4);
    al_->stop(v);
    EXPECT_EQ(al_->voices_in_use(), 0u);
    EXPECT_EQ(al_->streams_in_use(), 0u);
    EXPECT_EQ(al_->start(*clip_, 7.0, VoiceParams{}) != 0, true);  // past the end: silent, no fault
    listen(*al_, 0.3);
    EXPECT_LT(render(*al_, kBlock).left, kSilent);
}

// A damaged or cut-short file plays what it can and then ends: no crash, no hang, and its voice,
// looping or not, gives its source back once released.
TEST_F(OpenALStream, DamagedOrCutShortFilesEndQuietly) {
    struct Damage {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Damage> cases;
    cases.push_back({"cut in half", {bytes_.begin(), bytes_.begin() + static_cast<long>(bytes_.size() / 2)}});
    cases.push_back({"cut in the headers", {bytes_.begin(), bytes_.begin() + 200}});
    for (size_t at : {bytes_.size() / 3, bytes_.size() / 2, bytes_.size() - 10}) {
        auto b = bytes_;
        for (size_t i = at; i < std::min(b.size(), at + 64); ++i) b[i] ^= 0x5a;
        cases.push_back({"garbage inside", b});
    }
    auto zeroed = bytes_;
    std::fill(zeroed.begin() + static_cast<long>(zeroed.size() / 4), zeroed.end(), 0);
    cases.push_back({"all but the start zeroed", zeroed});
    for (const Damage& c : cases) {
        for (bool loop : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (loop ? ", looping" : ""));
            // The clip claims its whole length whatever the file holds now.
            auto clip = streamed(c.bytes, static_cast<size_t>(kStreamSeconds * kStreamRate));
            VoiceParams p;
            p.loop = loop;
            engine::VoiceId v = al_->start(*clip, 0, p);
            listen(*al_, 1.0);
            if (v) al_->seek(v, 2.5);
            listen(*al_, 7.0);
            if (v) al_->release(v);
            listen(*al_, 7.0);
            EXPECT_EQ(al_->voices_in_use(), 0u);
            EXPECT_EQ(al_->streams_in_use(), 0u);
        }
    }
}

class OpenALSystem : public nstest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        auto opened = OpenALBackend::open_loopback(kRate);
        ASSERT_TRUE(opened) << opened.message();
        std::unique_ptr<OpenALBackend> al = std::move(opened).value();
        al_ = al.get();
        engine_->add_system(std::make_unique<engine::AudioSystem>(std::move(al)));
        tone_ = sine(441, 2.0);
    }
    OpenALBackend* al_ = nullptr;
    std::unique_ptr<engine::AudioClip> tone_;
};

TEST_F(OpenALSystem, SourcesSoundThroughTheDeviceAndTheGlobalPauseSilencesThem) {
    auto* music = make("Music")->add_component<engine::AudioSource>();
    music->set_clip(tone_.get());
    music->play();
    step();
    EXPECT_GT(render(*al_, kBlock).left, kLoud);

    engine::AudioListener::set_pause(true);
    step();
    render(*al_, kBlock / 10);
    EXPECT_LT(render(*al_, kBlock).left, kSilent);

    auto* menu = make("MenuClick")->add_component<engine::AudioSource>();
    menu->ignore_listener_pause = true;
    // The music is held by the global pause, so whatever is heard next comes from this source. It
    // is stopped again before the pause is lifted, which leaves the music alone for the checks
    // after that.
    menu->play_one_shot(tone_.get());
    step();
    EXPECT_GT(render(*al_, kBlock).left, kLoud);
    menu->stop();

    engine::AudioListener::set_pause(false);
    music->mute = true;
    step();
    render(*al_, kBlock / 10);
    EXPECT_LT(render(*al_, kBlock).left, kSilent);
    music->mute = false;
    step();
    EXPECT_GT(render(*al_, kBlock).left, kLoud);
    // No step follows: destroying the source has to silence its voice and free it by itself.
    engine::destroy_immediate(&music->game_object());
    render(*al_, kBlock / 10);
    EXPECT_LT(render(*al_, kBlock).left, kSilent);
    EXPECT_EQ(al_->voices_in_use(), 0u);
}

// The sound system pumps streamed voices every frame: the clip goes on past what was queued at
// its start.
TEST_F(OpenALSystem, StreamedMusicPlaysOnFrameByFrame) {
    auto clip = streamed(two_tone_ogg(), static_cast<size_t>(kStreamSeconds * kStreamRate));
    auto* music = make("Music")->add_component<engine::AudioSource>();
    music->set_clip(clip.get());
    music->play();
    constexpr int kFrame = kRate / 60;
    for (int frame = 0; frame < 5 * 60; ++frame) {
        step();
        std::vector<float> out(kFrame * 2);
        al_->render(out.data(), kFrame);
    }
    const Block late = render(*al_, kBlock);
    EXPECT_GT(late.left, kLoud);
    EXPECT_NEAR(late.crossings, kHigh, 4);
    EXPECT_EQ(al_->streams_in_use(), 1u);
}

// The backend a windowed run picks, in a fresh process so that OpenAL reads the driver setting.
void pick_backend(const char* drivers, const char* expected) {
    // Has to come before the backend is made, because OpenAL reads the setting when it starts up.
    setenv("ALSOFT_DRIVERS", drivers, 1);
    engine::Log::set_stderr_enabled(false);
    int lines = 0;
    engine::Log::set_listener([&](std::string_view, std::string_view) { lines++; });
    auto backend = engine::make_audio_backend(false);
    bool silent = std::string(backend->name()) == "silent";
    // The fallback is announced by one log line, while a device that opens says nothing.
    int want_lines = silent ? 1 : 0;
    // The result leaves the process as its exit code, the only thing the parent checks: 0 when
    // both the backend's name and the number of log lines are right.
    std::exit(std::string(backend->name()) == expected && lines == want_lines ? 0 : 1);
}

TEST(AudioBackendChoice, FallsBackToSilenceWithOneLogLineWhenNoDeviceOpens) {
    // This style runs the test program anew for each child instead of only forking, so no OpenAL
    // state from earlier tests is carried over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(pick_backend("none-such", "silent"), ::testing::ExitedWithCode(0), "");
    // OpenAL Soft's null driver opens without a sound card, so the real backend is expected here.
    EXPECT_EXIT(pick_backend("null", "openal"), ::testing::ExitedWithCode(0), "");
    EXPECT_STREQ(engine::make_audio_backend(true)->name(), "silent");
}

}  // namespace
