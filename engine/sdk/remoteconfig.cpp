/*
 * Fetches settings on one worker thread, one request at a time, and hands each result back to the
 * game thread. fetch() takes a dispatcher ticket and queues a Job; run_worker() turns it into an
 * Answer through fetch_now(), then posts deliver(), which stores it in State and calls the
 * handlers. mu_ guards jobs_ and the setting of stop_, while the contents of State belong to the
 * game thread and need no lock.
 */
#include "engine/sdk/remoteconfig.h"

#include <algorithm>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/sdk/atomicfile.h"
#include "engine/sdk/httpclient.h"

namespace engine {

// A source that does not parse is not reported here: the status is kept, and each later fetch then
// counts as failed and falls back.
RemoteConfig::RemoteConfig(RemoteConfigOptions options)
    : options_(std::move(options)), state_(std::make_shared<State>()) {
    source_status_ = SettingsSource::parse(options_.source, &source_);
}

RemoteConfig::~RemoteConfig() {
    {
        // Set under the lock so that the worker cannot test stop_, miss the notification and sleep
        // on. A running HTTP exchange watches the same flag, so the join need not wait out its
        // timeout.
        std::lock_guard lock(mu_);
        stop_ = true;
    }
    cv_.notify_all();
    if (worker_.joinable()) worker_.join();
    // Fetches that never started: nobody may wait for them.
    for (const Job& job : jobs_) job.dispatcher->complete(job.ticket);
}

std::filesystem::path RemoteConfig::cache_file() const {
    return options_.data_dir.empty() ? std::filesystem::path() : options_.data_dir / kCacheFile;
}

int RemoteConfig::subscribe(Handler handler) {
    int id = state_->next_id++;
    state_->handlers.emplace_back(id, std::move(handler));
    return id;
}

void RemoteConfig::unsubscribe(int id) {
    auto& hs = state_->handlers;
    std::erase_if(hs, [id](const auto& h) { return h.first == id; });
}

void RemoteConfig::fetch(const UserAttributes&, const AppAttributes&) {
    Dispatcher* d = Dispatcher::current();
    if (!d) {
        Log::error("settings: no running engine to deliver the answer; fetch ignored");
        return;
    }
    Job job;
    job.dispatcher = d;
    // The ticket is taken before queueing, so the due time counts from the request: a fetch at
    // 12.0 is due at 12.5.
    job.ticket = d->expect(Time::unscaled_time_precise() + kLatency);
    if (source_.kind() == SettingsSource::Kind::Bundled || source_.kind() == SettingsSource::Kind::File)
        job.file = source_.file();
    {
        std::lock_guard lock(mu_);
        jobs_.push_back(std::move(job));
        if (!worker_.joinable()) worker_ = std::thread([this] { run_worker(); });
    }
    cv_.notify_one();
}

void RemoteConfig::run_worker() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mu_);
            cv_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            if (stop_) return;
            // Taken out under the lock but read without it, so a slow source does not block
            // fetch().
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        Answer answer;
        try {
            answer = fetch_now(job);
        } catch (const std::exception& e) {
            // Drops anything half filled, leaving origin 0 and no values. The answer is still
            // posted, so the handlers hear of this fetch too.
            answer = Answer{};
            answer.notes.emplace_back(true, std::string("settings: fetch failed: ") + e.what());
        }
        // Everything posted inside the scope joins the ticket and runs on the game thread at its
        // frame; the scope's end tells a waiting game thread that the answer is complete.
        Dispatcher::Scope scope(*job.dispatcher, job.ticket);
        // The closure does not hold this object: if the client is gone when it runs, deliver()
        // finds the weak pointer expired and returns.
        std::weak_ptr<State> weak = state_;
        Dispatcher::post([weak, answer = std::move(answer)] { deliver(weak, answer); });
    }
}

namespace {
RemoteConfig::SourceTap& source_tap() {
    // Shared by every client in the process and read on the worker without a lock, hence the rule
    // to set it outside a run.
    static RemoteConfig::SourceTap tap;
    return tap;
}
}  // namespace

void RemoteConfig::set_source_tap(SourceTap tap) {
    source_tap() = std::move(tap);
}

Status RemoteConfig::read_source(const Job& job, std::string* text) const {
    if (const SourceTap& tap = source_tap())
        return tap([&](std::string* out) { return read_source_now(job, out); }, text);
    return read_source_now(job, text);
}

Status RemoteConfig::read_source_now(const Job& job, std::string* text) const {
    if (source_.kind() == SettingsSource::Kind::Http) {
        HttpRequest req;
        req.url = source_.url();
        req.timeout = options_.timeout;
        req.max_bytes = SettingsDocument::kMaxBytes;
        req.ca_file = options_.ca_file;
        req.cancel = &stop_;
        HttpResult res = HttpClient::perform(req);
        if (!res.ok()) return Status::fail(res.error);
        *text = std::move(res.body);
        return Status::ok();
    }
    return read_file_bounded(job.file, SettingsDocument::kMaxBytes, text);
}

