// The input layer: smoothing of digital axes, button edges, combining sources, script commands and
// the configuration file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/automation/script.h"
#include "engine/input/controlsource.h"
#include "engine/input/inputsystem.h"
#include "support/enginefixture.h"

namespace {

using engine::Input;
using engine::InputChannel;
using engine::InputConfig;
using engine::InputSystem;

// One frame at 60 frames a second. The expected ramps below multiply it by the sensitivity or
// gravity of 3, so a frame moves a digital axis by 3/60 = 0.05.
constexpr float kDt = 1.0f / 60.0f;

// A failed load is reported with EXPECT and the config is returned as it stands: ASSERT returns
// without a value, so it can't be used in a function that returns one.
InputConfig bundled() {
    InputConfig cfg;
    engine::Status s = InputConfig::load_bundled(&cfg);
    EXPECT_TRUE(s.is_ok()) << s.message();
    return cfg;
}

class InputLayer : public nstest::EngineFixture {
protected:
    // The base runs first because engine_ is needed straight after it and nothing in this class
    // creates it.
    void SetUp() override {
        EngineFixture::SetUp();
        input_ = engine_->add_system(std::make_unique<InputSystem>(bundled()));
    }
    // Counts log lines, not occurrences: a line that holds the fragment twice counts once. Callers
    // keep the quotes round a name in the fragment, so only a message that quotes it matches.
    size_t log_count(const std::string& fragment) const {
        return std::count_if(log_.begin(), log_.end(),
                             [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
    }
    // Not owned: SetUp hands the system to the engine as a unique_ptr and keeps the pointer that
    // comes back.
    InputSystem* input_ = nullptr;
};

// ---------------- axes ----------------

TEST_F(InputLayer, DigitalAxisRampsToItsRawValueExactlyAndFallsBackByGravity) {
    // Horizontal: sensitivity 3, gravity 3 in the bundled file; 20 frames of 1/60 s reach 1.
    input_->script_source().set_button("Right", true);
    // Five frames more than the ramp takes. Frame 10 expects 10 * 0.05 = 0.5, frame 20 expects 1,
    // and frames 21 to 25 check that the value stays there.
    for (int frame = 1; frame <= 25; ++frame) {
        step();
        float expected = std::min(1.0f, frame * 3.0f * kDt);
        EXPECT_NEAR(Input::get_axis("Horizontal"), expected, 1e-5f) << "frame " << frame;
        EXPECT_EQ(Input::get_axis_raw("Horizontal"), 1.0f);
    }
    // The tolerance in the loop would let a sum of float steps stop a hair off 1. This needs the
    // ramp to end on the raw value itself.
    EXPECT_EQ(Input::get_axis("Horizontal"), 1.0f);  // exactly, not just close

    input_->script_source().set_button("Right", false);
    // Ten frames of gravity take off 10 * 0.05 = 0.5, while the raw value is 0 as soon as the key
    // is up. Ten more must land on exactly 0, without passing below it.
    step(10);
    EXPECT_NEAR(Input::get_axis("Horizontal"), 0.5f, 1e-5f);
    EXPECT_EQ(Input::get_axis_raw("Horizontal"), 0.0f);
    step(10);
    EXPECT_EQ(Input::get_axis("Horizontal"), 0.0f);
}

TEST_F(InputLayer, SmoothingFollowsSensitivityGravityAndSnap) {
    struct Case {
        const char* name;
        bool snap;
        float from;  // value reached before the change (raw held there long enough)
        float to;    // new raw value
        float after_one_frame;
    };
    // 0.05. Both rates are 3 in the config built below, so a step has this size whether the value
    // rises or falls.
    const float s = 3.0f * kDt;  // one frame of sensitivity
    // With snap, a reversal drops the 1 to 0 before stepping, which gives -0.05. Without it the
    // value steps down from 1 to 0.95, the same as on a release.
    const Case cases[] = {
        {"towards a larger value", true, 0.0f, 1.0f, s},
        {"back towards a smaller one of the same sign", true, 1.0f, 0.5f, 1.0f - s},
        {"reversal with snap starts from 0", true, 1.0f, -1.0f, -s},
        {"reversal without snap goes through", false, 1.0f, -1.0f, 1.0f - s},
        {"release falls by gravity", true, 1.0f, 0.0f, 1.0f - s},
    };
    for (const Case& c : cases) {
        InputConfig cfg;
        cfg.axes.push_back({"Steer", {}, {}, 3.0f, 3.0f, 0.001f, c.snap, false});
        // This system isn't added to the engine, so engine steps don't drive it. The loop below
        // runs its frames by hand.
        InputSystem sys(cfg);
        sys.script_source().set_axis("Steer", c.from);
        // Set by hand because no engine step runs here to set it. The smoothing takes its frame
        // time from this unscaled value.
        engine_->clock().unscaled_delta = kDt;
        // Two seconds of frames. The ramp from 0 to 1 needs 20, so the value is settled at c.from
        // before the change.
        for (int i = 0; i < 120; ++i) {
            sys.begin_frame();
            sys.render();
        }
        ASSERT_EQ(sys.axis("Steer"), c.from) << c.name;
        sys.script_source().set_axis("Steer", c.to);
        // A single begin_frame() after the change is one smoothing step, which is what
        // after_one_frame describes.
        sys.begin_frame();
        EXPECT_NEAR(sys.axis("Steer"), c.after_one_frame, 1e-6f) << c.name;
        EXPECT_EQ(sys.axis_raw("Steer"), c.to) << c.name;
    }
}

// Ten frames give 10 * 0.05 = 0.5, the same as at normal speed, so the ramp must run on unscaled
// time. Scaled time would leave the axis at 0.
TEST_F(InputLayer, AxesKeepWorkingAtTimeScaleZero) {
    engine::Time::set_time_scale(0.0f);
    input_->script_source().set_button("Up", true);
    step(10);
    EXPECT_NEAR(Input::get_axis("Vertical"), 0.5f, 1e-5f);
}

TEST_F(InputLayer, SourcesCombineByLargestMagnitudeAndButtonsFeedAxes) {
    InputChannel stick;
    input_->add_source(&stick);
    auto& script = input_->script_source();

    // The sources are compared by size without the sign, and the winner keeps its sign: 0.8 beats
    // -0.3 here, then -0.9 beats 0.8 below.
    script.set_axis("Mouse X", -0.3f);
    stick.set_axis("Mouse X", 0.8f);
    step();
    EXPECT_FLOAT_EQ(Input::get_axis_raw("Mouse X"), 0.8f);
    EXPECT_FLOAT_EQ(Input::get_axis("Mouse X"), 0.8f);  // analog: no smoothing
    script.set_axis("Mouse X", -0.9f);
    // Read without a step in between: the raw value is combined from the sources when it is asked
    // for.
    EXPECT_FLOAT_EQ(Input::get_axis_raw("Mouse X"), -0.9f);  // seen at once

    // A stick's half deflection loses against a held key; both keys held cancel out.
    stick.set_axis("Horizontal", 0.5f);
    // A held key counts as a full -1, larger than the stick's 0.5.
    script.set_button("Left", true);
    step();
    EXPECT_EQ(Input::get_axis_raw("Horizontal"), -1.0f);
    // Left and Right in the same source add up to 0, so the stick's 0.5 is the larger value again.
    script.set_button("Right", true);
    step();
    EXPECT_EQ(Input::get_axis_raw("Horizontal"), 0.5f);

    // A source that leaves takes its values with it.
    input_->remove_source(&stick);
    // The script's own -0.9 remains. Horizontal falls to 0 because the script still holds both
    // keys, which cancel out.
    EXPECT_EQ(Input::get_axis_raw("Mouse X"), -0.9f);
    EXPECT_EQ(Input::get_axis_raw("Horizontal"), 0.0f);
}

TEST_F(InputLayer, DeadZoneSwallowsTinyValues) {
    // One frame can move the axis by 0.05, so a value this small would be reached at once if it
    // counted. The smoothed 0 therefore means it was dropped, not that the ramp is still on its
    // way.
    input_->script_source().set_axis("Horizontal", 0.0005f);
    step(5);
    EXPECT_EQ(Input::get_axis_raw("Horizontal"), 0.0f);
    EXPECT_EQ(Input::get_axis("Horizontal"), 0.0f);
}

// ---------------- buttons ----------------

// Records, every frame, what a component reads in its update: held, down, up.
class InputReader : public engine::Component {
public:
    std::string button = "Jump";
    // One entry per update. The three places are fixed, with a dash for no: "HD-" is held and just
    // pressed, "--U" is just released.
    std::vector<std::string> frames;
    void update() override {
        std::string s;
        s += Input::get_button(button) ? "H" : "-";
        s += Input::get_button_down(button) ? "D" : "-";
        s += Input::get_button_up(button) ? "U" : "-";
        frames.push_back(s);
    }
};
NS_REGISTER(InputReader) {}

using Frames = std::vector<std::string>;

// Changes made between two frames (as the desktop build delivers device events) count for the
// frame that follows.
TEST_F(InputLayer, ButtonIsDownOnlyInTheFrameItWentDown) {
    auto* reader = make("Reader")->add_component<InputReader>();
    auto& script = input_->script_source();
    step();
    script.set_button("Jump", true);
    // This read must not use up the press: the reader still records a D in the frame that follows.
    EXPECT_TRUE(Input::get_button_down("Jump"));  // a read before the next frame already sees it
    step(3);
    script.set_button("Jump", false);
    step(2);
    // The first step gives "---", the three after the press give one D and then held, and the two
    // after the release give one U and then nothing.
    EXPECT_EQ(reader->frames, (Frames{"---", "HD-", "H--", "H--", "--U", "---"}));
}

// By the time the frame starts the button is already up again. The press is kept for that frame
// and the release is put off to the next, so a quick tap isn't lost.
TEST_F(InputLayer, PressAndReleaseBeforeTheNextFrameStillHoldsForThatFrame) {
    auto* reader = make("Reader")->add_component<InputReader>();
    auto& script = input_->script_source();
    step();
    script.set_button("Jump", true);
    script.set_button("Jump", false);
    step(3);
    EXPECT_EQ(reader->frames, (Frames{"---", "HD-", "--U", "---"}));
}

// Reads "Action" inside every physics step, as a trigger or collision callback does.
class StepReader : public engine::System {
public:
    // Counts the physics steps as well as the presses seen, so the test can tell a frame that ran
    // no step from one where the press was missed.
    void fixed_step(float) override {
        steps++;
        if (Input::get_button_down("Action")) downs++;
    }
    int steps = 0;
    int downs = 0;
};

// Every press is seen once by the physics steps, whether its frame runs none, one or two of them.
TEST_F(InputLayer, APressIsSeenOnceByThePhysicsStepsHoweverTheyFall) {
    auto* reader = engine_->add_system(std::make_unique<StepReader>());
    auto& script = input_->script_source();
    // A frame at 60 is at times too short to contain a physics step, and one at 30 at times
    // contains two. The checks after the inner loop make sure that both happened.
    for (double fps : {60.0, 30.0, 144.0}) {
        SCOPED_TRACE(fps);
        int without_step = 0, with_two = 0;
        for (int frame = 0; frame < 30; ++frame) {
            script.tap("Action");
            // Counts before the press. The differences from these belong to this tap alone, as the
            // reader's totals run on through the three rates.
            const int steps = reader->steps, downs = reader->downs;
            engine_->step(1.0 / fps);
            // Taken after the first frame of the press, before the loop below adds frames until a
            // physics step has run. The comparison adds 1 or 0.
            without_step += reader->steps == steps;
            with_two += reader->steps - steps >= 2;
            // Until the next physics step has run, the press may still be waiting for it.
            while (reader->steps == steps) engine_->step(1.0 / fps);
            EXPECT_EQ(reader->downs - downs, 1) << "frame " << frame;
            // Without a frame in which the button is up, the next tap would find it still held and
            // there would be no new press to count.
            engine_->step(1.0 / fps);  // released
        }
        // The case that lost presses, and the one that saw them twice, both happened.
        if (fps == 60.0) {
            EXPECT_GT(without_step, 0);
        }
        if (fps == 30.0) {
            EXPECT_GT(with_two, 0);
        }
    }
}

// The button's state is that of both sources together. The pad's press on a button already held
// gives no second D, and the script's release while the pad holds gives no U.
TEST_F(InputLayer, ButtonHeldByTwoSourcesStaysHeldUntilBothLetGo) {
    InputChannel pad;
    input_->add_source(&pad);
    auto* reader = make("Reader")->add_component<InputReader>();
    auto& script = input_->script_source();
    step();
    script.set_button("Jump", true);
    step();
    pad.set_button("Jump", true);
    step();
    script.set_button("Jump", false);
    step();
    pad.set_button("Jump", false);
    step();
    EXPECT_EQ(reader->frames, (Frames{"---", "HD-", "H--", "H--", "--U"}));
    // The system was given the address of a local. It has to be taken out before the test body
    // ends, because the system is still there until the fixture is torn down.
    input_->remove_source(&pad);
}

// A button's name works where an axis is asked for. It reads 0 or 1 at once, without a ramp and
// without waiting for a frame.
TEST_F(InputLayer, ButtonReadsAsAnAxis) {
    EXPECT_EQ(Input::get_axis("Aim"), 0.0f);
    input_->script_source().set_button("Aim", true);
    EXPECT_EQ(Input::get_axis("Aim"), 1.0f);
    EXPECT_EQ(Input::get_axis_raw("Aim"), 1.0f);
}

TEST_F(InputLayer, UnknownNamesReadAsNothingAndAreLoggedOnce) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Input::get_axis("Steer"), 0.0f);
        EXPECT_FALSE(Input::get_button_down("Fier1"));
        EXPECT_FALSE(Input::get_button("Fier1"));
        step();
    }
    // Three frames make three reads of 'Steer' and six of 'Fier1', yet each name is logged once.
    // The two kinds of button read share that one report.
    EXPECT_EQ(log_count("'Steer'"), 1u);
    EXPECT_EQ(log_count("'Fier1'"), 1u);
    // A name that an on-screen control declares is known from then on, and silent.
    input_->declare_axis("Steer");
    EXPECT_EQ(Input::get_axis("Steer"), 0.0f);
}

