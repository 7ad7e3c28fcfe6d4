#pragma once
// The remote-settings client: fetches one settings document from the source named on the command
// line, keeps the last good answer in the data folder, and completes on the game thread.
//
//   auto* rc = engine.add_system(std::make_unique<engine::RemoteConfig>(options));
//   rc->subscribe([](int origin) { ... });        // game thread, once per completed fetch
//   rc->fetch();                                   // the answer arrives kLatency seconds later
//   int p = rc->get_int("Android_Priority", 0);    // the default when absent or of another type
//
// Origins: 2 = fresh from the source; 1 = the source failed and the kept answer is used;
// 0 = neither, the getters return their defaults.
//
// The fetch runs on a worker thread. Its completion is handed to the game thread through the
// engine's Dispatcher at request time + kLatency of unscaled time; a repeatable (headless) run waits
// there for a late worker, so the frame of the answer never depends on the machine. Values change
// only at that frame. Log lines name the source and the outcome, never a value.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/sdk/settingsdocument.h"
#include "engine/sdk/settingssource.h"

namespace engine {

struct RemoteConfigOptions {
    std::string source;              // --settings (see SettingsSource); empty: the bundled file
    std::filesystem::path data_dir;  // --data-dir: where the last good answer is kept; empty: nowhere
    double timeout = 5.0;            // seconds an http(s) fetch may take before it fails
    std::string ca_file;             // extra certificates to trust for https (empty: the system's)
};

// The two attribute records a fetch takes; this game sends both empty.
struct UserAttributes {};
struct AppAttributes {};

class RemoteConfig : public System {
public:
    static constexpr int kOriginDefaults = 0;
    static constexpr int kOriginCached = 1;
    static constexpr int kOriginFetched = 2;
    static constexpr double kLatency = 0.5;  // seconds of unscaled time from request to completion
    static constexpr const char* kCacheFile = "settings-cache.json";

    using Handler = std::function<void(int origin)>;

    explicit RemoteConfig(RemoteConfigOptions options = {});
    ~RemoteConfig() override;  // gives up a fetch in flight and joins the worker
    RemoteConfig(const RemoteConfig&) = delete;
    RemoteConfig& operator=(const RemoteConfig&) = delete;

    // For the app, before the run: a malformed address or an unreadable or invalid settings file
    // is bad input (one line naming it). A server is not contacted.
    static Status check_source(std::string_view source) { return SettingsSource::check(source); }

    // Recording and replay: every read of the source (on the worker thread) passes through `tap`,
    // which may make the real read and note its outcome, or answer in its place. Set it before the
    // run starts and clear it after.
    using SourceTap =
        std::function<Status(const std::function<Status(std::string*)>& read, std::string* text)>;
    static void set_source_tap(SourceTap tap);

    // Game thread. Handlers run in the order subscribed; the id unsubscribes.
    int subscribe(Handler handler);
    void unsubscribe(int id);

    // Game thread: starts a fetch. Needs a running engine (its Dispatcher delivers the answer).
    void fetch(const UserAttributes& user = {}, const AppAttributes& app = {});

    // Game thread: values of the last completion.
    std::string get_string(std::string_view key, std::string_view fallback) const;
    bool get_bool(std::string_view key, bool fallback) const;
    int get_int(std::string_view key, int fallback) const;  // fallback also outside 32 bits
    int last_origin() const { return state_->origin; }      // -1 before the first completion

    const SettingsSource& source() const { return source_; }
    std::filesystem::path cache_file() const;

private:
    struct Job {
        Dispatcher* dispatcher = nullptr;
        Dispatcher::Ticket ticket = 0;
        std::filesystem::path file;  // resolved on the game thread (Bundled, File)
    };
    struct Answer {
        int origin = kOriginDefaults;
        SettingsDocument values;
        std::vector<std::pair<bool, std::string>> notes;  // (is a warning, line) for the log
    };
    struct State {
        SettingsDocument values;
        int origin = -1;
        std::vector<std::pair<int, Handler>> handlers;
        int next_id = 1;
    };

    void run_worker();
    Answer fetch_now(const Job& job) const;
    Status read_source(const Job& job, std::string* text) const;
    Status read_source_now(const Job& job, std::string* text) const;
    static void deliver(const std::weak_ptr<State>& state, const Answer& answer);

    const RemoteConfigOptions options_;
    SettingsSource source_;
    Status source_status_;
    std::shared_ptr<State> state_;

    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<Job> jobs_;
    std::atomic<bool> stop_{false};
    std::thread worker_;
};

}  // namespace engine
