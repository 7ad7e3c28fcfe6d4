#pragma once
// The thread of a simulated ad network. Each job is the network's answer to one request; it runs on
// this thread once the game's clock has reached the job's due time, inside a Dispatcher scope of a
// ticket expected at that time, so that whatever the job posts reaches the game thread in the first
// frame at or after the due time, whatever the machine's speed.
//
// The game thread publishes its clock once a frame (advance), before the frame's hand-overs. A job
// runs only when its due time has been published, so the game thread can still take back a job that
// is not due yet (cancel): a full-screen ad closed early, or held while the application is in the
// background.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

#include "engine/core/dispatcher.h"

namespace engine {

class AdWorker {
public:
    using Job = std::function<void()>;
    using JobId = uint64_t;

    AdWorker() = default;
    ~AdWorker() { stop(); }
    AdWorker(const AdWorker&) = delete;
    AdWorker& operator=(const AdWorker&) = delete;

    // Game thread: runs `job` at unscaled time `due` (needs a running engine's Dispatcher).
    JobId schedule(double due, Job job);
    // Game thread: takes back a job that is not due yet; false when it has run or runs this frame.
    bool cancel(JobId id);
    // Game thread, once a frame before the hand-overs: jobs due at or before `now` may run.
    void advance(double now);
    // Jobs waiting to run (tests).
    size_t queued() const;
    // Stops the thread (it finishes the job it runs); the tickets of jobs that never ran are
    // completed empty. Later requests are dropped.
    void stop();

private:
    struct Entry {
        double due = 0;
        Dispatcher* dispatcher = nullptr;
        Dispatcher::Ticket ticket = 0;
        Job job;
    };
    void run();

    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::map<JobId, Entry> jobs_;
    JobId next_ = 1;
    double horizon_ = -std::numeric_limits<double>::infinity();
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace engine