// No fixture here, as it would add an InputSystem. With none present, asking for a locked cursor
// has no effect and the mode still reads None.
TEST(InputWithoutSystem, EverythingReadsAsNothing) {
    engine::Log::set_stderr_enabled(false);
    engine::Engine bare;
    bare.load_empty_scene("Bare");
    EXPECT_EQ(Input::get_axis("Horizontal"), 0.0f);
    EXPECT_FALSE(Input::get_button("Fire1"));
    Input::set_cursor_lock_mode(engine::CursorLockMode::Locked);
    EXPECT_EQ(Input::cursor_lock_mode(), engine::CursorLockMode::None);
}

// ---------------- script commands ----------------

TEST_F(InputLayer, ScriptCommandsReachTheFrameTheyRunIn) {
    engine::Script script;
    const char* text =
        "0.05 tap Jump\n"
        "0.10 press Jump\n"
        "0.15 release Jump\n"
        "0.20 axis Vertical -1\n"
        "0.20 axis Mouse_X 0.5\n";  // a script word has no spaces: _ stands for one
    ASSERT_TRUE(engine::Script::parse(text, "t.txt", &script).is_ok());
    engine_->add_system(std::make_unique<engine::ScriptRunner>(std::move(script)));
    auto* reader = make("Reader")->add_component<InputReader>();
    // Frame n runs at n/60 s: the tap runs in frame 3, the press in 6, the release in 9.
    step(14);
    // Counting from 0, the tap gives entry 3 its D and entry 4 its U. The press holds entries 6 to
    // 8, and the release shows in entry 9. A command is thus seen by components in the frame that
    // runs it.
    EXPECT_EQ(reader->frames, (Frames{"---", "---", "---", "HD-", "--U", "---", "HD-", "H--", "H--", "--U",
                                      "---", "---", "---", "---"}));
    // The axis commands at 0.20 s run in frame 12 of 0 to 13. Vertical has had just two frames to
    // ramp and is only partly down, while the analog Mouse X is at its 0.5 already.
    EXPECT_EQ(Input::get_axis_raw("Vertical"), -1.0f);
    EXPECT_LT(Input::get_axis("Vertical"), 0.0f);
    EXPECT_EQ(Input::get_axis("Mouse X"), 0.5f);
}

