// Sound sources on the engine's clock: how long clips play, pause and global pause, one-shots,
// clip changes, activation, the trace and what reaches the backend.

#include <gtest/gtest.h>

#include "audio/audiotest.h"
#include "engine/core/time.h"

namespace {

using nstest::AudioFixture;

// Gives each test three clips measured against the 1/60 s frame: "one" and "other" last 60 frames
// and "quarter" lasts 15. The base SetUp runs first, before any clip is made. The tests check a
// duration by stepping to the last frame that should still sound and then one frame further.
class AudioSourceTest : public AudioFixture {
protected:
    void SetUp() override {
        AudioFixture::SetUp();
        one_second_ = nstest::test_clip("one", 1.0);
        quarter_ = nstest::test_clip("quarter", 0.25);
        other_ = nstest::test_clip("other", 1.0);
    }
    // The fixture owns the clips. Sources are handed only raw pointers through get(), so a clip
    // has to outlive its use by a source.
    std::unique_ptr<engine::AudioClip> one_second_, quarter_, other_;
};

TEST_F(AudioSourceTest, OwnClipPlaysForItsLengthDividedByPitch) {
    // Frames of 1/60 s: the clip of 1 s ends in the first frame whose end reaches L / pitch.
    struct Case {
        float pitch;
        // Counts the frames after which the source must still be playing. At pitch 0.9 the clip
        // takes 1 / 0.9 = 1.111 s, or 66.7 frames, so it still plays after 66 and has ended after
        // 67. At pitch 2 it takes exactly 30 frames, so 29 is the last.
        int last_playing_frame;
    } cases[] = {{1.0f, 59}, {0.9f, 66}, {2.0f, 29}, {0.5f, 119}};
    for (const Case& c : cases) {
        SCOPED_TRACE("pitch " + std::to_string(c.pitch));
        auto* s = source("S", one_second_.get());
        s->pitch = c.pitch;
        s->play();
        step(c.last_playing_frame);
        EXPECT_TRUE(s->is_playing());
        step();
        EXPECT_FALSE(s->is_playing());
        EXPECT_FLOAT_EQ(s->time(), 0.0f);
        // The voice was left to run out, not cut off.
        EXPECT_TRUE(backend_->last().released);
        EXPECT_FALSE(backend_->last().stopped);
        // Removes the finished source before the next pitch, so each case runs with a single
        // source named "S".
        engine::destroy_immediate(&s->game_object());
    }
}

TEST_F(AudioSourceTest, LoopingClipWrapsAndNeverEnds) {
    auto* s = source("Loop", one_second_.get());
    s->loop = true;
    s->play();
    step(90);
    EXPECT_TRUE(s->is_playing());
    // 90 frames are 1.5 s, which wraps once and leaves the position at 0.5 s. With the loop turned
    // off, the remaining 0.5 s takes 30 frames: still playing after 29, ended after one more.
    EXPECT_NEAR(s->time(), 0.5f, 1e-4f);
    s->loop = false;  // the loop ends at the clip's next end
    step(29);
    EXPECT_TRUE(s->is_playing());
    step();
    EXPECT_FALSE(s->is_playing());
}

// With a time scale of 0 the clip still ends on its 60th frame, so sources have to advance on
// unscaled time.
TEST_F(AudioSourceTest, TimeScaleDoesNotHoldSounds) {
    auto* s = source("S", one_second_.get());
    engine::Time::set_time_scale(0);
    s->play();
    step(59);
    EXPECT_TRUE(s->is_playing());
    step();
    EXPECT_FALSE(s->is_playing());
}

TEST_F(AudioSourceTest, GlobalPauseHoldsEverySourceButThoseThatIgnoreIt) {
    auto* held = source("Held", one_second_.get());
    auto* free = source("Free", one_second_.get());
    free->ignore_listener_pause = true;
    held->play();
    free->play();
    step(30);
    engine::AudioListener::set_pause(true);
    // 30 + 120 frames are well past the 60 that the ignoring source needs, while the held one
    // stays at 30 frames, or 0.5 s.
    step(120);
    // The held source has not moved on and its voice is paused; the other one has finished.
    EXPECT_NEAR(held->time(), 0.5f, 1e-4f);
    // Global pause leaves is_playing() true, unlike pause() on the source itself. Code that waits
    // for a sound to finish therefore keeps waiting while the game is paused.
    EXPECT_TRUE(held->is_playing());
    // Voice ids count up from 1 in starting order, so 1 is the held source, which was played
    // first.
    EXPECT_TRUE(backend_->voices.at(1).params.paused);
    EXPECT_FALSE(free->is_playing());

    engine::AudioListener::set_pause(false);
    // The held clip had used 30 of its 60 frames, so it plays for 29 more and ends on the next.
    step(29);
    EXPECT_TRUE(held->is_playing());
    EXPECT_FALSE(backend_->voices.at(1).params.paused);
    step();
    EXPECT_FALSE(held->is_playing());
}

TEST_F(AudioSourceTest, MusicAndEffectsVolumesEachScaleTheirOwnKindAlsoWhileSounding) {
    auto* music = source("Music", one_second_.get());
    music->music = true;
    music->loop = true;
    music->volume = 0.8f;
    auto* effect = source("Effect", one_second_.get());
    effect->loop = true;
    music->play();
    effect->play();
    step();
    // These are references into the backend's records, so the checks after the volume change read
    // the updated gains without another lookup.
    const engine::VoiceParams& m = backend_->voices.at(1).params;
    const engine::VoiceParams& e = backend_->voices.at(2).params;
    EXPECT_FLOAT_EQ(m.gain, 0.8f);
    EXPECT_FLOAT_EQ(e.gain, 1.0f);
    // Voices already sounding follow a change; a one-shot takes the effects volume too.
    engine::AudioListener::set_effects_volume(0);
    engine::AudioListener::set_music_volume(0.5f);
    music->play_one_shot(one_second_.get(), 0.5f);
    effect->play_one_shot(one_second_.get());
    step();
    EXPECT_FLOAT_EQ(m.gain, 0.4f);
    EXPECT_FLOAT_EQ(e.gain, 0.0f);
    // The factors multiply: source volume 0.8, one-shot scale 0.5 and music volume 0.5 give 0.2.
    // The looping voice has no one-shot scale, hence its 0.4.
    EXPECT_FLOAT_EQ(backend_->voices.at(3).params.gain, 0.2f);
    EXPECT_FLOAT_EQ(backend_->voices.at(4).params.gain, 0.0f);
    // Out-of-range volumes are brought into 0..1.
    engine::AudioListener::set_music_volume(3);
    EXPECT_FLOAT_EQ(engine::AudioListener::music_volume(), 1.0f);
}

// Only unpaused frames count towards the clip's length: 30 before the pause and 30 after it make
// up the 60, and the 60 frames spent paused add nothing.
TEST_F(AudioSourceTest, PausedSourceIsNotPlayingAndResumesWhereItStopped) {
    auto* s = source("S", one_second_.get());
    s->play();
    step(30);
    s->pause();
    EXPECT_FALSE(s->is_playing());
    step(60);
    EXPECT_NEAR(s->time(), 0.5f, 1e-4f);
    EXPECT_TRUE(backend_->last().params.paused);
    s->unpause();
    step(29);
    EXPECT_TRUE(s->is_playing());
    step();
    EXPECT_FALSE(s->is_playing());

    // play() on a paused source starts again from the beginning.
    s->play();
    step(10);
    s->pause();
    s->play();
    EXPECT_TRUE(s->is_playing());
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
}

TEST_F(AudioSourceTest, OneShotNeverReplacesTheSourceClip) {
    auto* s = source("Feet", one_second_.get());
    s->loop = true;
    s->play();
    step(10);
    s->play_one_shot(quarter_.get(), 0.5f);
    step();
    EXPECT_EQ(s->clip(), one_second_.get());
    // 10 frames before the one-shot and one after it make 11, so starting it neither reset nor
    // delayed the source's own clip.
    EXPECT_NEAR(s->time(), 11.0f / 60.0f, 1e-4f);  // the loop went on undisturbed
    EXPECT_EQ(s->one_shots_sounding(), 1u);
    EXPECT_EQ(backend_->last().clip, "quarter");
    EXPECT_FLOAT_EQ(backend_->last().params.gain, 0.5f);
    // The one-shot does not inherit the source's loop flag; otherwise it would never run out.
    EXPECT_FALSE(backend_->last().params.loop);
}

TEST_F(AudioSourceTest, OneShotOnAnIdleSourceCountsAsPlayingUntilItEnds) {
    // "Play the jump sound once on the loop source, then start the loop when it is not playing."
    auto* s = source("Feet", one_second_.get());
    s->play_one_shot(quarter_.get());
    EXPECT_TRUE(s->is_playing());
    // 0.25 s is 15 frames, so the one-shot still sounds after 14 and is over after 15. Throughout,
    // clip() keeps returning the source's own clip.
    step(14);
    EXPECT_TRUE(s->is_playing());
    step();
    EXPECT_FALSE(s->is_playing());
    EXPECT_EQ(s->clip(), one_second_.get());
    s->play();
    ASSERT_EQ(sounds_.size(), 2u);
    EXPECT_EQ(sounds_[0]["clip"], "quarter");
    EXPECT_EQ(sounds_[1]["clip"], "one");
}

TEST_F(AudioSourceTest, ChangingTheClipStopsTheOwnClipOnly) {
    auto* s = source("S", one_second_.get());
    s->loop = true;
    s->play();
    s->play_one_shot(quarter_.get());
    step();
    // The own clip was started before the one-shot, so the first entry is taken as its voice.
    engine::VoiceId main_voice = backend_->voices.begin()->first;

    s->set_clip(one_second_.get());  // the same clip: nothing changes
    step();
    EXPECT_NEAR(s->time(), 2.0f / 60.0f, 1e-4f);
    EXPECT_FALSE(backend_->voices.at(main_voice).stopped);

    s->set_clip(other_.get());
    // The old voice is stopped inside set_clip() itself, as no step() has run since the call.
    EXPECT_TRUE(backend_->voices.at(main_voice).stopped);
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    EXPECT_TRUE(s->is_playing());  // the one-shot still sounds
    // The one-shot has already sounded for two frames, so 13 more complete its 15. With the own
    // clip stopped, nothing is left to keep the source playing.
    step(13);
    EXPECT_FALSE(s->is_playing());
    EXPECT_EQ(sounds_.size(), 2u);  // a clip change starts nothing
}

TEST_F(AudioSourceTest, StopEndsTheClipAndEveryOneShot) {
    auto* s = source("S", one_second_.get());
    s->play();
    s->play_one_shot(quarter_.get());
    s->play_one_shot(quarter_.get());
    step();
    // One voice for the own clip and one for each one-shot: starting the same clip twice layers it
    // instead of replacing the first.
    EXPECT_EQ(backend_->live(), 3);
    s->stop();
    EXPECT_FALSE(s->is_playing());
    EXPECT_EQ(s->one_shots_sounding(), 0u);
    EXPECT_EQ(backend_->live(), 0);
    for (auto& [id, v] : backend_->voices) EXPECT_TRUE(v.stopped);
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsOverEachTimeTheObjectBecomesActive) {
    auto* s = source("Howl", one_second_.get());
    auto* quiet = source("Quiet", one_second_.get());
    quiet->play_on_awake = false;
    // Switching each object off and on provides the activation that play_on_awake reacts to. The
    // test never sets the flag on "Howl", so it relies on the flag already being on.
    for (auto* src : {s, quiet}) {
        src->game_object().set_active(false);
        src->game_object().set_active(true);
    }
    EXPECT_TRUE(s->is_playing());
    EXPECT_FALSE(quiet->is_playing());
    step(30);
    s->game_object().set_active(false);
    EXPECT_FALSE(s->is_playing());
    EXPECT_TRUE(backend_->voices.at(1).stopped);
    s->game_object().set_active(true);
    EXPECT_TRUE(s->is_playing());
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    // One start comes from the loop above and one from the reactivation after 30 frames. A
    // position of 0 shows that the second began afresh instead of resuming.
    ASSERT_EQ(sounds_.size(), 2u);
    EXPECT_EQ(sounds_[1]["path"], "Howl");

    // Disabling the component alone stops it as well; enabling plays again.
    s->set_enabled(false);
    EXPECT_FALSE(s->is_playing());
    s->set_enabled(true);
    EXPECT_TRUE(s->is_playing());
}

// Only actual starts are recorded. Pausing, resuming, seeking and stopping add no entry, and
// neither does playing without a clip, so two entries remain.
TEST_F(AudioSourceTest, TraceRecordsEveryStartWithTheObjectPath) {
    auto* boat = make("Boat");
    auto* horn = source("Horn", one_second_.get(), boat);
    horn->play();
    horn->play_one_shot(quarter_.get());
    horn->pause();
    horn->unpause();
    horn->set_time(0.5f);
    horn->stop();
    horn->set_clip(nullptr);
    horn->play();  // no clip: nothing starts
    horn->play_one_shot(nullptr);
    ASSERT_EQ(sounds_.size(), 2u);
    EXPECT_EQ(sounds_[0]["path"], "Boat/Horn");
    EXPECT_EQ(sounds_[0]["clip"], "one");
    EXPECT_EQ(sounds_[1]["path"], "Boat/Horn");
    EXPECT_EQ(sounds_[1]["clip"], "quarter");
    EXPECT_FALSE(horn->is_playing());
}

TEST_F(AudioSourceTest, BackendHearsVolumeMutePitchLoopPositionAndTheListener) {
    auto* s = source("Radio", one_second_.get());
    s->game_object().transform().set_position({1, 2, 3});
    s->spatial_blend = 1;
    s->min_distance = 2;
    s->max_distance = 40;
    s->volume = 0.5f;
    s->pitch = 1.25f;
    s->loop = true;
    s->play();
    step(6);
    s->set_time(0.75f);
    const nstest::VoiceRecord& v = backend_->last();
    EXPECT_EQ(v.clip, "one");
    // The start offset stays 0 after set_time(0.75f), because a jump within a sounding voice
    // reaches the backend as a separate seek, and does so without waiting for a step.
    EXPECT_DOUBLE_EQ(v.offset, 0.0);
    EXPECT_FLOAT_EQ(v.params.gain, 0.5f);
    EXPECT_FLOAT_EQ(v.params.pitch, 1.25f);
    EXPECT_TRUE(v.params.loop);
    EXPECT_EQ(v.params.position, engine::math::Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(v.params.min_distance, 2);
    EXPECT_FLOAT_EQ(v.params.max_distance, 40);
    EXPECT_EQ(v.updates, 0);  // nothing changed: nothing was sent again
    ASSERT_EQ(v.seeks.size(), 1u);
    EXPECT_DOUBLE_EQ(v.seeks[0], 0.75);

    s->mute = true;
    s->game_object().transform().set_position({-4, 0, 0});
    // Changes to mute and position are passed on by the frame step, so the backend is checked only
    // after it.
    step();
    EXPECT_FLOAT_EQ(backend_->last().params.gain, 0.0f);
    EXPECT_EQ(backend_->last().params.position, engine::math::Vec3(-4, 0, 0));
    EXPECT_TRUE(s->is_playing());  // muted sources keep their clock

    auto* ears = make("Camera");
    ears->transform().set_position({0, 1.75f, 0});
    ears->add_component<engine::AudioListener>();
    engine::AudioListener::set_volume(0.3f);
    step();
    EXPECT_EQ(backend_->listener_position, engine::math::Vec3(0, 1.75f, 0));
    EXPECT_FLOAT_EQ(backend_->listener_gain, 0.3f);
    int calls = backend_->listener_calls;
    step(3);
    // A listener that has not changed causes no further backend calls, however many frames pass.
    EXPECT_EQ(backend_->listener_calls, calls);
    engine::AudioListener::set_volume(2.0f);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1.0f);
}

TEST_F(AudioSourceTest, GlobalPauseAndVolumeBelongToTheRunningEngine) {
    engine::AudioListener::set_pause(true);
    engine::AudioListener::set_volume(0.2f);
    EXPECT_TRUE(engine::AudioListener::paused());
    // The old engine is destroyed before the new one is constructed. Assigning directly would
    // build the second while the first was still alive.
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>();
    engine_->add_system(std::make_unique<engine::AudioSystem>());
    EXPECT_FALSE(engine::AudioListener::paused());
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1.0f);
}

class AudioWithoutSystem : public nstest::EngineFixture {};

TEST_F(AudioWithoutSystem, SourcesAndListenersDoNothing) {
    auto clip = nstest::test_clip("one", 1.0);
    auto* o = make("S");
    o->add_component<engine::AudioListener>();
    auto* s = o->add_component<engine::AudioSource>();
    s->set_clip(clip.get());
    s->play();
    s->play_one_shot(clip.get());
    // 120 frames are twice the clip's length, yet the position stays at 0 because no audio system
    // advances it.
    step(120);
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    s->stop();
    engine::destroy(o);
    step();
    EXPECT_TRUE(log_.empty());
}

}  // namespace
