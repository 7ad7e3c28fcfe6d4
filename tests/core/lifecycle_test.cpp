// The lifecycle order, counted callback by callback.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/enginefixture.h"

namespace {

// One list for all recorders, so the order between components and between objects can be compared.
// It outlives a single test, which is why SetUp clears it.
std::vector<std::string> g_events;

class Recorder : public engine::Component {
public:
    std::string label = "?";
    // Optional actions run from a hook, to exercise changes made in the middle of a frame.
    std::function<void(Recorder&)> on_update_action;

    void awake() override { g_events.push_back(label + ".awake"); }
    void on_enable() override { g_events.push_back(label + ".enable"); }
    void start() override { g_events.push_back(label + ".start"); }
    void update() override {
        g_events.push_back(label + ".update");
        if (on_update_action) {
            // The action is taken out before it is called, so it runs in one update only. The
            // explicit null is needed because a moved-from std::function has an unspecified value,
            // and the local copy keeps the callable alive while it runs.
            auto a = std::move(on_update_action);
            on_update_action = nullptr;
            a(*this);
        }
    }
    void late_update() override { g_events.push_back(label + ".late"); }
    void on_disable() override { g_events.push_back(label + ".disable"); }
    void on_destroy() override { g_events.push_back(label + ".destroy"); }
};

NS_REGISTER(Recorder) {
    c.field("label", &Recorder::label);
}

class Lifecycle : public nstest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        g_events.clear();
    }
    // On an active object awake and enable fire inside add_component, before the label is set, and
    // are logged as "?". On an inactive object they come later and carry the label.
    Recorder* add(engine::GameObject* o, const std::string& label) {
        auto* r = o->add_component<Recorder>();
        r->label = label;
        return r;
    }
    // Returns the events logged since the last call and leaves the list empty, so a check sees
    // just the steps right before it. Some tests call it only to drop setup events.
    std::vector<std::string> take() { return std::exchange(g_events, {}); }
};

using V = std::vector<std::string>;

TEST_F(Lifecycle, HooksRunInTheDocumentedOrderAcrossFrames) {
    auto* o = make("Obj");
    // add_component on an active object wakes and enables at once; labels are set afterwards, so the
    // first component's hooks are recorded with the default label.
    auto* a = o->add_component<Recorder>();
    EXPECT_EQ(take(), (V{"?.awake", "?.enable"}));
    a->label = "A";
    add(o, "B");
    take();

    // Hooks run in passes over the components: both starts come before the first update, and both
    // updates before the first late update.
    step();
    EXPECT_EQ(take(), (V{"A.start", "B.start", "A.update", "B.update", "A.late", "B.late"}));
    step();
    EXPECT_EQ(take(), (V{"A.update", "B.update", "A.late", "B.late"}));

    o->set_active(false);
    EXPECT_EQ(take(), (V{"A.disable", "B.disable"}));
    step();
    EXPECT_EQ(take(), V{});
    o->set_active(true);
    EXPECT_EQ(take(), (V{"A.enable", "B.enable"}));  // no second awake, no second start
    step();
    EXPECT_EQ(take(), (V{"A.update", "B.update", "A.late", "B.late"}));

    engine::destroy(o);
    EXPECT_EQ(take(), V{});  // deferred to the end of the frame
    // A destroyed object still gets its whole last frame. At the end of it both components are
    // disabled before the first one is destroyed.
    step();
    EXPECT_EQ(take(), (V{"A.update", "B.update", "A.late", "B.late", "A.disable", "B.disable", "A.destroy",
                         "B.destroy"}));
    step();
    EXPECT_EQ(take(), V{});
    EXPECT_TRUE(o->destroyed());
}

// Awake needs the object's own flag and those of its ancestors on at the same time. The test turns
// on one of them at a time and expects the hooks only when the last obstacle is gone.
TEST_F(Lifecycle, AwakeWaitsUntilTheObjectIsFirstActiveInTheHierarchy) {
    auto* parent = make("Parent");
    parent->set_active(false);
    auto* child = make("Child", parent);
    add(child, "C");
    EXPECT_EQ(take(), V{});
    step(3);
    EXPECT_EQ(take(), V{});
    child->set_active(false);
    parent->set_active(true);
    EXPECT_EQ(take(), V{});  // child itself is still off
    child->set_active(true);
    EXPECT_EQ(take(), (V{"C.awake", "C.enable"}));
    step();
    EXPECT_EQ(take(), (V{"C.start", "C.update", "C.late"}));
}