// Parsing accepts names it can't check, and the failure comes when the command runs. A failed
// command doesn't stop the ones after it: Jump, the last of the three, is still pressed.
TEST_F(InputLayer, ScriptCommandsOnUnknownNamesFail) {
    engine::Script script;
    ASSERT_TRUE(
        engine::Script::parse("0 press Fier1\n0 axis Steer 1\n0 press Jump\n", "t.txt", &script).is_ok());
    auto* runner = engine_->add_system(std::make_unique<engine::ScriptRunner>(std::move(script)));
    step();
    EXPECT_EQ(runner->failures(), 2);
    EXPECT_EQ(log_count("no button named 'Fier1'"), 1u);
    EXPECT_EQ(log_count("no axis named 'Steer'"), 1u);
    EXPECT_TRUE(Input::get_button("Jump"));
}

// ---------------- configuration ----------------

TEST(InputConfiguration, BundledFileNamesWhatTheGameReads) {
    InputConfig cfg = bundled();
    for (const char* axis : {"Horizontal", "Vertical", "Mouse X", "Mouse Y"})
        EXPECT_NE(cfg.axis(axis), nullptr) << axis;
    for (const char* b : {"Fire1", "Fire2", "Jump", "Crouch", "Aim", "Reload", "Melee", "ThrowGrenade",
                          "Inventory", "Action"})
        EXPECT_NE(std::find(cfg.buttons.begin(), cfg.buttons.end(), b), cfg.buttons.end()) << b;
    EXPECT_TRUE(cfg.axis("Mouse X")->analog);
    EXPECT_FALSE(cfg.axis("Horizontal")->analog);
}

