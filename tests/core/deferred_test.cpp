// Named invocations and timed sequences.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/enginefixture.h"

namespace {

// Logs its calls together with the frame they ran in, so a test can check both the order and the
// exact timing.
class Clockwork : public engine::Component {
public:
    std::vector<std::string> calls;
    int ticks = 0;
    bool cancel_self = false;

    void Tick() {
        // Counted before the cancel below, so the call that ends its own repetition is still
        // included in ticks.
        ticks++;
        calls.push_back("Tick@" + std::to_string(engine::Time::frame_count()));
        if (cancel_self) cancel_invoke("Tick");
    }
    void Other() { calls.push_back("Other@" + std::to_string(engine::Time::frame_count())); }

    // The two waits split the body into three parts, and the number of entries in calls tells how
    // far a sequence got: 1 means it never came back from the timed wait.
    engine::Routine sequence(float wait) {
        calls.push_back("first@" + std::to_string(engine::Time::frame_count()));
        co_await engine::wait_seconds(wait);
        calls.push_back("second@" + std::to_string(engine::Time::frame_count()));
        co_await engine::next_frame();
        calls.push_back("third@" + std::to_string(engine::Time::frame_count()));
    }
};

// invoke, is_invoking and cancel_invoke take a method by its name as a string; these entries tie
// the strings to the methods.
NS_REGISTER(Clockwork) {
    c.op("Tick", &Clockwork::Tick);
    c.op("Other", &Clockwork::Other);
}

class Deferred : public nstest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        obj_ = make("Clock");
        cw_ = obj_->add_component<Clockwork>();
        step();  // frame 0 done; frame 1 is next, at t = 1/60
    }
    engine::GameObject* obj_ = nullptr;
    Clockwork* cw_ = nullptr;
};

TEST_F(Deferred, InvocationRunsAtTheFirstFrameAtOrAfterItsDelay) {
    cw_->invoke("Tick", 0.5f);  // scheduled at t = 1/60: due at frame 31
    step(29);                   // frames 1..29
    EXPECT_EQ(cw_->ticks, 0);
    EXPECT_TRUE(cw_->is_invoking("Tick"));
    // Runs frames 30 and 31. Due time is 1/60 + 30/60 = 31/60, so the single entry "Tick@31" also
    // shows that frame 30 was still too early.
    step(2);
    EXPECT_EQ(cw_->calls, std::vector<std::string>{"Tick@31"});
    EXPECT_FALSE(cw_->is_invoking("Tick"));
}

TEST_F(Deferred, CancelRemovesEveryPendingInvocationOfThatNameOnly) {
    // Two single calls and a repeating one share the name, so a cancel that removed just one of
    // them would leave ticks above 0.
    cw_->invoke("Tick", 0.1f);
    cw_->invoke("Tick", 0.2f);
    cw_->invoke_repeating("Tick", 0.3f, 0.1f);
    cw_->invoke("Other", 0.2f);
    cw_->cancel_invoke("Tick");
    EXPECT_FALSE(cw_->is_invoking("Tick"));
    EXPECT_TRUE(cw_->is_invoking("Other"));
    // 120 frames are two seconds, far past the delays used above.
    step(120);
    EXPECT_EQ(cw_->ticks, 0);
    ASSERT_EQ(cw_->calls.size(), 1u);
    EXPECT_EQ(cw_->calls[0].substr(0, 5), "Other");
    // A new schedule after the cancel works again.
    cw_->invoke("Tick", 0.0f);
    step();
    EXPECT_EQ(cw_->ticks, 1);
}

TEST_F(Deferred, RepeatingInvocationKeepsItsPeriodAndStopsFromInside) {
    cw_->invoke_repeating("Tick", 1.0f, 1.0f);
    // Scheduled at t = 1/60, the calls fall due at frames 61, 121 and 181. The 182 frames run here
    // cover these three with one frame to spare.
    step(60 * 3 + 2);
    EXPECT_EQ(cw_->ticks, 3);
    cw_->cancel_self = true;
    // Frames 183 to 362 would hold three more calls (241, 301, 361), but the one at 241 cancels
    // the rest.
    step(60 * 3);
    EXPECT_EQ(cw_->ticks, 4);  // the fourth call cancelled its own repetition
}

