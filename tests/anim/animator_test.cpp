// The Animator: triggers fire once, conditions choose transitions, the damped float, 1D blends,
// enabling and disabling, speeds, and controller errors.

#include <gtest/gtest.h>

#include "anim/animtest.h"
#include "engine/core/scene.h"
#include "engine/render/meshrenderer.h"

namespace {

using engine::Animator;

// The monster's controller, cut down: walk/run blended by Forward, a hit reaction on a trigger that
// returns by itself, an attack pose on a bool, and a kill from any state.
const char* kMonster = R"({
  "parameters": [ {"name": "Forward", "type": "float"}, {"name": "Attack", "type": "bool"},
                  {"name": "GetHit", "type": "trigger"}, {"name": "ActualAttack", "type": "trigger"},
                  {"name": "Lives", "type": "int", "default": 1} ],
  "default": "Move",
  "states": [
    {"name": "Move", "blend": {"parameter": "Forward", "clips": [
        {"clip": {"name": "run", "length": 0.5, "wrap": "loop",
                  "tracks": [{"path": "", "position": [[0, 3, 0, 0]]}]}, "threshold": 1},
        {"clip": {"name": "walk", "length": 1, "wrap": "loop",
                  "tracks": [{"path": "", "position": [[0, 1, 0, 0]]}]}, "threshold": 0.5}]}},
    {"name": "Hit", "clip": {"name": "hit", "length": 0.5, "tracks": [{"path": "", "position": [[0, 0, 5, 0]]}]}},
    {"name": "Charge", "speed": 2, "clip": {"name": "charge", "length": 1, "wrap": "loop", "tracks": []}},
    {"name": "Kill", "clip": {"name": "kill", "length": 1, "tracks": [{"path": "", "position": [[0, 0, 0, 9]]}]}},
    {"name": "Ghost", "clip": {"name": "ghost", "length": 1, "tracks": []}} ],
  "transitions": [
    {"from": "Move", "to": "Hit", "conditions": [{"parameter": "GetHit"}]},
    {"from": "Hit", "to": "Move", "exit_time": 1},
    {"from": "Move", "to": "Charge", "conditions": [{"parameter": "Attack", "equals": true},
                                                   {"parameter": "Forward", "greater": 0.6}]},
    {"from": "Charge", "to": "Move", "duration": 0.5, "conditions": [{"parameter": "Attack", "equals": false}]},
    {"from": "Charge", "to": "Move", "conditions": [{"parameter": "Forward", "less": 0.1}]},
    {"from": "any", "to": "Kill", "conditions": [{"parameter": "ActualAttack"}]},
    {"from": "any", "to": "Ghost", "conditions": [{"parameter": "Lives", "equals": 0}]} ]
})";

// Gives the tests a fresh Animator running kMonster and a way to read the pose it writes. A test
// sets parameters, lets frames pass with step(), then looks at the state name, the trigger flags
// or the position. Each state that moves the object does so by its own amount, Move along x, Hit
// to y 5 and Kill to z 9, so the position tells which clip is playing. The expected numbers take
// 60 steps as one second.
class AnimatorTest : public nstest::AnimFixture {
protected:
    // Each call parses kMonster again, and the controller is kept in the fixture's controllers_,
    // because the Animator is handed a plain pointer that has to stay valid while the test steps.
    Animator* monster() {
        auto* a = make("Monster")->add_component<Animator>();
        a->set_controller(controller(kMonster));
        return a;
    }
    // The tracks of kMonster have an empty path and move the Animator's own object, so its local
    // position is the sampled pose.
    engine::math::Vec3 pos(Animator* a) const { return a->transform().local_position(); }
};