// Each step (usable source, read, parse) runs only if the one before succeeded; got keeps the
// first failure for the fallback's log line.
RemoteConfig::Answer RemoteConfig::fetch_now(const Job& job) const {
    Answer a;
    // After a failed parse source_ is still in its default Bundled state, so its display name
    // would be misleading.
    const std::string name = source_status_ ? source_.display() : std::string("the settings source");
    if (source_status_ && source_.kind() == SettingsSource::Kind::None) {
        a.notes.emplace_back(false, "settings: no source; using the defaults");
        return a;
    }

    // A source that cannot be used counts as a failed fetch.
    Status got = source_status_;
    std::string text;
    if (got) got = read_source(job, &text);
    if (got) got = SettingsDocument::parse(text, &a.values);
    const auto cache = cache_file();
    if (got) {
        a.origin = kOriginFetched;
        a.notes.emplace_back(
            false, "settings: " + name + " answered with " + std::to_string(a.values.size()) + " settings");
        if (!cache.empty()) {
            // Reached only once the text has parsed, so a bad answer cannot replace the last good
            // one. A failed write costs a warning, not the fresh values.
            Status w = write_file_atomically(cache, text);
            if (!w) a.notes.emplace_back(true, "settings: the answer could not be kept: " + w.message());
        }
        return a;
    }

    // The source failed: fall back on the kept answer, if there is a good one.
    a.values = SettingsDocument();
    const std::string failed = "settings: " + name + " failed (" + got.message() + "); using the ";
    std::error_code ec;
    if (!cache.empty() && std::filesystem::exists(cache, ec)) {
        std::string kept;
        Status r = read_file_bounded(cache, SettingsDocument::kMaxBytes, &kept);
        if (r) r = SettingsDocument::parse(kept, &a.values);
        if (r) {
            a.origin = kOriginCached;
            a.notes.emplace_back(true, failed + "kept settings");
            return a;
        }
        a.values = SettingsDocument();
        a.notes.emplace_back(true, "settings: the kept settings are unusable (" + r.message() + ")");
    }
    a.origin = kOriginDefaults;
    a.notes.emplace_back(true, failed + "defaults");
    return a;
}

void RemoteConfig::deliver(const std::weak_ptr<State>& weak, const Answer& answer) {
    auto state = weak.lock();
    if (!state) return;
    for (const auto& [warning, line] : answer.notes) {
        if (warning)
            Log::warning(line);
        else
            Log::info(line);
    }
    // Stored before the handlers run, so their getters see the new answer. A fetch that ends in
    // defaults also clears the values of an earlier success.
    state->origin = answer.origin;
    state->values = answer.values;
    std::vector<int> ids;
    // The ids are a snapshot: a handler subscribed during the walk first runs at the next
    // completion.
    for (const auto& h : state->handlers) ids.push_back(h.first);
    for (int id : ids) {
        // A handler may unsubscribe others (or itself) while the list is walked.
        auto it = std::find_if(state->handlers.begin(), state->handlers.end(),
                               [id](const auto& h) { return h.first == id; });
        if (it == state->handlers.end()) continue;
        // Called through a copy, because subscribing or unsubscribing inside it can move or
        // destroy the stored one.
        Handler h = it->second;
        try {
            h(answer.origin);
        } catch (const std::exception& e) {
            Log::error(std::string("settings: a completion handler failed: ") + e.what());
        } catch (...) {
            Log::error("settings: a completion handler failed");
        }
    }
}

std::string RemoteConfig::get_string(std::string_view key, std::string_view fallback) const {
    const auto* v = state_->values.find(key);
    if (v)
        if (const auto* s = std::get_if<std::string>(v)) return *s;
    return std::string(fallback);
}

bool RemoteConfig::get_bool(std::string_view key, bool fallback) const {
    const auto* v = state_->values.find(key);
    if (v)
        if (const auto* b = std::get_if<bool>(v)) return *b;
    return fallback;
}

// A stored 5000000000 gives the fallback instead of a truncated number, and a boolean or a text is
// not converted.
int RemoteConfig::get_int(std::string_view key, int fallback) const {
    const auto* v = state_->values.find(key);
    if (v)
        if (const auto* i = std::get_if<int64_t>(v))
            if (*i >= std::numeric_limits<int>::min() && *i <= std::numeric_limits<int>::max())
                return static_cast<int>(*i);
    return fallback;
}

}  // namespace engine
