// The Animation clip player: how long clips play at a speed, sampling, wrap modes, queueing,
// cross-fades, default clips, clips in scene data and their errors.

#include <gtest/gtest.h>

#include "anim/animtest.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace {

using engine::Animation;
using engine::math::Vec3;

// Plays short clips one 1/60 s frame at a time and compares state times, weights and object poses
// with values worked out by hand. Tests build an object with its clips, issue play, queue or fade
// calls, then step; those calls take effect on the pose in the steps that follow, so the frame
// counts are part of what is checked. The slide clips move an object along x, which makes one
// coordinate enough to tell how far a clip has got. The asset tests at the end write clip,
// template and scene files first and load them afterwards.
class AnimationTest : public nstest::AnimFixture {
protected:
    // Gives the object clips but no default clip, so nothing plays until the test asks for it.
    Animation* animated(const std::string& name, std::vector<const engine::AnimationClip*> clips,
                        engine::GameObject* parent = nullptr) {
        auto* a = make(name, parent)->add_component<Animation>();
        a->set_clips(clips);
        return a;
    }
};

TEST_F(AnimationTest, StateLengthAndSpeedSetHowLongAClipPlays) {
    // A clip of 0.5 s in frames of 1/60 s: it ends in the first frame whose end reaches 0.5 / speed.
    const auto* fire = slide("fire", 0.5f, 1.0f);
    struct Case {
        float speed;
        // At speed 1.1 the clip needs 0.5 / 1.1 = 0.4545 s, or 27.27 frames: it ends in frame 28
        // and 27 is the last that leaves it playing. At speed 2 it needs exactly 15 frames, which
        // gives 14.
        int last_playing_frame;
    } cases[] = {{1.0f, 29}, {1.1f, 27}, {0.5f, 59}, {2.0f, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE("speed " + std::to_string(c.speed));
        Animation* a = animated("Gun", {fire});
        engine::AnimationState* s = a->state("fire");
        ASSERT_TRUE(s);
        EXPECT_FLOAT_EQ(s->length(), 0.5f);
        s->speed = c.speed;
        EXPECT_FLOAT_EQ(s->length(), 0.5f);  // the length is the clip's, whatever the speed
        ASSERT_TRUE(a->play("fire"));
        step(c.last_playing_frame);
        EXPECT_TRUE(a->is_playing());
        EXPECT_TRUE(a->is_playing("fire"));
        // State time counts seconds of the clip, not of the game: 27 frames at speed 1.1 give 27 *
        // 1.1 / 60 = 0.495.
        EXPECT_NEAR(s->time(), c.last_playing_frame * c.speed / 60.0f, 1e-4f);
        step();
        EXPECT_FALSE(a->is_playing());
        EXPECT_FLOAT_EQ(x(&a->game_object()), 1.0f);  // a "once" clip ends on its last pose
        // Ending rewinds the time to 0 but does not pose the object again, so time and pose
        // disagree from here on.
        EXPECT_FLOAT_EQ(s->time(), 0.0f);
        engine::destroy_immediate(&a->game_object());
    }
}

TEST_F(AnimationTest, TracksPoseTheObjectAndItsChildren) {
    // A path is relative to the object with the Animation, and the empty path is that object
    // itself. Each key is a time followed by its values.
    const auto* reload = clip(R"({"name": "reload", "length": 1, "tracks": [
        {"path": "", "position": [[0, 0, 0, 0], [1, 0, 0, -1]]},
        {"path": "Mag", "rotation": [[0, 0, 350, 0], [1, 0, 10, 0]]},
        {"path": "Mag/Shell", "active": [[0, true], [0.5, false], [0.75, true]]}]})");
    Animation* a = animated("Gun", {reload});
    // The children are made after the clips were set, so paths have to be looked up no earlier
    // than play.
    auto* mag = make("Mag", &a->game_object());
    auto* shell = make("Shell", mag);
    a->play("reload");
    step(30);  // t = 0.5
    EXPECT_NEAR(a->transform().local_position().z, -0.5f, 1e-4f);
    // 350 to 10 degrees turns through 0, not through 180.
    EXPECT_NEAR(engine::math::delta_angle(0, mag->transform().local_euler_angles().y), 0.0f, 0.01f);
    // Active keys switch rather than blend, and a key counts from its exact time: the one at 0.5
    // already hides the shell.
    EXPECT_FALSE(shell->active_self());
    step(15);  // t = 0.75
    // Three quarters of the 20 degree turn from 350 is 365, which is 5.
    EXPECT_NEAR(engine::math::delta_angle(5, mag->transform().local_euler_angles().y), 0.0f, 0.01f);
    EXPECT_TRUE(shell->active_self());
    step(15);
    EXPECT_FALSE(a->is_playing());
    EXPECT_NEAR(a->transform().local_position().z, -1.0f, 1e-5f);
    EXPECT_NEAR(mag->transform().local_euler_angles().y, 10.0f, 0.01f);

    // A track whose object is missing is skipped with one log line; the other tracks still play.
    const auto* lost = clip(R"({"name": "lost", "length": 1, "tracks": [
        {"path": "Nowhere", "position": [[0, 1, 1, 1]]}, {"path": "", "position": [[0, 5, 0, 0]]}]})");
    Animation* b = animated("Other", {lost});
    b->play("lost");
    step();
    EXPECT_FLOAT_EQ(x(&b->game_object()), 5.0f);
    // A second frame of the same clip, to show that the missing object is not logged again.
    step();
    EXPECT_EQ(std::count_if(
                  log_.begin(), log_.end(),
                  [](const std::string& l) { return l.find("no object 'Nowhere'") != std::string::npos; }),
              1);
}

