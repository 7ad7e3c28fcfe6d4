// The game's analytics door: which event each operation sends, that every event is on disk when the
// call returns, and which copy of the door is the one in use.

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "engine/automation/trace.h"
#include "engine/sdk/analytics.h"
#include "services/analyticscustom.h"
#include "support/enginefixture.h"

namespace {

using Json = nlohmann::json;

// Each operation is watched from two sides here: the listener keeps the parsed "analytics" trace
// rows in rows_, and queued() reads back what the client stored under data_. The client is a
// system of the fixture's engine and must be there before a test adds the door, because the door
// starts it on waking. Tests then compare rows and stored events call by call.
class AnalyticsDoor : public nstest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The listener is global and captures this, so TearDown has to remove it before the
        // fixture goes away.
        engine::Trace::set_listener([this](const std::string& line) {
            Json j = Json::parse(line);
            if (j["ev"] == "analytics") rows_.push_back(j);
        });
        // A folder of its own gives each test an empty queue, which is what lets the tests compare
        // the number of stored events with the number of calls made.
        engine::AnalyticsOptions o;
        o.data_dir = data_.path();
        client_ = engine_->add_system(std::make_unique<engine::Analytics>(o));
    }
    void TearDown() override {
        engine::Trace::set_listener(nullptr);
        EngineFixture::TearDown();
    }
    // The checks are EXPECT because ASSERT cannot be used in a function that returns a value. If
    // the open or read fails, the test is marked failed and the caller's own size check stops it.
    std::vector<engine::QueuedEvent> queued() const {
        engine::AnalyticsQueue q;  // a connection of its own, as after a restart
        EXPECT_TRUE(q.open(data_.path() / engine::Analytics::kQueueFile));
        std::vector<engine::QueuedEvent> out;
        EXPECT_TRUE(q.oldest(1000, &out));
        return out;
    }

    nstest::TempDir data_;
    // Not owned: the engine holds the client, and this pointer is good only while the engine
    // lives.
    engine::Analytics* client_ = nullptr;
    std::vector<Json> rows_;
};

TEST_F(AnalyticsDoor, EachOperationSendsItsEventAndKeepsItAtOnce) {
    auto* door = make("Analytics")->add_component<analytics_custom>();
    ASSERT_TRUE(client_->initialized()) << "started when the door wakes";
    // Calls the operation through its name, so the test also covers the binding that scene data
    // would use. A failed ASSERT leaves only the lambda; the row count check after the call then
    // ends the test.
    auto by_name = [door](const char* op, engine::Value arg = {}) {
        return [door, op, arg] { ASSERT_TRUE(engine::call_operation(*door, op, arg)) << op; };
    };
    // A null status or score means that the event must carry none, which differs from a score of
    // 0.
    struct Case {
        std::function<void()> call;
        const char* kind;
        const char* name;
        Json status, score;
    };
    // The order counts, since rows, queue and sequence numbers add up over the whole table. The
    // two calls with two arguments go straight to the method because by_name passes one argument
    // at most. Level -1 shows that the number goes into the name without a range check.
    const Case cases[] = {
        {by_name("Customevent", "Grimhollow_CP_Event"), "design", "Grimhollow_CP_Event", nullptr, nullptr},
        {by_name("Progression_Start", 7), "progression", "Level 7", "start", nullptr},
        {[door] { door->Progression_Failed(7, 0); }, "progression", "Level 7", "fail", 0},
        {[door] { door->Progression_Complete(12, 340); }, "progression", "Level 12", "complete", 340},
        {by_name("Progression_Start", -1), "progression", "Level -1", "start", nullptr},
        {by_name("LogGarageEvent"), "progression", "OpenGarage", "start", nullptr},
        {by_name("LogGamePause"), "design", "GamePaused", nullptr, nullptr},
        {by_name("LogPauseRestart"), "design", "PauseRestart", nullptr, nullptr},
        {by_name("LogPauseHome"), "design", "PauseHome", nullptr, nullptr},
        {by_name("LogGameOverHome"), "design", "GameOverHome", nullptr, nullptr},
        {by_name("LogGameOverRestart"), "design", "GameOverRestart", nullptr, nullptr},
        {by_name("LogGameOverNext"), "design", "GameOverNext", nullptr, nullptr},
        {by_name("LogShopOpen"), "design", "EnterShop", nullptr, nullptr},
        {by_name("LogShopClose"), "design", "ExitShop", nullptr, nullptr},
    };
    // Counts the calls so far: after the third, Progression_Failed(7, 0), there must be three
    // rows, three stored events and a last sequence number of 3.
    size_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.call();
        ++n;
        // Must be ASSERT: back() on an empty vector is undefined. It also catches an operation
        // that sends two events.
        ASSERT_EQ(rows_.size(), n);
        EXPECT_EQ(rows_.back()["kind"], c.kind);
        EXPECT_EQ(rows_.back()["name"], c.name);
        EXPECT_EQ(rows_.back()["status"], c.status);
        EXPECT_EQ(rows_.back()["score"], c.score);
        // Already on disk: a game killed right now loses nothing.
        auto q = queued();
        ASSERT_EQ(q.size(), n);
        const engine::AnalyticsEvent& e = q.back().event;
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.name, c.name);
        // The trace writes a missing value as null while the stored event uses an empty optional,
        // so presence is compared first and the score's value only where there is one.
        EXPECT_EQ(e.status.has_value(), !c.status.is_null());
        EXPECT_EQ(e.score.has_value(), !c.score.is_null());
        if (e.score) {
            EXPECT_EQ(*e.score, c.score.get<int>());
        }
        EXPECT_EQ(e.session, client_->session());
        // Numbering starts at 1 and has no gaps within the session.
        EXPECT_EQ(e.sequence, static_cast<int64_t>(n));
    }
}

