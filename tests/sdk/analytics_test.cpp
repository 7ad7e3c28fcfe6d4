// The analytics client: trace rows, the queue on disk, sending in batches with back-off.

#include "engine/sdk/analytics.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/automation/trace.h"
#include "sdk/testserver.h"
#include "support/enginefixture.h"

namespace {

using engine::Analytics;
using engine::AnalyticsQueue;
using engine::ProgressionStatus;
using engine::QueuedEvent;
using nstest::Reply;
using nstest::TestServer;

// Reads the queue through a second connection, also while a client has the file open. Opening
// creates a missing file, so a test that expects no file must check for it before calling this.
std::vector<QueuedEvent> queued(const std::filesystem::path& data_dir) {
    AnalyticsQueue q;
    EXPECT_TRUE(q.open(data_dir / Analytics::kQueueFile));
    // The limit is far above what these tests queue, so the result is the whole queue, oldest
    // first.
    std::vector<QueuedEvent> out;
    EXPECT_TRUE(q.oldest(100000, &out));
    return out;
}

// Polls `pred` until it holds or the time is up, for results that come from the client's sending
// in the background. The steady clock keeps the limit right if the system time changes.
template <class Pred>
bool eventually(Pred pred, double seconds = 10) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last try after the deadline, so that a condition met during the final sleep still
    // counts.
    return pred();
}

// Holds one client at a time over one data folder, so that successive clients in a test act as
// successive runs of the game on the same queue file. Trace lines are collected from SetUp to
// TearDown.
class AnalyticsClient : public nstest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine::Trace::set_listener([this](const std::string& line) { trace_.push_back(line); });
    }
    void TearDown() override {
        // The client goes first, while the trace listener and the engine it may still use are in
        // place. The listener goes next, since it points into this fixture.
        client_.reset();
        engine::Trace::set_listener(nullptr);
        EngineFixture::TearDown();
    }
    Analytics& client(engine::AnalyticsOptions o) {
        // The old client must be gone before the new one is built: a plain assignment would
        // construct the new one first, and two clients would share the queue file. A reference
        // returned by an earlier call is dangling from here on.
        client_.reset();
        client_ = std::make_unique<Analytics>(std::move(o));
        return *client_;
    }
    // An empty endpoint means that events are queued and not sent. The short retry times keep the
    // tests with a failing server quick.
    engine::AnalyticsOptions options(const std::string& endpoint = "") const {
        engine::AnalyticsOptions o;
        o.data_dir = data_.path();
        o.endpoint = endpoint;
        o.retry_base = 0.05;
        o.retry_max = 0.4;
        return o;
    }
    std::vector<std::string> analytics_rows() const {
        std::vector<std::string> rows;
        for (const auto& l : trace_)
            if (l.find("\"ev\":\"analytics\"") != std::string::npos) rows.push_back(l);
        return rows;
    }
    size_t logged(const std::string& part) const {
        size_t n = 0;
        // Adds 0 or 1 for each log line, so a line that holds the text twice counts once.
        for (const auto& l : log_) n += l.find(part) != std::string::npos;
        return n;
    }

    // Declared before `client_`, so it is destroyed after it and the folder outlasts the client
    // that writes there.
    nstest::TempDir data_;
    std::vector<std::string> trace_;
    std::unique_ptr<Analytics> client_;
};

