/*
 * Records game events in an on-disk queue and posts them to an endpoint from a worker thread. On
 * the game thread every event goes through send, which stores a row and then writes the trace
 * line; run_sender reads the oldest rows over a second connection to the same file, posts them as
 * one JSON body and deletes them once that succeeds. The threads share stop_ and wake_ under mu_,
 * and atomics for cancelling and counting. initialize has to run before the first event, because
 * send turns events away until then.
 */
#include "engine/sdk/analytics.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/automation/trace.h"
#include "engine/core/log.h"
#include "engine/sdk/httpclient.h"

namespace engine {

namespace {

// A longer answer makes the post count as failed, so its batch stays queued and is tried again.
constexpr size_t kMaxAnswerBytes = 1024 * 1024;
constexpr int64_t kDropLogEvery = 1000;  // a full queue logs its first drop, then every 1000th

// Two 64-bit draws of 16 zero-padded hex digits each give 32 characters; the 33rd byte of buf
// holds the terminating zero.
std::string new_session_id() {
    std::random_device rd;
    std::mt19937_64 gen((static_cast<uint64_t>(rd()) << 32) ^ rd());
    char buf[33];
    std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(gen()),
                  static_cast<unsigned long long>(gen()));
    return buf;
}

// The system clock can be set back while the game runs, so order within a session comes from the
// sequence number, not from this.
int64_t wall_clock_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

const char* status_name(ProgressionStatus s) {
    switch (s) {
        case ProgressionStatus::Start:
            return "start";
        case ProgressionStatus::Complete:
            return "complete";
        case ProgressionStatus::Fail:
            return "fail";
    }
    // Reached only by a value outside the enum, such as a cast integer.
    return "start";
}

// The sender's notes: standard error only (see the header).
void sender_note(LogLevel level, const std::string& line) {
    Log::report(level, line);
}

std::string encode_batch(const std::vector<QueuedEvent>& batch) {
    nlohmann::ordered_json events = nlohmann::ordered_json::array();
    for (const auto& q : batch) {
        const AnalyticsEvent& e = q.event;
        nlohmann::ordered_json j;
        j["session"] = e.session;
        j["seq"] = e.sequence;
        j["time_ms"] = e.time_ms;
        j["kind"] = e.kind;
        j["name"] = e.name;
        // A missing status or score is written as null rather than left out, so each event in the
        // body has the same keys.
        j["status"] = e.status ? nlohmann::ordered_json(*e.status) : nlohmann::ordered_json(nullptr);
        j["score"] = e.score ? nlohmann::ordered_json(*e.score) : nlohmann::ordered_json(nullptr);
        events.push_back(std::move(j));
    }
    nlohmann::ordered_json body;
    body["events"] = std::move(events);
    // By default dump throws on text that is not valid UTF-8. With replace, the bad bytes become a
    // replacement character, so one odd name cannot make the same batch fail at every try.
    return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

Analytics::Analytics(AnalyticsOptions options) : options_(std::move(options)), session_(new_session_id()) {}

// stop_ is set under mu_ so that a worker about to sleep cannot miss it; cancel_ ends a post
// already in flight. The join has to finish here, since the worker uses members that are destroyed
// right after this body.
Analytics::~Analytics() {
    {
        std::lock_guard lock(mu_);
        stop_ = true;
    }
    cancel_ = true;
    cv_.notify_all();
    if (worker_.joinable()) worker_.join();
}

// Without a data folder the path is empty, not a bare file name, which would point into the
// current folder.
std::filesystem::path Analytics::queue_file() const {
    return options_.data_dir.empty() ? std::filesystem::path() : options_.data_dir / kQueueFile;
}

Status Analytics::initialize() {
    if (initialized_) return Status::ok();
    if (options_.data_dir.empty()) {
        initialized_ = true;
        Log::info("analytics: started; no data folder, events are not kept");
        return Status::ok();
    }
    Status s = queue_.open(queue_file());
    // initialized_ is still false here, so a later call tries to open the queue again.
    if (!s) {
        Log::error("analytics: " + s.message());
        return s;
    }
    // Set before the endpoint is looked at: with a bad endpoint, events are still kept on disk,
    // and a second call returns ok without trying the sender again.
    initialized_ = true;
    if (options_.endpoint.empty()) {
        Log::info("analytics: started; no endpoint, events are kept only");
        return Status::ok();
    }
    if (Status url = HttpClient::check_url(options_.endpoint); !url) {
        s = url.prefixed("analytics endpoint: ");
    } else {
        // The worker gets its own connection because the queue opens SQLite without its mutex, so
        // one connection must not be used by two threads at once.
        s = sender_queue_.open(queue_file());
    }
    if (!s) {
        Log::error("analytics: " + s.message() + "; events are kept only");
        return s;
    }
    // Started last, when everything the worker reads is in place. send also takes a joinable
    // worker_ as the sign that there is someone to wake.
    worker_ = std::thread([this] { run_sender(); });
    Log::info("analytics: started; sending to " + HttpClient::redact(options_.endpoint));
    return Status::ok();
}

void Analytics::design_event(std::string_view name) {
    send("design", name, nullptr, nullptr);
}

void Analytics::progression_event(ProgressionStatus status, std::string_view progression) {
    send("progression", progression, status_name(status), nullptr);
}

void Analytics::progression_event(ProgressionStatus status, std::string_view progression, int score) {
    send("progression", progression, status_name(status), &score);
}

// The shared path of the public event calls. A null status or score means it does not apply.
// Standard exceptions end here in the log, so reporting an event does not throw them into game
// code.
void Analytics::send(const char* kind, std::string_view name, const char* status, const int* score) {
    try {
        OrderedJson j;
        j["kind"] = kind;
        j["name"] = std::string(name);
        j["status"] = status ? OrderedJson(status) : OrderedJson(nullptr);
        j["score"] = score ? OrderedJson(*score) : OrderedJson(nullptr);

        // The trace reports an event once it is in the queue on disk (or, with no data folder,
        // once it is sent, since nothing is kept); one the queue did not take is not reported.
        if (!queue_.is_open()) {
            if (!initialized_) {
                Log::warning("analytics: an event came before initialize; it is not kept");
                return;
            }
            Trace::event("analytics", j);
            return;
        }
        AnalyticsEvent e;
        e.session = session_;
        // The number is used up even when the append below fails, so a gap in a session's numbers
        // shows that an event was lost.
        e.sequence = ++sequence_;
        e.time_ms = wall_clock_ms();
        e.kind = kind;
        e.name = std::string(name);
        if (status) e.status = status;
        if (score) e.score = *score;
        int64_t gone = 0;
        Status s = queue_.append(e, options_.max_queued, &gone);
        if (!s) {
            Log::warning("analytics: an event was not kept: " + s.message());
            return;
        }
        Trace::event("analytics", j);
        if (gone > 0) {
            int64_t before = dropped_;
            dropped_ += gone;
            // Logs when the total crosses a multiple of kDropLogEvery, even if it jumps over it: 0
            // to 1 logs as the first drop, 999 to 1000 logs, 1000 to 1001 does not, and 1998 to
            // 2003 does because the quotient goes from 1 to 2.
            if (before == 0 || dropped_ / kDropLogEvery > before / kDropLogEvery)
                Log::warning("analytics: the queue is full (" + std::to_string(options_.max_queued) +
                             " events); dropped the oldest, " + std::to_string(dropped_) + " so far");
        }
        if (worker_.joinable()) {
            {
                // The row is already committed at this point, so a worker that sees wake_ will
                // find it when it reads the queue.
                std::lock_guard lock(mu_);
                wake_ = true;
            }
            cv_.notify_one();
        }
    } catch (const std::exception& ex) {
        Log::error(std::string("analytics: ") + ex.what());
    }
}

// Returns true when the worker must end. Only stop_ cuts the wait short: new events set wake_ but
// do not shorten the pause after a failure.
bool Analytics::wait_or_stop(double seconds) {
    std::unique_lock lock(mu_);
    cv_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stop_; });
    return stop_;
}