// Follows GetHit through three lives: taken at once, left waiting in a state that has no use for
// it, and withdrawn before a frame passes.
TEST_F(AnimatorTest, ATriggerFiresExactlyOnceAndIsConsumed) {
    Animator* a = monster();
    a->set_float("Forward", 0.5f);
    step();
    EXPECT_EQ(a->current_state(), "Move");
    a->set_trigger("GetHit");
    EXPECT_TRUE(a->get_trigger("GetHit"));
    // An entry is counted only on the frame where the state turns to Hit from something else. The
    // 180 steps are 3 s, six times the 0.5 s hit clip, so a trigger that stayed set would send
    // Move back to Hit and raise the count above 1.
    int entries = 0;
    std::string last = a->current_state();
    for (int i = 0; i < 180; ++i) {
        step();
        if (a->current_state() == "Hit" && last != "Hit") entries++;
        last = a->current_state();
        if (i == 0) {
            EXPECT_EQ(a->current_state(), "Hit");
            EXPECT_FALSE(a->get_trigger("GetHit"));  // consumed by the transition it fired
            EXPECT_FLOAT_EQ(pos(a).y, 5.0f);
        }
    }
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(a->current_state(), "Move");  // back after one play-through of the hit clip

    // A trigger that no transition of the current state takes stays set until one does.
    a->set_bool("Attack", true);
    // Charge needs both conditions at once: Attack true and Forward above 0.6.
    a->set_float("Forward", 0.9f);
    step();
    ASSERT_EQ(a->current_state(), "Charge");
    // Neither way out of Charge asks for GetHit, and the any-state transitions look at
    // ActualAttack and Lives, so nothing here can consume it.
    a->set_trigger("GetHit");
    step(30);
    EXPECT_TRUE(a->get_trigger("GetHit"));
    a->set_bool("Attack", false);
    step();  // back to Move, fading
    // The fade from Charge to Move lasts 0.5 s, which is 30 steps. One step more gets past its
    // end, and by then Move has taken the waiting trigger.
    step(31);
    EXPECT_EQ(a->current_state(), "Hit");
    EXPECT_FALSE(a->get_trigger("GetHit"));

    // reset_trigger takes back a trigger that has not fired.
    step(60);
    ASSERT_EQ(a->current_state(), "Move");
    // Both calls come before the next step, so the transition from Move never sees the trigger
    // set.
    a->set_trigger("GetHit");
    a->reset_trigger("GetHit");
    step(10);
    EXPECT_EQ(a->current_state(), "Move");
}