TEST_F(AnalyticsClient, EveryEventIsTracedAtOnceAndKeptInOrder) {
    Analytics& an = client(options());
    ASSERT_TRUE(an.initialize());
    // Moves the frame counter to 3, the number the trace rows are checked for below.
    step(3);
    an.design_event("GamePaused");
    an.progression_event(ProgressionStatus::Start, "Level 7");
    // A score of 0 is a real score: it must reach both the trace and the queue as 0, unlike the
    // missing score of the call before, which is null.
    an.progression_event(ProgressionStatus::Complete, "Level 0", 0);
    an.progression_event(ProgressionStatus::Fail, "Level -1", -5);

    const std::vector<std::string> expected = {
        R"("ev":"analytics","kind":"design","name":"GamePaused","status":null,"score":null})",
        R"("ev":"analytics","kind":"progression","name":"Level 7","status":"start","score":null})",
        R"("ev":"analytics","kind":"progression","name":"Level 0","status":"complete","score":0})",
        R"("ev":"analytics","kind":"progression","name":"Level -1","status":"fail","score":-5})",
    };
    auto rows = analytics_rows();
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        // Only the part from "ev" on is compared as text; the frame, which comes earlier in the
        // row, is checked by parsing.
        auto at = rows[i].find("\"ev\":");
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(rows[i].substr(at), expected[i]);
        EXPECT_EQ(nlohmann::json::parse(rows[i])["frame"], 3) << "traced in the frame of the call";
    }
    // The session differs from one client to the next, so having it in a row would make traces of
    // equal runs differ.
    for (const auto& l : trace_)
        EXPECT_EQ(l.find(an.session()), std::string::npos) << "no session id in the trace";

    // Read while the client is still alive: the events are on disk without a shutdown or flush.
    auto q = queued(data_.path());
    ASSERT_EQ(q.size(), 4u);
    const auto now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    for (size_t i = 0; i < q.size(); ++i) {
        EXPECT_EQ(q[i].event.session, an.session());
        EXPECT_EQ(q[i].event.sequence, static_cast<int64_t>(i + 1));
        // The time is wall-clock milliseconds; a minute of slack allows for a slow machine.
        EXPECT_NEAR(static_cast<double>(q[i].event.time_ms), static_cast<double>(now_ms), 60000.0);
    }
    EXPECT_EQ(q[0].event.kind, "design");
    EXPECT_FALSE(q[0].event.status.has_value());
    EXPECT_FALSE(q[0].event.score.has_value());
    EXPECT_EQ(q[1].event.status, "start");
    EXPECT_FALSE(q[1].event.score.has_value());
    EXPECT_EQ(q[2].event.status, "complete");
    EXPECT_EQ(q[2].event.score, 0);
    EXPECT_EQ(q[3].event.name, "Level -1");
    EXPECT_EQ(q[3].event.score, -5);

    // A second client is a second session; its trace rows are the same bytes.
    trace_.clear();
    // This destroys the client behind `an`, which is why the sessions are compared through the
    // copy in `q`.
    Analytics& again = client(options());
    ASSERT_TRUE(again.initialize());
    again.design_event("GamePaused");
    EXPECT_NE(again.session(), q[0].event.session);
    ASSERT_EQ(analytics_rows().size(), 1u);
    EXPECT_EQ(analytics_rows()[0].substr(analytics_rows()[0].find("\"ev\":")), expected[0]);
    // Sequence numbers start again at 1 with each session, although the older session's four
    // events are still in the same queue.
    EXPECT_EQ(queued(data_.path()).back().event.sequence, 1);
}

// The trace reports what the queue holds: an event that could not be kept is not reported.
TEST_F(AnalyticsClient, EventsBeforeInitializeOrWithoutAUsableFolderAreNeitherKeptNorTraced) {
    Analytics& an = client(options());
    // Without initialize there is no queue to hold the event, so it leaves a log line but no trace
    // row and no file.
    an.design_event("Early");
    EXPECT_EQ(analytics_rows().size(), 0u);
    EXPECT_EQ(logged("came before initialize"), 1u);
    EXPECT_FALSE(std::filesystem::exists(data_.path() / Analytics::kQueueFile));

    // A plain file stands where a parent folder is needed, so creating the folder fails whatever
    // rights the tests run with.
    auto blocker = data_.write("blocker", "");
    auto o = options();
    o.data_dir = blocker / "sub";
    Analytics& bad = client(o);
    engine::Status s = bad.initialize();
    EXPECT_FALSE(s);
    EXPECT_NE(s.message().find(blocker.string()), std::string::npos) << s.message();
    bad.design_event("NotKept");
    EXPECT_EQ(analytics_rows().size(), 0u);

    // Here the folder is good and only the endpoint is refused. initialize reports the failure,
    // yet the queue is open, so the event is both kept and traced.
    o = options("ftp://nowhere/x");
    Analytics& odd = client(o);
    EXPECT_FALSE(odd.initialize());
    odd.design_event("KeptAnyway");
    // Exactly one row also shows that Early and NotKept were not stored later.
    EXPECT_EQ(queued(data_.path()).size(), 1u) << "a bad endpoint still keeps the events";
    EXPECT_EQ(analytics_rows().size(), 1u);
}

