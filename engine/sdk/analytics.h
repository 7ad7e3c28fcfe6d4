#pragma once
// The analytics client: design events (a name) and progression events (a status, one progression
// name, an optional score).
//
//   auto* an = engine.add_system(std::make_unique<engine::Analytics>(options));
//   an->initialize();
//   an->design_event("GamePaused");
//   an->progression_event(engine::ProgressionStatus::Fail, "Level 0", 0);
//
// Each event goes to the trace at once, on the game thread, as
//   {"ev":"analytics","kind":"design"|"progression","name":...,"status":...,"score":...}
// (status and score null where they do not apply), and is stored at once in the queue
// <data-dir>/analytics.db with a session id, a sequence number and a time stamp, so a killed game
// loses none. When an endpoint is set, a worker thread posts the queued events in batches
// ({"events":[...]} as JSON) and removes them only after a 2xx answer; while posting fails it waits
// retry_base, 2 x retry_base, 4 x retry_base ... (at most retry_max) between tries. The queue keeps
// at most max_queued events: past that the oldest are dropped, counted and logged.
//
// The worker's own notes (a failed post, sending again) go to standard error only, never to the
// log or the trace, since their timing depends on the machine.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/status.h"
#include "engine/sdk/analyticsqueue.h"

namespace engine {

struct AnalyticsOptions {
    std::filesystem::path data_dir;  // where analytics.db lives; empty: events are traced only
    std::string endpoint;            // http(s) address batches are posted to; empty: nothing is sent
    size_t max_queued = 10000;       // events kept on disk at most
    size_t batch_size = 100;         // events per post
    double retry_base = 5.0;         // seconds before the first retry; doubles with each failure
    double retry_max = 600.0;        // seconds, the longest wait between tries
    double timeout = 10.0;           // seconds one post may take
    std::string ca_file;             // extra certificates to trust for https (empty: the system's)
};

enum class ProgressionStatus { Start, Complete, Fail };

class Analytics : public System {
public:
    static constexpr const char* kQueueFile = "analytics.db";

    explicit Analytics(AnalyticsOptions options = {});
    ~Analytics() override;  // gives up a post in flight and joins the worker
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    // Opens the queue and starts the sender. A second call does nothing. On failure events are still
    // traced but not kept.
    Status initialize();
    bool initialized() const { return initialized_; }

    // Game thread.
    void design_event(std::string_view name);
    void progression_event(ProgressionStatus status, std::string_view progression);
    void progression_event(ProgressionStatus status, std::string_view progression, int score);

    const std::string& session() const { return session_; }
    // Events this client dropped past the bound.
    int64_t dropped() const { return dropped_; }
    std::filesystem::path queue_file() const;

    // What the sender has done so far (tests and diagnostics; not for the trace).
    struct SenderStats {
        uint64_t attempts = 0;  // posts tried
        uint64_t failures = 0;  // posts that failed
        uint64_t sent = 0;      // events removed after a 2xx answer
    };
    SenderStats sender_stats() const;

private:
    void send(const char* kind, std::string_view name, const char* status, const int* score);
    void run_sender();
    bool wait_or_stop(double seconds);

    const AnalyticsOptions options_;
    std::string session_;
    bool initialized_ = false;
    int64_t sequence_ = 0;
    int64_t dropped_ = 0;
    AnalyticsQueue queue_;  // the game thread's connection

    AnalyticsQueue sender_queue_;  // the worker's connection
    std::mutex mu_;
    std::condition_variable cv_;
    bool stop_ = false;
    bool wake_ = false;
    std::atomic<bool> cancel_{false};
    std::atomic<uint64_t> attempts_{0}, failures_{0}, sent_{0};
    std::thread worker_;
};

}  // namespace engine