TEST_F(AnimationTest, WrapModesLoopOrHoldTheLastPose) {
    Animation* loop = animated("Loop", {slide("spin", 1.0f, 1.0f, "loop")});
    Animation* clamp = animated("Clamp", {slide("aim", 1.0f, 1.0f, "clamp")});
    loop->play("spin");
    clamp->play("aim");
    step(90);  // 1.5 s
    EXPECT_TRUE(loop->is_playing());
    EXPECT_NEAR(x(&loop->game_object()), 0.5f, 1e-4f);
    // Normalized time keeps counting whole loops: 1.5 s of a 1 s clip is 1.5, while the pose is
    // taken at 0.5.
    EXPECT_NEAR(loop->state("spin")->normalized_time(), 1.5f, 1e-4f);
    // A clamped clip counts as playing after its end, here half a second past it, until it is
    // stopped.
    EXPECT_TRUE(clamp->is_playing());
    EXPECT_FLOAT_EQ(x(&clamp->game_object()), 1.0f);
    clamp->stop();
    EXPECT_FALSE(clamp->is_playing());
    step();
    EXPECT_FLOAT_EQ(x(&clamp->game_object()), 1.0f);  // stopping leaves the pose
}

TEST_F(AnimationTest, AnimationsFollowScaledTime) {
    Animation* a = animated("Gun", {slide("fire", 0.5f, 1.0f)});
    a->play("fire");
    step(10);
    engine::Time::set_time_scale(0);
    step(100);
    EXPECT_TRUE(a->is_playing());
    EXPECT_NEAR(a->state("fire")->time(), 10.0f / 60.0f, 1e-4f);
    engine::Time::set_time_scale(0.5f);
    // Ten frames played 10/60 s, leaving 20/60 s. At half scale a frame adds 1/120 s, so the clip
    // needs 40 more and still plays after 39.
    step(39);
    EXPECT_TRUE(a->is_playing());
    step();
    EXPECT_FALSE(a->is_playing());
}

TEST_F(AnimationTest, QueuedClipStartsOnlyWhenTheCurrentOneEnds) {
    Animation* a = animated(
        "Gun", {slide("fire", 0.5f, 1.0f), slide("pump", 0.25f, -1.0f), slide("idle", 1, 0, "loop")});
    a->play("fire");
    a->play_queued("pump");
    // Queueing the clip that is playing asks for another run of it, behind pump, instead of being
    // ignored.
    a->play_queued("fire");
    step(29);
    EXPECT_TRUE(a->is_playing("fire"));
    EXPECT_FALSE(a->is_playing("pump"));
    step();
    // fire ended in this frame, and pump took over at its start.
    EXPECT_FALSE(a->is_playing("fire"));
    EXPECT_TRUE(a->is_playing("pump"));
    EXPECT_FLOAT_EQ(a->state("pump")->time(), 0.0f);
    // This is the first pose of pump; fire would have left x at 1. The new clip is therefore
    // sampled in the very frame it takes over.
    EXPECT_FLOAT_EQ(x(&a->game_object()), 0.0f);
    // Pump lasts 0.25 s, or 15 frames, counted from the frame after the handover.
    step(14);
    EXPECT_TRUE(a->is_playing("pump"));
    step();
    EXPECT_TRUE(a->is_playing("fire"));  // the second queued clip, from its start
    EXPECT_NEAR(a->state("fire")->time(), 0.0f, 1e-6f);

    // Nothing playing: a queued clip starts at once. A loop never ends, so its queue waits for stop.
    a->stop();
    a->play_queued("pump");
    EXPECT_TRUE(a->is_playing("pump"));
    a->play("idle");
    a->play_queued("pump");
    // Two full loops of idle pass without releasing the queue.
    step(120);
    EXPECT_FALSE(a->is_playing("pump"));
    // Stopping the loop by name leaves the queued clip waiting, and the next step starts it.
    a->stop("idle");
    step();
    EXPECT_TRUE(a->is_playing("pump"));
}