TEST(InputConfiguration, BadDocumentsNameTheEntryAtFault) {
    struct Case {
        const char* doc;
        // A part of the expected message, found anywhere in it. The misspelt names in the rows are
        // deliberate.
        const char* message;
    };
    const Case cases[] = {
        {R"({"buttons": ["Jump"], "axes": {"H": {"sensitivity": -1}}})", "input.json: axes/H/sensitivity"},
        {R"({"buttons": ["Jump"], "axes": {"H": {"sensitivity": 0}}})", "needs a sensitivity above 0"},
        {R"({"buttons": ["Jump"], "axes": {"H": {"positive": ["Rigth"]}}})", "axes/H: 'Rigth' is not one of"},
        {R"({"buttons": ["Jump"], "axes": {"H": {"snap": 1}}})", "axes/H/snap: expected a bool"},
        {R"({"buttons": ["Jump"], "axes": {"H": {"smooth": true}}})", "axes/H/smooth: unknown key"},
        {R"({"buttons": ["Jump", "Jump"]})", "listed twice"},
        {R"({"buttons": "Jump"})", "buttons: expected a list of names"},
        {R"({"buttons": ["Jump"], "keys": {"Space": "Jmup"}})", "keys/Space: 'Jmup' is not one of"},
        {R"({"button": []})", "button: unknown key"},
    };
    for (const Case& c : cases) {
        InputConfig cfg;
        // The json parser throws on bad syntax, so the rows have to be well-formed JSON with wrong
        // content. Broken syntax is covered by the next test.
        engine::Status s = InputConfig::parse(nlohmann::json::parse(c.doc), "input.json", &cfg);
        ASSERT_FALSE(s.is_ok()) << c.doc;
        EXPECT_NE(s.message().find(c.message), std::string::npos) << s.message();
    }
}