TEST_F(Deferred, InvocationsAndSequencesStopWhileTimeScaleIsZero) {
    cw_->invoke("Tick", 0.1f);
    cw_->start_routine("seq", cw_->sequence(0.1f));
    engine::Time::set_time_scale(0.0f);
    step(600);
    EXPECT_EQ(cw_->ticks, 0);
    EXPECT_EQ(cw_->calls.size(), 1u);  // only the sequence's first step
    engine::Time::set_time_scale(1.0f);
    // At normal speed 0.1 s is about 6 frames, so 10 are enough for Tick, for the end of the timed
    // wait and for the extra frame before "third": 1 + 3 = 4 entries.
    step(10);
    EXPECT_EQ(cw_->ticks, 1);
    EXPECT_EQ(cw_->calls.size(), 4u);
}

TEST_F(Deferred, InvocationOfADestroyedComponentNeverRuns) {
    cw_->invoke("Tick", 0.1f);
    // The object goes at the end of the next frame, well before the 0.1 s are over, so the
    // invocation is still pending when its component is destroyed.
    engine::destroy(obj_);
    step(30);
    EXPECT_EQ(cw_->ticks, 0);
}

TEST_F(Deferred, InvocationKeepsRunningOnAnInactiveObject) {
    cw_->invoke("Tick", 0.1f);
    // Unlike a sequence, a pending invocation does not depend on the object being active.
    obj_->set_active(false);
    step(10);
    EXPECT_EQ(cw_->ticks, 1);
}

TEST_F(Deferred, SequenceRunsItsFirstStepInsideTheCallThenWaits) {
    cw_->start_routine("seq", cw_->sequence(0.25f));
    ASSERT_EQ(cw_->calls.size(), 1u);
    EXPECT_EQ(cw_->calls[0], "first@1");
    EXPECT_TRUE(cw_->is_routine_running("seq"));
    step(30);
    // Started at t = 1/60, the wait ends at frame 16 (t = 16/60); the frame wait adds one frame.
    EXPECT_EQ(cw_->calls, (std::vector<std::string>{"first@1", "second@16", "third@17"}));
    EXPECT_FALSE(cw_->is_routine_running("seq"));
}

TEST_F(Deferred, SequenceStopsWhenItsObjectIsDeactivatedOrDestroyedOrStopped) {
    struct Case {
        const char* name;
        std::function<void(engine::GameObject*, Clockwork*)> act;
    };
    std::vector<Case> cases = {
        {"deactivate", [](engine::GameObject* o, Clockwork*) { o->set_active(false); }},
        {"deactivate parent",
         [this](engine::GameObject* o, Clockwork*) {
             // The object's own active flag stays on here; being off through its parent must be
             // enough to stop the sequence.
             auto* p = make("Parent");
             o->transform().set_parent(&p->transform());
             p->set_active(false);
         }},
        {"destroy", [](engine::GameObject* o, Clockwork*) { engine::destroy(o); }},
        {"stop by name", [](engine::GameObject*, Clockwork* c) { c->stop_routine("seq"); }},
    };
    for (auto& tc : cases) {
        auto* o = make(std::string("Seq ") + tc.name);
        auto* c = o->add_component<Clockwork>();
        c->start_routine("seq", c->sequence(0.1f));
        // One frame passes, so the action below hits the sequence in the middle of its 0.1 s wait.
        step();
        tc.act(o, c);
        step(30);
        // Turning a deactivated object on again must not resume the old sequence. The stopped one
        // is left out because its object was never turned off.
        if (!o->destroyed() && tc.name != std::string("stop by name")) o->set_active(true);
        step(30);
        EXPECT_EQ(c->calls.size(), 1u) << tc.name;
    }
}

TEST_F(Deferred, SequenceCannotStartOnAnInactiveObject) {
    obj_->set_active(false);
    cw_->start_routine("seq", cw_->sequence(0.1f));
    obj_->set_active(true);
    step(30);
    // The one entry is "first": the part before the first wait still runs, but nothing after it
    // does, even once the object is active again.
    EXPECT_EQ(cw_->calls.size(), 1u);
}

}  // namespace