TEST_F(AnimatorTest, ConditionsOfEveryKindChooseTheTransition) {
    Animator* a = monster();
    // Two conditions on one transition must both hold, so only the first case leaves Move. The
    // last case shows that "greater" is strict. 0.6f is slightly more than the double 0.6, so that
    // case also needs the threshold from the JSON to be compared as a float.
    struct Case {
        const char* what;
        bool attack;
        float forward;
        const char* state;
    } cases[] = {{"attack, fast", true, 0.9f, "Charge"},
                 {"attack, slow", true, 0.5f, "Move"},
                 {"fast, no attack", false, 0.9f, "Move"},
                 {"attack at exactly the threshold", true, 0.6f, "Move"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts each case back at the same start. The first one ends in Charge, and the second,
        // with Attack still true and Forward at 0.5, meets neither way out of Charge and would
        // stay there.
        a->play("Move");
        a->set_bool("Attack", c.attack);
        a->set_float("Forward", c.forward);
        step(2);
        EXPECT_EQ(a->current_state(), c.state);
    }
    // Out of Charge by a float falling below its threshold, with no cross-fade.
    a->set_bool("Attack", true);
    a->set_float("Forward", 0.9f);
    step();
    ASSERT_EQ(a->current_state(), "Charge");
    // Attack stays true, so the fading transition on Attack is not met and the one on Forward
    // below 0.1 is taken. It gives no duration, which is why no fade is running after a single
    // step. Move cannot go straight back to Charge either, as 0.05 is not above 0.6.
    a->set_float("Forward", 0.05f);
    step();
    EXPECT_EQ(a->current_state(), "Move");
    EXPECT_FALSE(a->in_transition());

    // Any-state transitions: an int condition, then a trigger that wins from wherever the state is.
    a->set_integer("Lives", 0);
    step();
    EXPECT_EQ(a->current_state(), "Ghost");
    step(5);
    EXPECT_EQ(a->current_state(), "Ghost");  // an any-state transition does not re-enter its own state
    EXPECT_LT(a->normalized_time(), 0.2f);
    // Lives goes back to 1 first, because at 0 the any-state transition to Ghost would still be
    // open once the state is Kill.
    a->set_integer("Lives", 1);
    a->set_trigger("ActualAttack");
    step();
    EXPECT_EQ(a->current_state(), "Kill");
    EXPECT_FLOAT_EQ(pos(a).z, 9.0f);
}

// Checks the damped form of set_float, whose arguments after the name are the target, the damping
// time and the time step of this call.
TEST_F(AnimatorTest, DampedFloatApproachesWithoutOvershootAtTheCallersStep) {
    auto* a = make("Player")->add_component<Animator>();  // no controller: free parameters
    // Gets the same calls with a damping time ten times as long, so the two values can be compared
    // after equal time.
    auto* slow = make("Head")->add_component<Animator>();
    float prev = 0;
    for (int i = 1; i <= 40; ++i) {
        a->set_float("speed", 4.0f, 0.2f, 0.1f);
        slow->set_float("speed", 4.0f, 2.0f, 0.1f);
        float v = a->get_float("speed");
        // Strict growth is asked for only until the target is reached. After that the value may
        // repeat at exactly 4.
        EXPECT_TRUE(v > prev || v == 4.0f) << "call " << i << ": " << v;  // it only closes in
        EXPECT_LE(v, 4.0f) << "call " << i;                               // and never passes the target
        if (i == 1) {
            EXPECT_GT(v, 0.5f);
            EXPECT_LT(v, 3.5f);
        }
        // Ten calls of 0.1 s make 1 s. That is five damping times of 0.2 s for the first Animator
        // but only half of one for the slow one, which must still be below the middle.
        if (i == 10) {
            EXPECT_NEAR(v, 4.0f, 0.1f);                 // five damping times
            EXPECT_LT(slow->get_float("speed"), 2.0f);  // a longer damping time is slower
        }
        prev = v;
    }
    EXPECT_NEAR(prev, 4.0f, 1e-3f);
    // Frames that pass play no part: the step is the caller's.
    step(100);
    // A tolerance of zero asks for the very same value: 100 frames without a call must not move it
    // at all.
    EXPECT_NEAR(a->get_float("speed"), prev, 0.0f);

    // Turning back: the approach comes down from where it is, with no jump.
    a->set_float("speed", 0.0f, 0.2f, 0.1f);
    EXPECT_GT(a->get_float("speed"), 0.5f);
    EXPECT_LT(a->get_float("speed"), 4.0f);
    a->set_float("speed", 1.0f, 0.0f, 0.1f);  // no damping time: at once
    EXPECT_FLOAT_EQ(a->get_float("speed"), 1.0f);
}

TEST_F(AnimatorTest, BlendOfClipsFollowsTheFloatParameter) {
    Animator* a = monster();
    // The clips are listed with run before walk, so the thresholds are not in rising order. Walk
    // holds x at 1 from 0.5 and run holds it at 3 from 1. Forward 0.75 is halfway between, giving
    // (1 + 3) / 2 = 2, while values outside the range, 0 and 4, keep the nearest clip alone.
    struct Case {
        float forward;
        float x;
    } cases[] = {{0.0f, 1.0f}, {0.5f, 1.0f}, {0.75f, 2.0f}, {1.0f, 3.0f}, {4.0f, 3.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("Forward " + std::to_string(c.forward));
        a->set_float("Forward", c.forward);
        step();
        EXPECT_NEAR(pos(a).x, c.x, 1e-4f);
    }
    // The blend's length is the weighted length of its clips: halfway, 0.75 s.
    a->set_float("Forward", 0.75f);
    // Restarts Move from time zero after the frames spent on the cases. Half of the 1 s walk and
    // half of the 0.5 s run make 0.75 s, which 45 steps play exactly once.
    a->play("Move");
    step(45);
    EXPECT_NEAR(a->normalized_time(), 1.0f, 1e-3f);
}

TEST_F(AnimatorTest, SpeedsMultiplyAndCrossFadesBlendThePose) {
    Animator* a = monster();
    a->speed = 0.5f;
    a->set_bool("Attack", true);
    a->set_float("Forward", 0.9f);
    step();
    ASSERT_EQ(a->current_state(), "Charge");
    // The step that entered Charge must not count towards the time: one frame more would add 1/60,
    // about 0.017, far over the tolerance. The clip loops, yet a full pass reads as 1 and not as
    // 0.
    step(60);  // 1 s x state speed 2 x animator speed 0.5 over a 1 s clip
    EXPECT_NEAR(a->normalized_time(), 1.0f, 1e-3f);

    a->speed = 1;
    a->set_bool("Attack", false);  // Charge to Move over 0.5 s; Charge keys nothing, Move keys x
    // While the fade runs, current_state() already names the state being entered, and
    // in_transition() tells that the old one still has a share. The 30 steps below are the 0.5 s
    // of the fade.
    step();
    EXPECT_EQ(a->current_state(), "Move");
    EXPECT_TRUE(a->in_transition());
    step(30);
    EXPECT_FALSE(a->in_transition());
}

TEST_F(AnimatorTest, EnablingStartsTheDefaultStateAndDisablingFreezesThePose) {
    // No "default" is given, so the first state in the list is the one that starts. The clip moves
    // z by 40 over 4 s, or 10 each second.
    const char* boat = R"({"states": [{"name": "Sail", "clip": {"name": "sail", "length": 4,
        "tracks": [{"path": "", "position": [[0, 0, 0, 0], [4, 0, 0, 40]]}]}}]})";
    auto* a = make("Boat")->add_component<Animator>();
    a->set_controller(controller(boat));
    // Disabled before any frame has passed, so the second that follows must leave the object where
    // it was made.
    a->set_enabled(false);  // as the scene has it until the ending
    step(60);
    EXPECT_FLOAT_EQ(pos(a).z, 0.0f);
    a->set_enabled(true);
    step(60);
    EXPECT_NEAR(pos(a).z, 10.0f, 1e-3f);
    a->set_enabled(false);
    step(60);
    EXPECT_NEAR(pos(a).z, 10.0f, 1e-3f);  // frozen
    a->set_enabled(true);
    // One frame after enabling again, z is a sixtieth of 10. Going on from the frozen pose would
    // give a little over 10 instead.
    step();
    EXPECT_NEAR(pos(a).z, 10.0f / 60.0f, 1e-3f);  // from the beginning again
    EXPECT_EQ(a->current_state(), "Sail");
}