// A child process records two events and is killed with SIGKILL, which runs no destructors or exit
// handlers. What the parent then finds was on disk when the calls returned.
TEST(AnalyticsQueueOnDisk, AnEventSurvivesAKillRightAfterTheCall) {
    nstest::TempDir data;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The fork comes before this test opens a queue, as SQLite connections must not be carried
    // into a child process.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(ready[0]);
        engine::Log::set_stderr_enabled(false);
        engine::AnalyticsOptions o;
        o.data_dir = data.path();
        auto* an = new Analytics(o);  // never destroyed: the process is killed
        // _exit skips the exit handlers and gtest state inherited from the parent. The child's
        // codes 3 and 4 fail the parent's check for SIGKILL, whose message prints the status.
        if (!an->initialize()) ::_exit(3);
        an->design_event("First");
        an->progression_event(ProgressionStatus::Fail, "Level 0", 0);
        char c = 'k';
        // Sent only after both calls have returned, so the kill cannot come before the events were
        // handed over.
        if (::write(ready[1], &c, 1) != 1) ::_exit(4);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    // Blocks until the child reports. The parent has closed its own write end, so if the child
    // dies early the read returns 0 instead of hanging.
    EXPECT_EQ(::read(ready[0], &c, 1), 1);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(ready[0]);
    // Makes sure that the kill ended the child; after a normal exit the test would prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    auto q = queued(data.path());
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].event.name, "First");
    EXPECT_EQ(q[1].event.name, "Level 0");
    EXPECT_EQ(q[1].event.status, "fail");
    EXPECT_EQ(q[1].event.sequence, 2);
}

// Also: events kept by an earlier run are sent by the next one.
TEST_F(AnalyticsClient, EventsLeaveTheQueueOnlyOnceTheServerAcceptsThem) {
    // Three events waiting from a run without an endpoint, so that every batch is known.
    Analytics& earlier = client(options());
    ASSERT_TRUE(earlier.initialize());
    for (const char* name : {"A", "B", "C"}) earlier.design_event(name);
    // Copied now, because creating the next client destroys this one.
    const std::string session = earlier.session();

    TestServer server;
    server.reply(Reply{500, "{}"});
    auto o = options(server.url("/events"));
    // Three waiting events and batches of two give A and B first, then C.
    o.batch_size = 2;
    // Raised above the fixture's 0.4 s so that the limit does not flatten the doubling waits.
    o.retry_max = 10;
    Analytics& an = client(o);
    ASSERT_TRUE(an.initialize());

    // Failing: every try sends the same oldest batch, waiting 0.05, 0.1, 0.2, 0.4 s in between.
    ASSERT_TRUE(server.wait_for(5, 20));
    EXPECT_EQ(queued(data_.path()).size(), 3u);
    auto tries = server.received();
    for (size_t i = 1; i < 5; ++i) {
        const double gap = std::chrono::duration<double>(tries[i].at - tries[i - 1].at).count();
        // Before try 2 the wait is at least 0.05 * 1 * 0.95 = 0.0475 s, before try 5 at least 0.05
        // * 8 * 0.95 = 0.38 s. There is no upper limit, as a busy machine can only lengthen the
        // gaps.
        EXPECT_GE(gap, 0.05 * (1 << (i - 1)) * 0.95) << "wait before try " << i + 1;
    }
    for (size_t i = 0; i < 5; ++i) {
        auto body = nlohmann::json::parse(tries[i].body);
        ASSERT_EQ(body["events"].size(), 2u);
        EXPECT_EQ(body["events"][0]["name"], "A");
        EXPECT_EQ(body["events"][1]["seq"], 2);
        EXPECT_EQ(tries[i].method, "POST");
        EXPECT_EQ(tries[i].path, "/events");
    }
    // The server counts a request before the client has dealt with the answer, so the fifth
    // failure may show up a little later.
    EXPECT_TRUE(eventually([&] { return an.sender_stats().failures >= 5; }));
    EXPECT_EQ(an.sender_stats().sent, 0u);

    // Accepting: the queue drains in order, batch by batch.
    const size_t before = server.count();
    server.reply(Reply{204, ""});
    // The client may still be waiting out its back-off, which after five failures is 0.05 * 16 =
    // 0.8 s and doubles with further ones, hence the generous limit.
    ASSERT_TRUE(eventually([&] { return queued(data_.path()).empty(); }, 20));
    EXPECT_EQ(an.sender_stats().sent, 3u);
    auto all = server.received();
    std::vector<std::string> accepted;
    for (size_t i = before; i < all.size(); ++i) {
        const auto body = nlohmann::json::parse(all[i].body);
        for (const auto& e : body["events"]) {
            accepted.push_back(e["name"]);
            // Events keep the session they were recorded in, even though a later client sends
            // them.
            EXPECT_EQ(e["session"], session);
            EXPECT_EQ(e["kind"], "design");
            EXPECT_TRUE(e["status"].is_null());
            EXPECT_TRUE(e["score"].is_null());
        }
    }
    EXPECT_EQ(accepted, (std::vector<std::string>{"A", "B", "C"}));

    // Later events go out as they come.
    an.progression_event(ProgressionStatus::Complete, "Level 0", 12);
    // The counter runs on from the three events sent before.
    ASSERT_TRUE(eventually([&] { return an.sender_stats().sent == 4; }));
    auto last = nlohmann::json::parse(server.received().back().body)["events"][0];
    EXPECT_EQ(last["session"], an.session());
    // The first event of this client's own session; the three it sent for the earlier one did not
    // use up its numbers.
    EXPECT_EQ(last["seq"], 1);
    EXPECT_EQ(last["status"], "complete");
    EXPECT_EQ(last["score"], 12);
    EXPECT_TRUE(queued(data_.path()).empty());
}