TEST_F(AnimationTest, PlayStopsTheOthersAndGoesOnWithAClipAlreadyPlaying) {
    Animation* a = animated("Gun", {slide("fire", 0.5f, 1.0f), slide("ready", 0.5f, 1.0f)});
    a->play("fire");
    step(10);
    // Playing a clip that is already playing must not rewind it, so the time stays at ten frames.
    a->play("fire");
    EXPECT_NEAR(a->state("fire")->time(), 10.0f / 60.0f, 1e-4f);
    a->play("ready");
    EXPECT_FALSE(a->is_playing("fire"));
    // A clip stopped by another play is rewound, not paused.
    EXPECT_FLOAT_EQ(a->state("fire")->time(), 0.0f);
    EXPECT_TRUE(a->is_playing("ready"));
    // Ready lasts 30 frames, so it has ended well before these 40 are over.
    step(40);
    a->play("ready");  // finished: plays again from the start
    EXPECT_FLOAT_EQ(a->state("ready")->time(), 0.0f);
    EXPECT_TRUE(a->is_playing());

    EXPECT_FALSE(a->play("missing"));
    EXPECT_FALSE(a->state("missing"));
    EXPECT_FALSE(a->is_playing("missing"));
    ASSERT_FALSE(log_.empty());
    EXPECT_NE(log_.back().find("no clip 'missing'"), std::string::npos);
    EXPECT_TRUE(a->is_playing("ready"));  // a failed play changes nothing
}

TEST_F(AnimationTest, CrossFadeBlendsAndThenStopsTheOthers) {
    // Both clips hold one constant x, 0 and 2, so x shows the blend directly: at weight 0.5 it is
    // 0 * 0.5 + 2 * 0.5 = 1. Both loop, so only the fade can stop one.
    Animation* a = animated("Arm", {clip(R"({"name": "low", "length": 1, "wrap": "loop",
                                       "tracks": [{"path": "", "position": [[0, 0, 0, 0]]}]})"),
                                    clip(R"({"name": "high", "length": 1, "wrap": "loop",
                                       "tracks": [{"path": "", "position": [[0, 2, 0, 0]]}]})")});
    a->play("low");
    step();
    a->cross_fade("high", 0.5f);
    step(15);  // a quarter of a second: halfway
    EXPECT_TRUE(a->is_playing("low"));
    EXPECT_TRUE(a->is_playing("high"));
    EXPECT_NEAR(a->state("high")->weight(), 0.5f, 1e-4f);
    EXPECT_NEAR(x(&a->game_object()), 1.0f, 1e-3f);
    step(15);
    EXPECT_FALSE(a->is_playing("low"));
    EXPECT_NEAR(x(&a->game_object()), 2.0f, 1e-5f);
}

TEST_F(AnimationTest, DefaultClipPlaysAutomaticallyAfterEnableUnlessSomethingWasPlayed) {
    const auto* idle = slide("idle", 1.0f, 1.0f, "loop");
    const auto* throw_clip = slide("throw", 1.0f, 1.0f);
    auto* a = make("Thrower")->add_component<Animation>();
    a->set_clips({throw_clip});
    a->set_clip(idle);
    EXPECT_TRUE(a->state("idle"));  // the default clip is a state too
    auto* manual = make("Manual")->add_component<Animation>();
    manual->set_clip(idle);
    manual->play_automatically = false;
    // The default clips were set after the components had been added to active objects. Switching
    // the objects off and on enables them again with the clip in place.
    for (auto* o : {&a->game_object(), &manual->game_object()}) {
        o->set_active(false);
        o->set_active(true);
    }
    EXPECT_FALSE(a->is_playing());  // it starts at the next animation step
    step();
    EXPECT_TRUE(a->is_playing("idle"));
    EXPECT_FALSE(manual->is_playing());
    // Without a name, play starts the default clip, even where automatic play is off.
    EXPECT_TRUE(manual->play());

    // Deactivating stops every clip and leaves the pose; activating and playing at once wins over the
    // default clip (the thrower is shown and told to throw in the same frame).
    step(20);
    float pose = x(&a->game_object());
    a->game_object().set_active(false);
    step(5);
    EXPECT_FLOAT_EQ(x(&a->game_object()), pose);
    a->game_object().set_active(true);
    // Played before the next animation step, which is when the default clip would otherwise start.
    a->play("throw");
    step();
    EXPECT_TRUE(a->is_playing("throw"));
    EXPECT_FALSE(a->is_playing("idle"));
}