// Headless, an animator that defers its mesh pose writes only what something besides drawing could
// read; asked for, the pose is the one it would have written every frame.
TEST_F(AnimatorTest, DeferredMeshPoseIsTheWholePoseWhenAskedFor) {
    const char* walker = R"({"parameters": [{"name": "Forward", "type": "float"}], "default": "Move",
      "states": [{"name": "Move", "blend": {"parameter": "Forward", "clips": [
        {"clip": {"name": "idle", "length": 2, "wrap": "loop", "tracks": [
            {"path": "", "position": [[0, 0, 0, 0], [2, 0, 1, 0]]},
            {"path": "Arm", "rotation": [[0, 0, 0, 0], [1, 40, 0, 0], [2, 0, 0, 0]]},
            {"path": "Socket", "position": [[0, 0, 0, 0], [2, 0, 0, 2]]}]}, "threshold": 0},
        {"clip": {"name": "walk", "length": 0.8, "wrap": "loop", "tracks": [
            {"path": "Arm", "rotation": [[0, -30, 0, 0], [0.4, 30, 0, 0], [0.8, -30, 0, 0]]},
            {"path": "Arm/Hand", "position": [[0, 0, 0, 0], [0.8, 0, 0.5, 0]]}]}, "threshold": 1}]}}]})";
    // Arm (a pivot) and Hand carry meshes only; Socket is an empty point a game may read.
    auto rig = [&](const char* name) {
        auto* root = make(name);
        auto* arm = make("Arm");
        arm->transform().set_parent(&root->transform(), false);
        auto* hand = make("Hand");
        hand->transform().set_parent(&arm->transform(), false);
        hand->add_component<engine::MeshRenderer>();
        make("Socket")->transform().set_parent(&root->transform(), false);
        auto* a = root->add_component<Animator>();
        a->set_controller(controller(walker));
        return a;
    };
    Animator* every_frame = rig("Reference");
    Animator* deferred = rig("Deferred");
    deferred->defer_mesh_pose = true;
    auto local = [](Animator* a, const char* path) {
        engine::Transform* t = a->transform().find(path);
        return std::make_pair(t->local_position(), t->local_rotation());
    };
    for (int frame = 0; frame < 90; ++frame) {
        const float forward = frame < 45 ? frame / 45.0f : 0.3f;  // a blend that changes, then holds
        every_frame->set_float("Forward", forward);
        deferred->set_float("Forward", forward);
        step();
        // What a game may read is written every frame.
        EXPECT_EQ(local(deferred, ""), local(every_frame, ""));
        EXPECT_EQ(local(deferred, "Socket"), local(every_frame, "Socket"));
    }
    EXPECT_NE(local(deferred, "Arm"), local(every_frame, "Arm"));  // left for the asking
    engine::AnimationSystem::find()->write_poses();
    for (const char* path : {"", "Arm", "Arm/Hand", "Socket"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(local(deferred, path), local(every_frame, path));
    }
    // A disabled animator freezes in its whole last pose.
    step(10);
    deferred->set_enabled(false);
    every_frame->set_enabled(false);
    EXPECT_EQ(local(deferred, "Arm"), local(every_frame, "Arm"));
    EXPECT_EQ(local(deferred, "Arm/Hand"), local(every_frame, "Arm/Hand"));
}