void Analytics::run_sender() {
    const std::string where = HttpClient::redact(options_.endpoint);
    int failures = 0;
    std::vector<QueuedEvent> batch;
    for (;;) {
        {
            std::lock_guard lock(mu_);
            if (stop_) return;
            // Cleared before the queue is read. An event stored after that read sets it again, and
            // the wait below returns at once; clearing it after the read could wipe out that
            // signal and leave the event lying until the next one.
            wake_ = false;
        }
        std::string why;
        try {
            // A batch size of 0 would read nothing, look like an empty queue and put the worker to
            // sleep for good, so at least one event is read.
            Status s = sender_queue_.oldest(std::max<size_t>(options_.batch_size, 1), &batch);
            if (s && batch.empty()) {
                std::unique_lock lock(mu_);
                cv_.wait(lock, [this] { return stop_ || wake_; });
                continue;
            }
            if (s) {
                HttpRequest req;
                req.url = options_.endpoint;
                req.post = true;
                req.body = encode_batch(batch);
                req.timeout = options_.timeout;
                req.max_bytes = kMaxAnswerBytes;
                req.ca_file = options_.ca_file;
                req.cancel = &cancel_;
                attempts_++;
                HttpResult r = HttpClient::perform(req);
                // Only the destructor sets cancel_, so this is shutdown, not a failure. The batch
                // stays on disk for a later run.
                if (r.outcome == HttpResult::Outcome::Cancelled) return;
                // Events leave the queue only after a good answer. If the removal itself fails,
                // the batch is posted again, so a receiver can get an event twice; session and seq
                // tell the copies apart.
                s = r.ok() ? sender_queue_.remove_through(batch.back().id) : Status::fail(r.error);
                if (s) {
                    sent_ += batch.size();
                    if (failures > 0)
                        sender_note(LogLevel::info, "analytics: sending to " + where + " again");
                    failures = 0;
                    continue;
                }
            }
            why = s.message();
        } catch (const std::exception& e) {
            why = e.what();
        }
        // failures_ is the total for the statistics; failures counts those in a row, sets the
        // delay and goes back to 0 after a success.
        failures_++;
        failures++;
        // With the default 5 s base and 600 s limit, the waits are 5, 10, 20 and so on up to 320 s
        // at the seventh failure; the eighth would be 640 and is cut to 600.
        double delay = std::min(options_.retry_base * std::pow(2.0, failures - 1), options_.retry_max);
        char secs[32];
        std::snprintf(secs, sizeof secs, "%.3g", delay);
        sender_note(LogLevel::warning,
                    "analytics: posting to " + where + " failed (" + why + "); next try in " + secs + " s");
        if (wait_or_stop(delay)) return;
    }
}

// The three counters are loaded one by one, so a post finishing in between can show in one and not
// yet in another.
Analytics::SenderStats Analytics::sender_stats() const {
    SenderStats s;
    s.attempts = attempts_.load();
    s.failures = failures_.load();
    s.sent = sent_.load();
    return s;
}

}  // namespace engine