using AnimationAssets = nstest::AnimAssetsFixture;

TEST_F(AnimationAssets, ClipsComeFromFilesOrInlineAndTemplatesShareTheirInlineClips) {
    // Tracks may also be an object keyed by path, as here. The file gives no name, and the clip is
    // known by its path under anims, without the extension.
    dir_.write("anims/shotgun/fire.json", R"({"length": 0.4, "wrap": "once",
        "tracks": {"": {"position": [[0, 0, 0, 0], [0.4, 0, 0, -0.1]]}}})");
    dir_.write("templates/Shotgun.json", R"({"root": {"name": "Shotgun", "components": [
        {"type": "Animation", "fields": {
            "clips": ["shotgun/fire", {"name": "pump", "length": 0.25, "tracks": []}],
            "clip": {"name": "ready", "length": 0.3, "tracks": []}}}]}})");
    auto found = engine::Assets::get<engine::Template>("Shotgun");
    ASSERT_TRUE(found) << found.message();
    const engine::Template* tpl = *found;
    auto* one = engine::instantiate(tpl)->get_component<Animation>();
    auto* two = engine::instantiate(tpl)->get_component<Animation>();
    ASSERT_TRUE(one && two);
    // Two entries of the clips list plus the default clip, which is not in that list.
    EXPECT_EQ(one->state_count(), 3u);
    ASSERT_TRUE(one->state("shotgun/fire"));
    EXPECT_FLOAT_EQ(one->state("shotgun/fire")->length(), 0.4f);
    // Compares pointers: both copies must use the one clip held by the template, not equal clips
    // of their own.
    EXPECT_EQ(one->state("pump")->clip(), two->state("pump")->clip());
    EXPECT_EQ(one->clip()->name(), "ready");
    // A state can be looked up by its clip as well as by name, and both ways give the same state.
    EXPECT_EQ(one->state(*engine::Assets::get<engine::AnimationClip>("shotgun/fire")),
              one->state("shotgun/fire"));
    step();
    EXPECT_TRUE(one->is_playing("ready"));
}

TEST_F(AnimationAssets, BrokenClipsNameTheFileAndTheField) {
    struct Case {
        const char* file;
        const char* text;
        // A fragment to be found in the error, not the whole text.
        const char* message;
    } cases[] = {
        {"wrap", R"({"wrap": "bounce"})", "field 'wrap': expected once, loop or clamp"},
        {"order", R"({"tracks": [{"position": [[0.5, 0, 0, 0], [0.2, 0, 0, 1]]}]})",
         "field 'tracks[0].position': key 1: times must not decrease"},
        {"short", R"({"tracks": [{"rotation": [[0, 1, 2]]}]})",
         "field 'tracks[0].rotation': key 0: expected [t, x, y, z]"},
        {"flag", R"({"tracks": {"Flash": {"active": [[0, 1]]}}})", "field 'tracks.Flash.active': key 0"},
        {"typo", R"({"tracks": [{"positon": []}]})", "field 'tracks[0].positon': unknown key"},
        {"len", R"({"length": -1})", "field 'length'"},
        {"json", R"({"length": )", "malformed JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case gets a file of its own, so the path expected in the error differs from case to
        // case.
        dir_.write(std::string("anims/") + c.file + ".json", c.text);
        auto clip = engine::Assets::get<engine::AnimationClip>(c.file);
        EXPECT_FALSE(clip);
        const std::string& err = clip.message();
        EXPECT_NE(err.find(std::string("anims/") + c.file + ".json"), std::string::npos) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    // The clip door/open is never written. The error must lead from the scene file through object
    // and field to the file that could not be found.
    dir_.write("scenes/Bad.json", R"({"objects": [{"name": "Door", "components": [
        {"type": "Animation", "fields": {"clips": ["door/open"]}}]}]})");
    engine::Status s = engine::validate_scene_file("Bad");
    ASSERT_FALSE(s);
    for (const char* part : {"Bad.json", "Door", "clips", "anims/door/open.json"})
        EXPECT_NE(s.message().find(part), std::string::npos) << s.message();
}

}  // namespace