TEST(InputConfiguration, MalformedFileNamesTheFileAndLine) {
    nstest::TempDir dir;
    // The comma before the closing bracket is the error. It stands on the second line, hence the 2
    // expected in the message.
    auto file = dir.write("input.json", "{\n  \"buttons\": [\"Jump\",]\n}\n");
    InputConfig cfg;
    engine::Status s = InputConfig::load(file, &cfg);
    ASSERT_FALSE(s.is_ok());
    EXPECT_NE(s.message().find("input.json:2"), std::string::npos) << s.message();
}

// A source driven by a finger on the screen (as the look pad is).
struct TouchChannel : InputChannel {
    // Chooses which factor of set_axis_scale applies to this source: the last one for touch, the
    // one before it for other sources.
    bool touch() const override { return true; }
};

TEST_F(InputLayer, AxisScalesApplyToTouchAndOtherSourcesApartAndNotToButtons) {
    TouchChannel finger;
    input_->add_source(&finger, {"Mouse X", "Mouse Y"});
    InputChannel& script = input_->script_source();
    input_->set_axis_scale("Mouse Y", -2.0f, 0.5f);
    input_->set_axis_scale("Horizontal", 0.25f, 0.25f);
    script.set_axis("Mouse Y", 0.25f);
    step();
    // 0.25 * -2 = -0.5. A negative scale is allowed and inverts the axis.
    EXPECT_FLOAT_EQ(Input::get_axis("Mouse Y"), -0.5f) << "device scale, turned round";
    // The script's axis goes back to 0 first, or its scaled -0.5 would outweigh the finger's 0.4 *
    // 0.5 = 0.2.
    script.set_axis("Mouse Y", 0);
    finger.set_axis("Mouse Y", 0.4f);
    step();
    EXPECT_FLOAT_EQ(Input::get_axis("Mouse Y"), 0.2f) << "touch scale";
    EXPECT_FLOAT_EQ(Input::get_axis("Mouse X"), 0.0f);
    // A change of scale takes effect at the next read, even within the frame.
    input_->set_axis_scale("Mouse Y", 1, 3);
    // 0.4 * 3 = 1.2: a scaled value isn't limited to 1.
    EXPECT_FLOAT_EQ(Input::get_axis_raw("Mouse Y"), 1.2f);
    // The buttons that feed a digital axis give it +1 / -1 whatever its scale.
    script.set_button("Right", true);
    // Far more than the 20 frames of the ramp, so a lower reading would come from the 0.25 scale
    // and not from the smoothing.
    step(120);
    EXPECT_FLOAT_EQ(Input::get_axis_raw("Horizontal"), 1.0f);
    EXPECT_FLOAT_EQ(Input::get_axis("Horizontal"), 1.0f);
    // A name without a scale gives the neutral factor 1.
    EXPECT_FLOAT_EQ(input_->axis_scale("Unknown", false), 1.0f);
    input_->remove_source(&finger);
}