TEST_F(AnalyticsClient, TheBoundDropsTheOldestAndCountsThem) {
    auto o = options();
    o.max_queued = 5;
    Analytics& an = client(o);
    ASSERT_TRUE(an.initialize());
    // Eight events with room for five: e6, e7 and e8 push out e1, e2 and e3, leaving e4 to e8 with
    // their original sequence numbers.
    for (int i = 1; i <= 8; ++i) an.design_event("e" + std::to_string(i));
    auto q = queued(data_.path());
    ASSERT_EQ(q.size(), 5u);
    EXPECT_EQ(q.front().event.name, "e4");
    EXPECT_EQ(q.front().event.sequence, 4);
    EXPECT_EQ(q.back().event.name, "e8");
    EXPECT_EQ(an.dropped(), 3);
    AnalyticsQueue disk;
    ASSERT_TRUE(disk.open(data_.path() / Analytics::kQueueFile));
    // A separate connection reads the same total, so the count of dropped events is kept in the
    // file and not just in the client.
    EXPECT_EQ(disk.dropped_total(), 3);
    EXPECT_EQ(logged("the queue is full (5 events)"), 1u) << "the first drop is logged, not every one";
    EXPECT_EQ(analytics_rows().size(), 8u) << "a dropped event was still traced";
}

TEST_F(AnalyticsClient, ShutdownGivesUpAPostInFlightAndKeepsItsEvents) {
    TestServer server;
    server.reply(Reply{200, "{}", 0, true});
    auto o = options(server.url("/e"));
    // Much longer than the five seconds allowed below, so a shutdown that waited for the request
    // to time out would fail the test.
    o.timeout = 60;
    Analytics& an = client(o);
    ASSERT_TRUE(an.initialize());
    an.design_event("InFlight");
    // Waits until the server has the request, so that the client is destroyed in the middle of the
    // post.
    ASSERT_TRUE(server.wait_for(1, 10));
    auto t0 = std::chrono::steady_clock::now();
    client_.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    // The post was never accepted, so its event must still be queued for the next run.
    EXPECT_EQ(queued(data_.path()).size(), 1u);
}

}  // namespace
