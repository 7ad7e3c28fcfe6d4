// When a click reaches a button, what its bindings call, the script's click command, and what a
// probe reports as visible.

#include <gtest/gtest.h>

#include <functional>

#include "engine/automation/script.h"
#include "engine/ui/image.h"
#include "uifixture.h"

namespace {

using uitest::Vec2;

// The common stage for the click tests: one panel with a CanvasGroup and one button on it. Tests
// change the group or the button, click, and read target_->calls to see which bindings ran.
class Clicks : public uitest::UiFixture {
protected:
    // The base set-up must come first, because the objects are made in what it builds. The null
    // parent puts the panel on the canvas, so the button's path is Canvas/Panel/PlayBtn, as a log
    // test further down expects.
    void SetUp() override {
        UiFixture::SetUp();
        panel_ = rect("Panel", nullptr, {0, 0}, {400, 300});
        group_ = panel_->add_component<engine::CanvasGroup>();
        play_ = button("PlayBtn", panel_, {0, 0});
    }
    engine::GameObject* panel_ = nullptr;
    engine::CanvasGroup* group_ = nullptr;
    engine::Button* play_ = nullptr;
};

// Each case makes one change and then tries the button twice, by touch and by the script's click.
// Both ways must agree on whether the button can be clicked.
TEST_F(Clicks, ReachTheButtonOnlyWhenItAndItsParentsAllowIt) {
    struct Case {
        const char* name;
        // The lambdas capture `this` and read the members when called, so they reach the panel and
        // button rebuilt inside the loop, not those that existed when the table was filled.
        std::function<void()> change;
        bool clicks;
    };
    const Case cases[] = {
        {"shown and interactable", [] {}, true},
        {"transparent group, still interactable", [this] { group_->alpha = 0; }, true},
        {"button object hidden", [this] { play_->game_object().set_active(false); }, false},
        {"parent hidden", [this] { panel_->set_active(false); }, false},
        {"button component disabled", [this] { play_->set_enabled(false); }, false},
        {"button not interactable", [this] { play_->interactable = false; }, false},
        {"group not interactable", [this] { group_->interactable = false; }, false},
        {"group lets touches through", [this] { group_->blocks_raycasts = false; }, false},
        {"canvas disabled", [this] { canvas_->get_component<engine::Canvas>()->set_enabled(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilds the stage so that no change leaks into the next case. TearDown comes first
        // because the test framework has already called SetUp once; it also tears down the last
        // stage.
        TearDown();
        SetUp();
        // Taken before the change, while the button is still shown and enabled, so the touch lands
        // on the same point in every case.
        const Vec2 at = centre(&play_->game_object());
        c.change();

        tap_at(at);
        EXPECT_EQ(target_->calls.size(), c.clicks ? 1u : 0u) << "touch";

        // Without this a clickable case would count 2 after the script's click, one call from the
        // touch and one from the script.
        target_->calls.clear();
        std::string detail;
        auto result = ui_->click("PlayBtn", &detail);
        EXPECT_EQ(result, c.clicks ? engine::UiSystem::ClickResult::Clicked
                                   : engine::UiSystem::ClickResult::NotClickable)
            << detail;
        EXPECT_EQ(target_->calls.size(), c.clicks ? 1u : 0u) << "script";
    }
}

TEST_F(Clicks, ClickNeedsTheTouchToGoDownAndUpOnTheSameControl) {
    auto* other = button("OtherBtn", panel_, {0, 100}, {100, 50}, false);
    const Vec2 on_play = centre(&play_->game_object());
    const Vec2 on_other = centre(&other->game_object());
    // This point has to lie off both buttons for the checks below to mean anything.
    const Vec2 outside{20, 20};

    ui_->pointer_down(0, on_play);
    EXPECT_TRUE(play_->pressed());
    // The lift ends the press on the first button although it happens over the second, and neither
    // of them is clicked.
    ui_->pointer_up(0, on_other);
    EXPECT_FALSE(play_->pressed());
    // The reverse order: a touch that began on nothing does not click the button it is lifted
    // over.
    ui_->pointer_down(0, outside);
    ui_->pointer_up(0, on_play);
    EXPECT_TRUE(target_->calls.empty());

    // Sliding off and back on before lifting still clicks.
    ui_->pointer_down(3, on_play);
    // The press outlives the slide. What counts is that the touch went down on the button and is
    // lifted there.
    ui_->pointer_move(3, outside);
    ui_->pointer_move(3, on_play);
    ui_->pointer_up(3, on_play);
    EXPECT_EQ(target_->calls.size(), 1u);

    // Becoming non-interactable while held: the lift does not click.
    target_->calls.clear();
    ui_->pointer_down(1, on_play);
    // The button was interactable when the touch went down, so this shows that the state is
    // checked again at the lift.
    play_->interactable = false;
    ui_->pointer_up(1, on_play);
    EXPECT_TRUE(target_->calls.empty());
}

// The count of calls tells the steps apart: 1 after the tap through the label, still 1 under the
// cover, and 2 once the cover lets touches through.
TEST_F(Clicks, LabelsPassTouchesToTheirButtonButCoveringImagesDoNot) {
    auto* label = rect("Label", &play_->game_object(), {0, 0}, {80, 30});
    label->add_component<engine::Text>()->set_text("Play");
    const Vec2 at = centre(&play_->game_object());
    tap_at(at);
    EXPECT_EQ(target_->calls.size(), 1u);

    // Made after the panel and large enough to lie over the button, so it receives the touch
    // first. Being no part of the button, it does not pass the touch on as the label does.
    auto* cover = rect("Cover", nullptr, {0, 0}, {1280, 720});
    auto* cover_img = cover->add_component<engine::Image>();
    tap_at(at);
    EXPECT_EQ(target_->calls.size(), 1u);
    cover_img->raycast_target = false;
    tap_at(at);
    EXPECT_EQ(target_->calls.size(), 2u);
}

TEST_F(Clicks, BindingsRunInOrderWithTheirArguments) {
    auto* popup = make("Popup");
    // Assigning the list replaces the binding the button was made with. In the second entry
    // "GameObject" stands for the object itself, so set_active is called on the popup and not on
    // one of its components.
    play_->on_click = {
        {&target_->game_object(), "UiTarget", "Count", engine::Value(7)},
        {popup, "GameObject", "set_active", engine::Value(false)},
        {&target_->game_object(), "UiTarget", "Say", engine::Value("https://example.org/game")},
        {&target_->game_object(), "UiTarget", "Ping", {}},
    };
    play_->add_listener([this] { target_->calls.push_back("listener"); });
    ASSERT_TRUE(play_->press());
    // Five things run but four are recorded: set_active leaves no entry in calls and is checked
    // through the popup below. The listener comes after all the bindings.
    EXPECT_EQ(target_->calls,
              (std::vector<std::string>{"Count 7", "Say https://example.org/game", "Ping", "listener"}));
    EXPECT_FALSE(popup->active_self());
}

TEST_F(Clicks, ButtonColoursFollowItsState) {
    auto* img = play_->target_graphic;
    ASSERT_NE(img, nullptr);
    step();
    EXPECT_EQ(img->tint(), play_->normal_color);
    // No step lies between the touch and the check, so the pressed colour has to be set by
    // pointer_down itself.
    ui_->pointer_down(0, centre(&play_->game_object()));
    EXPECT_EQ(img->tint(), play_->pressed_color);
    ui_->pointer_up(0, {0, 0});
    // The lock is put on the group, not on the button, and the button must still take its disabled
    // colour once a frame has been stepped.
    group_->interactable = false;
    step();
    EXPECT_EQ(img->tint(), play_->disabled_color);
    std::vector<engine::UiDrawItem> items;
    ui_->draw_list(ui_->screen_size(), items);
    // The button's image is the one thing to draw here, since the panel has no graphic, so
    // items[0] is that image.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FLOAT_EQ(items[0].color.a, play_->disabled_color.a);
}

TEST_F(Clicks, AShortcutClicksOncePerPressAndOnlyWhatIsClickable) {
    // Pause and resume share a key: the press that pauses shows resume, which must wait for the
    // next press.
    auto* resume = button("ResumeBtn", panel_, {0, 120});
    // Each button records its call, hides itself and shows the other, so exactly one of the two is
    // active between presses.
    resume->on_click = {{&target_->game_object(), "UiTarget", "Say", engine::Value("resume")},
                        {&resume->game_object(), "GameObject", "set_active", engine::Value(false)},
                        {&play_->game_object(), "GameObject", "set_active", engine::Value(true)}};
    play_->on_click = {{&target_->game_object(), "UiTarget", "Say", engine::Value("pause")},
                       {&play_->game_object(), "GameObject", "set_active", engine::Value(false)},
                       {&resume->game_object(), "GameObject", "set_active", engine::Value(true)}};
    play_->shortcut = resume->shortcut = "Pause";
    resume->game_object().set_active(false);
    // Holds the key for the given number of frames, then steps one more with it released, so the
    // next press counts as a new one.
    auto press = [this](int held_frames) {
        input_->script_source().set_button("Pause", true);
        step(held_frames);
        input_->script_source().set_button("Pause", false);
        step();
    };
    press(3);  // held for three frames: one click
    EXPECT_EQ(target_->calls, (std::vector<std::string>{"Say pause"}));
    // Now the resume button is the active one. It answers this press and brings the pause button
    // back for the checks that follow.
    press(1);
    EXPECT_EQ(target_->calls, (std::vector<std::string>{"Say pause", "Say resume"}));
    group_->interactable = false;
    press(1);
    EXPECT_EQ(target_->calls.size(), 2u) << "a locked panel ignores its shortcuts";
    group_->interactable = true;
    // The resume button still has the shortcut but is hidden, and the active pause button has lost
    // its own, so the press finds nothing to click.
    play_->shortcut = "";
    press(1);
    EXPECT_EQ(target_->calls.size(), 2u) << "no shortcut, no click";
}

// A shortcut obeys the same cover as a touch does. The button is tried under a panel that takes
// touches, under one that lets them through, and with the panel hidden; the count goes 0, 1, 2.
TEST_F(Clicks, AShortcutLeavesAlonePartOfItThatAPanelOverItCovers) {
    play_->shortcut = "Submit";
    auto press = [this] {
        input_->script_source().tap("Submit");
        step(2);
    };
    // A dim panel over the whole screen, drawn later, takes the touches at the button's centre.
    engine::GameObject* dim = rect("Dim", nullptr, {0, 0}, {2000, 2000});
    // The image is what takes the touches.
    dim->add_component<engine::Image>();
    press();
    EXPECT_TRUE(target_->calls.empty()) << "a covered button is not pressed by its key";
    EXPECT_FALSE(ui_->uncovered(*play_));
    // A picture that lets touches through does not cover it; nor does the button's own label.
    dim->get_component<engine::Image>()->raycast_target = false;
    // The label's image lies over the button's centre and takes touches, so the check has to treat
    // children of the button as part of it.
    engine::GameObject* label = rect("Label", &play_->game_object(), {0, 0}, {50, 20});
    label->add_component<engine::Image>();
    press();
    EXPECT_EQ(target_->calls.size(), 1u);
    dim->set_active(false);
    press();
    EXPECT_EQ(target_->calls.size(), 2u);
}

// ---------------- scripts ----------------

class ScriptClicks : public Clicks {
protected:
    // Parses the text, gives the script to a new runner owned by the engine, and steps one frame.
    // Commands must therefore be due at once, which is why the scripts here start their lines with
    // 0. The result is the number of commands that failed.
    int run(const std::string& text) {
        engine::Script script;
        engine::Status s = engine::Script::parse(text, "run.txt", &script);
        EXPECT_TRUE(s.is_ok()) << s.message();
        auto* runner = engine_->add_system(std::make_unique<engine::ScriptRunner>(std::move(script)));
        step();
        return runner->failures();
    }
};

// No control is named Count, so the second command falls back to the button whose on_click calls
// that operation. The first finds PlayBtn by name and runs its default binding, Ping.
TEST_F(ScriptClicks, FindsByNameElseByTheOperationItCalls) {
    auto* give = button("AcceptBtn", panel_, {0, -100});
    give->on_click = {{&target_->game_object(), "UiTarget", "Count", engine::Value(1)}};
    EXPECT_EQ(run("0 click PlayBtn\n0 click Count\n"), 0);
    EXPECT_EQ(target_->calls, (std::vector<std::string>{"Ping", "Count 1"}));
}

TEST_F(ScriptClicks, ActiveControlOfTheNameWinsOverAnInactiveOne) {
    play_->game_object().set_active(false);
    // Shares its name with the hidden button made earlier. "Count 2" in the calls shows that the
    // active one was picked, not simply the first.
    auto* second = button("PlayBtn", panel_, {0, 100});
    second->on_click = {{&target_->game_object(), "UiTarget", "Count", engine::Value(2)}};
    EXPECT_EQ(run("0 click PlayBtn\n"), 0);
    EXPECT_EQ(target_->calls, std::vector<std::string>{"Count 2"});
}

TEST_F(ScriptClicks, UnclickableIsLoggedNotFailedAndUnknownFails) {
    group_->interactable = false;
    // One failure from two commands: the locked button is found and merely logged, while the
    // unknown name counts as a failure.
    EXPECT_EQ(run("0 click PlayBtn\n0 click NoSuchBtn\n"), 1);
    EXPECT_TRUE(target_->calls.empty());
    // The message gives the control's full path and the reason, here the locked group and not the
    // button itself.
    EXPECT_EQ(
        log_count(
            "click PlayBtn: 'Canvas/Panel/PlayBtn' is not clickable: a group above it is not interactable"),
        1u);
    EXPECT_EQ(log_count("no interface control named 'NoSuchBtn'"), 1u);
}

// Visibility is not the same as being clickable: a group with alpha 0 hides its button from the
// probe, yet the first test in this file still clicks it.
TEST_F(ScriptClicks, ProbeSeesGroupsWithNoOpacityAsInvisible) {
    auto* logic = &target_->game_object();
    EXPECT_TRUE(engine::ScriptCommands::visible(play_->game_object()));
    // A faint group still counts as visible; only alpha 0 hides it.
    group_->alpha = 0.25f;
    EXPECT_TRUE(engine::ScriptCommands::visible(play_->game_object()));
    group_->alpha = 0;
    EXPECT_FALSE(engine::ScriptCommands::visible(play_->game_object()));
    // The panel carries the group itself, so an object's own group counts as well as those above
    // it. The canvas, which is above the group, is not affected.
    EXPECT_FALSE(engine::ScriptCommands::visible(*panel_));
    EXPECT_TRUE(engine::ScriptCommands::visible(*canvas_));
    EXPECT_TRUE(engine::ScriptCommands::visible(*logic));  // not an interface object
    // Restored first, so that the disabled canvas is the only thing left that can hide the button.
    group_->alpha = 1;
    canvas_->get_component<engine::Canvas>()->set_enabled(false);
    EXPECT_FALSE(engine::ScriptCommands::visible(play_->game_object()));
}

// ---------------- bindings in scene data ----------------

class SceneBindings : public uitest::UiAssetsFixture {
protected:
    // A menu scene whose button carries `calls` as its on_click, and `more` other fields.
    engine::Status load(const std::string& calls, const std::string& more = "") {
        // `more` is pasted directly before "on_click", so text passed there must end with a comma,
        // as in "interactable": false, followed by a space. `calls` must be a whole JSON array.
        // The button's path becomes Canvas/RateBtn, which the error messages name.
        dir_.write("scenes/Menu.json", R"({"objects": [
          {"name": "Logic", "components": [{"type": "UiTarget"}]},
          {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Popup"},
            {"name": "RateBtn", "components": [
              {"type": "RectTransform", "fields": {"size_delta": [200, 80]}},
              {"type": "Image", "fields": {"color": "#ffffffcc"}},
              {"type": "Button", "fields": {)" +
                                           more + R"("on_click": )" + calls + R"(}}]}]}]})");
        // The status is returned unchecked, because some tests expect the load to fail.
        return engine_->load_first_scene("Menu");
    }
};

TEST_F(SceneBindings, LoadAndCallWhatTheSceneBinds) {
    // Targets are written as object paths, so the nested popup is Canvas/Popup. An argument of 0
    // or false must still arrive as an argument, while Ping is given none.
    engine::Status s = load(R"([
        {"target": "Logic", "component": "UiTarget", "operation": "Say", "argument": "market://details?id=x"},
        {"target": "Logic", "component": "UiTarget", "operation": "Count", "argument": 0},
        {"target": "Canvas/Popup", "component": "GameObject", "operation": "set_active", "argument": false},
        {"target": "Logic", "component": "UiTarget", "operation": "Ping"}])");
    ASSERT_TRUE(s.is_ok()) << s.message();
    std::string detail;
    ASSERT_EQ(ui_->click("RateBtn", &detail), engine::UiSystem::ClickResult::Clicked) << detail;
    auto* logic = engine::find_object("Logic")->get_component<uitest::UiTarget>();
    EXPECT_EQ(logic->calls, (std::vector<std::string>{"Say market://details?id=x", "Count 0", "Ping"}));
    // find_object does not return inactive objects, so null here shows that the binding has hidden
    // the popup.
    EXPECT_EQ(engine::find_object("Popup"), nullptr);
}

TEST_F(SceneBindings, ControlFieldsComeFromTheScene) {
    const char* ping = R"([{"target": "Logic", "component": "UiTarget", "operation": "Ping"}])";
    ASSERT_TRUE(load(ping, R"("interactable": false, "pressed_color": "#80808080", )").is_ok());
    auto* b = engine::find_object("RateBtn")->get_component<engine::Button>();
    EXPECT_FALSE(b->interactable);
    // Hex 80 is 128, so every channel, alpha included, becomes 128/255, about 0.502.
    EXPECT_EQ(b->pressed_color, engine::Color(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 128 / 255.0f));
    std::string detail;
    // The field read from the scene must also take effect: the click is refused, not just the
    // value stored.
    EXPECT_EQ(ui_->click("RateBtn", &detail), engine::UiSystem::ClickResult::NotClickable);
}

// Bindings are checked when the scene loads, not when the button is clicked. Each case spoils one
// part of a binding: the target, the class, the operation, the argument or a key.
TEST_F(SceneBindings, BadBindingsFailTheLoadNamingTheField) {
    struct Case {
        const char* calls;
        const char* message;
    };
    // The wrong names are deliberate. The argument "7" is refused because it is a string, and no
    // conversion to a number is tried.
    const Case cases[] = {
        {R"([{"target": "Nobody", "component": "UiTarget", "operation": "Ping"}])",
         "no object at path 'Nobody'"},
        {R"([{"target": "Logic", "component": "UiTraget", "operation": "Ping"}])",
         "no component class 'UiTraget'"},
        {R"([{"target": "Logic", "component": "UiTarget", "operation": "Pong"}])",
         "UiTarget has no operation 'Pong'"},
        {R"([{"target": "Canvas", "component": "UiTarget", "operation": "Ping"}])",
         "object 'Canvas' has no UiTarget"},
        {R"([{"target": "Logic", "component": "UiTarget", "operation": "Count"}])", "takes an argument"},
        {R"([{"target": "Logic", "component": "UiTarget", "operation": "Count", "argument": "7"}])",
         "expected a whole number argument"},
        {R"([{"target": "Logic", "component": "UiTarget", "operation": "Ping", "argument": 1}])",
         "takes no argument"},
        {R"([{"target": "Logic", "component": "UiTarget", "operation": "Ping", "arg": 1}])",
         "unknown key 'arg'"},
        {R"([{"target": "Canvas/Popup", "component": "GameObject", "operation": "destroy"}])",
         "only the operation"},
    };
    for (const Case& c : cases) {
        // Every pass writes the same scene file again, so a failed load must not get in the way of
        // the next one.
        engine::Status s = load(c.calls);
        ASSERT_FALSE(s.is_ok()) << c.calls;
        // The place is the same for all cases: the file, the object's path, the component and the
        // field. The check after it looks for the text that belongs to the single case.
        EXPECT_NE(s.message().find(
                      "scenes/Menu.json: object 'Canvas/RateBtn', component 'Button', field 'on_click'"),
                  std::string::npos)
            << s.message();
        EXPECT_NE(s.message().find(c.message), std::string::npos) << s.message();
    }
}

}  // namespace