// A player's own bindings over the bundled ones, from <data-dir>/input.json.
TEST(InputOverride, AnyPartOfTheDocumentChangesOnlyWhatItNames) {
    struct Case {
        const char* doc;
        std::function<void(const InputConfig&)> check;
    } cases[] = {
        {R"({"keys": {"Space": "Crouch"}})",
         [](const InputConfig& c) {
             // The new list replaces the key's old one instead of adding to it.
             EXPECT_EQ(c.keys.at("Space"), std::vector<std::string>{"Crouch"});
             EXPECT_EQ(c.keys.at("W"), std::vector<std::string>{"Up"}) << "other bindings stay";
             EXPECT_EQ(c.keys.at("C"), std::vector<std::string>{"Crouch"});
         }},
        {R"({"keys": {"space": ["Jump", "Fire1"]}})",
         [](const InputConfig& c) {
             EXPECT_EQ(c.keys.count("Space"), 0u) << "key names match without regard to case";
             // The entry takes the spelling of the override, so the bundled "Space" is gone and
             // later lookups in this map need "space".
             EXPECT_EQ(c.keys.at("space"), (std::vector<std::string>{"Jump", "Fire1"}));
         }},
        {R"({"keys": {"C": null, "Q": []}})",
         [](const InputConfig& c) {
             // Both null and an empty list unbind a key. C was bound to Crouch in the bundled
             // file, as the first row shows.
             EXPECT_EQ(c.keys.count("C"), 0u);
             EXPECT_EQ(c.keys.count("Q"), 0u);
         }},
        {R"({"axes": {"Horizontal": {"sensitivity": 6}}})",
         [](const InputConfig& c) {
             const engine::AxisConfig* h = c.axis("Horizontal");
             ASSERT_NE(h, nullptr);
             EXPECT_FLOAT_EQ(h->sensitivity, 6);
             EXPECT_EQ(h->positive, std::vector<std::string>{"Right"}) << "fields not named stay";
             EXPECT_TRUE(h->snap);
         }},
        {R"({"buttons": ["Wave"], "keys": {"K": "Wave"}})",
         [](const InputConfig& c) {
             // Unlike a key's list, the buttons are added to the bundled ones. The new name can be
             // bound in the same document.
             EXPECT_NE(std::find(c.buttons.begin(), c.buttons.end(), "Wave"), c.buttons.end());
             EXPECT_NE(std::find(c.buttons.begin(), c.buttons.end(), "Jump"), c.buttons.end());
             EXPECT_EQ(c.keys.at("K"), std::vector<std::string>{"Wave"});
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.doc);
        // A fresh copy for each row, so that no row sees the changes of another.
        InputConfig cfg = bundled();
        engine::Status s = cfg.apply_override(nlohmann::json::parse(k.doc), "input.json", k.doc);
        ASSERT_TRUE(s.is_ok()) << s.message();
        k.check(cfg);
    }
}

TEST(InputOverride, ARebindingHoldsTheNewButtonFromTheKey) {
    nstest::TempDir dir;
    InputConfig cfg = bundled();
    ASSERT_TRUE(cfg.load_override(dir.write("input.json", R"({"keys": {"Space": "Crouch", "J": "Jump"}})")));
    engine::ControlSource keys(cfg);
    // The file says "Space" and the control arrives as "space": they match without regard to case
    // here too.
    keys.set_control("space", true);
    EXPECT_TRUE(keys.button("Crouch"));
    EXPECT_FALSE(keys.button("Jump"));
    keys.set_control("space", false);
    keys.set_control("J", true);
    EXPECT_TRUE(keys.button("Jump"));
}

TEST(InputOverride, ABadFileNamesItsLineAndChangesNothing) {
    struct Case {
        const char* text;
        const char* where;  // expected in the message
    } cases[] = {
        {"{\n  \"keys\": {\n    \"Space\": \"Jump\",,\n  }\n}", "input.json:3: malformed JSON"},
        {"{\n  \"keys\": {\"E\": \"Use\"},\n  \"axes\": {}\n}",
         "input.json:2: keys/E: 'Use' is not one of the buttons"},
        {"{\n\n  \"keys\": {\"E\": 5}\n}", "input.json:3: keys/E"},
        {"{\n  \"axes\": {\n    \"Horizontal\": {\"gravity\": -1}\n  }\n}",
         "input.json:3: axes/Horizontal/gravity"},
        {"{\"bindings\": {}}", "input.json:1: bindings: unknown key"},
        {"[1, 2]", "input.json:1:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        nstest::TempDir dir;
        // Loaded anew for each row and copied before the attempt, to compare against afterwards.
        InputConfig cfg = bundled();
        const InputConfig before = cfg;
        engine::Status s = cfg.load_override(dir.write("input.json", c.text));
        ASSERT_FALSE(s.is_ok());
        EXPECT_NE(s.message().find(c.where), std::string::npos) << s.message();
        // An override is taken whole or not at all: after an error the keys, buttons and axes must
        // be as they were.
        EXPECT_EQ(cfg.keys, before.keys);
        EXPECT_EQ(cfg.buttons, before.buttons);
        ASSERT_NE(cfg.axis("Horizontal"), nullptr);
        // The bundled value, which the row with a gravity of -1 tries to replace.
        EXPECT_FLOAT_EQ(cfg.axis("Horizontal")->gravity, 3);
    }
}

}  // namespace