TEST_F(AnimatorTest, ParametersWithoutAndWithAController) {
    // Without a controller there is no list of declared parameters, so any name can be set and
    // read back, and the state name is empty.
    auto* free = make("Free")->add_component<Animator>();
    free->set_bool("grounded", true);
    free->set_integer("count", 3);
    free->set_trigger("jump");
    EXPECT_TRUE(free->get_bool("grounded"));
    EXPECT_EQ(free->get_integer("count"), 3);
    EXPECT_TRUE(free->get_trigger("jump"));
    EXPECT_TRUE(free->current_state().empty());
    step();  // nothing to run: no crash, nothing logged
    EXPECT_TRUE(log_.empty());

    Animator* m = monster();
    EXPECT_EQ(m->get_integer("Lives"), 1);  // the controller's default
    // The controller declares "Attack" and not this spelling. The failed calls must not add the
    // name, and the second one must not log again.
    m->set_bool("Atack", true);
    m->set_bool("Atack", true);
    // The type does not match the declared bool, so the value is refused and Attack still reads
    // false below.
    m->set_float("Attack", 1.0f);  // a bool set as a float
    EXPECT_FALSE(m->has_parameter("Atack"));
    EXPECT_FALSE(m->get_bool("Attack"));
    // Fatal on a mismatch, because the next lines index both entries.
    ASSERT_EQ(log_.size(), 2u);  // once per name
    EXPECT_NE(log_[0].find("no parameter 'Atack'"), std::string::npos);
    EXPECT_NE(log_[1].find("'Attack' has another type"), std::string::npos);
}

