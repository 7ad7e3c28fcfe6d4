/*
 * Runs jobs on a thread started by the first accepted request, each once horizon_, the published
 * game time, has reached its due time. An accepted job holds a Dispatcher ticket, which goes to
 * the Scope around its run or is completed when the job is cancelled or dropped by stop(). mu_
 * guards the job map, the horizon and the stop flag.
 */
#include "engine/sdk/adworker.h"

#include <exception>
#include <string>

#include "engine/core/log.h"

namespace engine {

namespace {
constexpr double kEpsilon = 1e-9;  // the same tolerance as the Dispatcher's due times
}

void AdWorker::stop() {
    {
        std::lock_guard lock(mu_);
        stop_ = true;
    }
    cv_.notify_all();
    // Joined without the lock, which run() needs to see stop_. Once the thread has ended, the jobs
    // left over can be cleared.
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mu_);
    for (auto& [id, e] : jobs_)
        if (e.dispatcher) e.dispatcher->complete(e.ticket);
    jobs_.clear();
}

AdWorker::JobId AdWorker::schedule(double due, Job job) {
    Dispatcher* d = Dispatcher::current();
    if (!d) {
        Log::error("ad network: no running engine to deliver an answer; request ignored");
        // Ids start at 1, so 0 means that nothing was scheduled, and cancel(0) finds no job.
        return 0;
    }
    Entry e;
    e.due = due;
    e.dispatcher = d;
    e.ticket = d->expect(due);
    e.job = std::move(job);
    JobId id;
    {
        std::lock_guard lock(mu_);
        if (stop_) {
            d->complete(e.ticket);
            return 0;
        }
        id = next_++;
        jobs_.emplace(id, std::move(e));
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    cv_.notify_all();
    return id;
}

bool AdWorker::cancel(JobId id) {
    std::lock_guard lock(mu_);
    auto it = jobs_.find(id);
    // A job within the horizon is refused even while it still waits in the map, so the result does
    // not depend on how quickly the thread picks it up.
    if (it == jobs_.end() || it->second.due <= horizon_ + kEpsilon) return false;
    it->second.dispatcher->complete(it->second.ticket);
    jobs_.erase(it);
    return true;
}

void AdWorker::advance(double now) {
    {
        std::lock_guard lock(mu_);
        if (now <= horizon_) return;
        horizon_ = now;
    }
    cv_.notify_all();
}

size_t AdWorker::queued() const {
    std::lock_guard lock(mu_);
    return jobs_.size();
}

void AdWorker::run() {
    for (;;) {
        Entry e;
        {
            std::unique_lock lock(mu_);
            // The earliest due job (ties: the earlier request), once its time has been published.
            auto next = jobs_.end();
            cv_.wait(lock, [&] {
                if (stop_) return true;
                // Searched afresh at each wake, because cancel() may have erased the job found
                // before.
                next = jobs_.end();
                for (auto it = jobs_.begin(); it != jobs_.end(); ++it)
                    if (next == jobs_.end() || it->second.due < next->second.due) next = it;
                return next != jobs_.end() && next->second.due <= horizon_ + kEpsilon;
            });
            if (stop_) return;
            e = std::move(next->second);
            jobs_.erase(next);
        }
        Dispatcher::Scope scope(*e.dispatcher, e.ticket);
        try {
            e.job();
        } catch (const std::exception& ex) {
            Log::error(std::string("ad network: a notification failed: ") + ex.what());
        }
        e.job = nullptr;  // what the job holds goes inside the scope, so any hand-over it makes joins it
    }
}

}  // namespace engine