// Follows the static instance through three owners' situations: a root object moved to the
// persistent scene, a later copy that changes nothing, and a nested copy that ends with its scene.
TEST_F(AnalyticsDoor, TheFirstCopyServesTheWholeRunAndLaterOnesLeaveItInPlace) {
    auto* first = make("Analytics")->add_component<analytics_custom>();
    EXPECT_EQ(analytics_custom::instance, first);
    EXPECT_EQ(first->game_object().scene(), &engine_->persistent_scene());

    engine_->load_empty_scene("Next");
    ASSERT_TRUE(engine::alive(first)) << "it survives the scene load";
    auto* later = make("Analytics")->add_component<analytics_custom>();
    EXPECT_EQ(analytics_custom::instance, first);
    EXPECT_EQ(later->game_object().scene(), engine_->active_scene()) << "a later copy stays with its scene";

    // One below another object cannot survive alone: it serves while its scene lasts.
    engine::destroy_immediate(&first->game_object());
    // The later copy is still alive here, yet it does not take over; the place stays empty until
    // another door wakes.
    EXPECT_EQ(analytics_custom::instance, nullptr);
    engine::GameObject* holder = make("Managers");
    auto* nested = make("Analytics", holder)->add_component<analytics_custom>();
    EXPECT_EQ(analytics_custom::instance, nested);
    EXPECT_EQ(holder->scene(), engine_->active_scene());
    // The nested door was left in the active scene with its parent, so this load destroys it and
    // the instance must be cleared rather than left dangling.
    engine_->load_empty_scene("Another");
    EXPECT_EQ(analytics_custom::instance, nullptr);
}

// Uses a bare engine instead of the fixture, because the fixture would add the client whose
// absence is being tested.
TEST(AnalyticsDoorAlone, WithoutAClientTheEventsGoNowhereAndNothingBreaks) {
    engine::Log::set_stderr_enabled(false);
    engine::Engine eng;
    eng.load_empty_scene("Bare");
    std::vector<std::string> lines;
    engine::Trace::set_listener([&](const std::string& l) { lines.push_back(l); });
    auto* door = engine::create_object("Analytics")->add_component<analytics_custom>();
    door->Customevent("GamePaused");
    door->Progression_Failed(0, 0);
    // The listener holds a reference to lines, which is destroyed before eng, so it has to be off
    // before the engine shuts down.
    engine::Trace::set_listener(nullptr);
    // Other trace lines are allowed; only analytics rows would show that an event was sent.
    for (const auto& l : lines) EXPECT_EQ(l.find("\"ev\":\"analytics\""), std::string::npos) << l;
}

}  // namespace