TEST_F(AnimatorTest, BrokenControllersSayWhatIsWrong) {
    struct Case {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"states": []})", "field 'states': expected a list of at least one state"},
        {R"({"states": [{"name": "A"}], "default": "B"})", "field 'default': no state named \"B\""},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "C"}]})",
         "field 'transitions[0].to': no state named \"C\""},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A",
            "conditions": [{"parameter": "x"}]}]})",
         "field 'transitions[0].conditions[0]': no parameter named 'x'"},
        {R"({"parameters": [{"name": "b", "type": "bool"}], "states": [{"name": "A"}],
            "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "b", "greater": 1}]}]})",
         "greater and less fit float and int parameters only"},
        {R"({"parameters": [{"name": "f", "type": "float"}], "states": [{"name": "A"}],
            "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "f"}]}]})",
         "a float or int parameter needs equals, greater or less"},
        {R"({"parameters": [{"name": "b", "type": "bool"}], "states": [{"name": "A",
            "blend": {"parameter": "b", "clips": [{"clip": null, "threshold": 0}]}}]})",
         "field 'states[0].blend.parameter': 'b' is not a declared float parameter"},
        {R"({"parameters": [{"name": "t", "type": "number"}], "states": [{"name": "A"}]})",
         "field 'parameters[0].type': expected bool, float, int or trigger"},
        {R"({"states": [{"name": "A", "clip": {"length": 1, "wrap": "twice"}}]})",
         "field 'states[0].clip': inline clip: field 'wrap'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const auto parsed = engine::AnimatorController::parse(nlohmann::json::parse(c.json), "x");
        EXPECT_FALSE(parsed);
        EXPECT_NE(parsed.message().find(c.message), std::string::npos) << parsed.message();
    }
}

using AnimatorAssets = nstest::AnimAssetsFixture;

// Covers the route from files on disk to a moving object: the scene names the controller "boat",
// and that controller names the clip "boat/sail". The second object writes its controller inside
// the scene instead. The files are written before the scene loads because loading reads them.
TEST_F(AnimatorAssets, SceneAnimatorsLoadTheirControllerAndStartDisabledWhenTheSceneSaysSo) {
    dir_.write("anims/boat/sail.json", R"({"length": 8, "tracks": [{"path": "Hull",
        "position": [[0, 0, 0, 0], [8, 0, 0, 16]]}]})");
    dir_.write("anims/controllers/boat.json", R"({"states": [{"name": "Sail", "clip": "boat/sail"}]})");
    dir_.write("scenes/Level.json", R"({"objects": [
        {"name": "Boat", "components": [{"type": "Animator", "enabled": false,
                                         "fields": {"controller": "boat", "speed": 2}}],
         "children": [{"name": "Hull"}]},
        {"name": "Gull", "components": [{"type": "Animator", "fields": {"controller": {
            "parameters": [{"name": "Fly", "type": "bool", "default": true}],
            "states": [{"name": "Glide"}]}}}]}]})");
    ASSERT_TRUE(engine_->load_first_scene("Level"));
    auto* boat = engine::find_object("Boat")->get_component<Animator>();
    auto* gull = engine::find_object("Gull")->get_component<Animator>();
    ASSERT_TRUE(boat && gull);
    EXPECT_FLOAT_EQ(boat->speed, 2.0f);
    EXPECT_TRUE(gull->get_bool("Fly"));
    auto* hull = engine::find_object("Hull");
    step(30);
    EXPECT_FLOAT_EQ(hull->transform().local_position().z, 0.0f);
    boat->set_enabled(true);
    // 30 steps are 0.5 s, doubled to 1 s of clip time by the speed of 2. The clip moves 16 in 8 s,
    // so z is 2. The track's path sends the motion to the child Hull, not to the Boat.
    step(30);
    EXPECT_NEAR(hull->transform().local_position().z, 2.0f, 1e-3f);

    dir_.write("scenes/Bad.json", R"({"objects": [{"name": "Enemy", "components": [
        {"type": "Animator", "fields": {"controller": "monster"}}]}]})");
    // No controller named monster was written to the temporary folder. The message has to lead
    // from the scene file through object and field to the absent file.
    engine::Status s = engine::validate_scene_file("Bad");
    ASSERT_FALSE(s);
    for (const char* part : {"Bad.json", "Enemy", "controller", "anims/controllers/monster.json"})
        EXPECT_NE(s.message().find(part), std::string::npos) << s.message();
}

}  // namespace