TEST_F(Lifecycle, DisabledComponentWakesButNeverStartsOrUpdates) {
    auto* o = make("Obj");
    o->set_active(false);
    auto* a = add(o, "A");
    // Awake follows the state of the object, while enable, start and update also need the
    // component itself to be enabled. Start is postponed rather than lost: it runs in the first
    // frame after the component is switched on.
    a->set_enabled(false);
    o->set_active(true);
    EXPECT_EQ(take(), V{"A.awake"});
    step(2);
    EXPECT_EQ(take(), V{});
    a->set_enabled(true);
    EXPECT_EQ(take(), V{"A.enable"});
    step();
    EXPECT_EQ(take(), (V{"A.start", "A.update", "A.late"}));
}

TEST_F(Lifecycle, ObjectSpawnedDuringUpdateStartsBeforeItsFirstStep) {
    auto* o = make("Spawner");
    auto* a = add(o, "A");
    step();
    take();
    a->on_update_action = [this](Recorder&) {
        auto* n = make("New");
        add(n, "N");
    };
    step();
    // N wakes inside A's update (before its label is set); its start runs before the after-frame hooks, which
    // it then joins; it takes no update in the frame it was made.
    EXPECT_EQ(take(), (V{"A.update", "?.awake", "?.enable", "N.start", "A.late", "N.late"}));
    step();
    EXPECT_EQ(take(), (V{"A.update", "N.update", "A.late", "N.late"}));
}

TEST_F(Lifecycle, DestroyImmediateInUpdateSkipsTheRestOfTheFrame) {
    auto* o1 = make("One");
    auto* o2 = make("Two");
    auto* a = add(o1, "A");
    add(o2, "B");
    step();
    take();
    // The hooks of B run inside A's update, before B has had its turn, so B gets neither update
    // nor late update. This relies on One, made first, being updated first.
    a->on_update_action = [o2](Recorder&) { engine::destroy_immediate(o2); };
    step();
    EXPECT_EQ(take(), (V{"A.update", "B.disable", "B.destroy", "A.late"}));
    EXPECT_EQ(engine::find_object("Two"), nullptr);
}

TEST_F(Lifecycle, DelayedDestroyWaitsInScaledTime) {
    auto* o = make("Temp");
    add(o, "T");
    step();
    take();
    engine::destroy(o, 0.5f);
    engine::Time::set_time_scale(0.0f);
    // Two seconds of frames at scale 0 must not use up any of the 0.5 s delay.
    step(120);
    EXPECT_FALSE(o->destroyed());
    engine::Time::set_time_scale(1.0f);
    // The delay is 30 frames long. After 29 the object must still exist; the two frames after that
    // leave one frame of tolerance.
    step(29);
    EXPECT_FALSE(o->destroyed());
    step(2);
    EXPECT_TRUE(o->destroyed());
}

TEST_F(Lifecycle, DeactivatingAParentDisablesEveryDescendantOnce) {
    auto* root = make("Root");
    auto* mid = make("Mid", root);
    auto* leaf = make("Leaf", mid);
    add(root, "R");
    add(mid, "M");
    add(leaf, "L");
    // Switches Mid and Leaf off; the take below drops their disable events so that only the effect
    // of Root is measured.
    mid->set_active(false);
    take();
    root->set_active(false);
    EXPECT_EQ(take(), V{"R.disable"});  // Mid and Leaf were already off in the hierarchy
    // Mid's own flag is on again, but Root is still off, so no hook may run. Once Root returns,
    // the enables go from parent to child.
    mid->set_active(true);
    EXPECT_EQ(take(), V{});
    root->set_active(true);
    EXPECT_EQ(take(), (V{"R.enable", "M.enable", "L.enable"}));
    EXPECT_TRUE(leaf->active_in_hierarchy());
}

TEST_F(Lifecycle, ReparentingUnderAnInactiveObjectDisables) {
    auto* off = make("Off");
    off->set_active(false);
    auto* o = make("Obj");
    add(o, "A");
    take();
    // The change takes effect within the call, with no frame step in between, although Obj's own
    // active flag was never touched.
    o->transform().set_parent(&off->transform());
    EXPECT_FALSE(o->active_in_hierarchy());
    EXPECT_EQ(take(), V{"A.disable"});
}

}  // namespace
