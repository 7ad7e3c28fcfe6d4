#include "engine/core/jsonprefetch.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/core/jsonfile.h"

namespace engine {

namespace {

// Beyond three workers the game thread, which builds what they parse, is the one waited for.
constexpr unsigned kMaxWorkers = 3;

}  // namespace

struct JsonPrefetch::Shared {
    enum class State { waiting, parsing, done, taken };
    struct Entry {
        std::string name;
        State state = State::waiting;
        nlohmann::json doc;
        Status status;
    };

    std::mutex mutex;
    std::condition_variable parsed;
    std::vector<Entry> entries;
    std::unordered_map<std::string, size_t> index;
    size_t next = 0;
    bool stopping = false;
    std::vector<std::thread> workers;

    void work() {
        for (;;) {
            size_t i = 0;
            {
                std::lock_guard lock(mutex);
                while (next < entries.size() && entries[next].state != State::waiting) ++next;
                if (stopping || next == entries.size()) return;
                i = next++;
                entries[i].state = State::parsing;
            }
            nlohmann::json doc;
            Status status = parse_json_asset(entries[i].name, &doc);
            {
                std::lock_guard lock(mutex);
                entries[i].doc = std::move(doc);
                entries[i].status = std::move(status);
                entries[i].state = State::done;
            }
            parsed.notify_all();
        }
    }
};

namespace {

std::mutex g_active_mutex;
std::shared_ptr<JsonPrefetch::Shared> g_active;

}  // namespace

JsonPrefetch::JsonPrefetch(std::vector<std::string> names) {
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned workers = std::min(cores > 1 ? cores - 1 : 0u, kMaxWorkers);
    if (workers == 0 || names.empty()) return;
    std::lock_guard active(g_active_mutex);
    if (g_active) return;
    shared_ = std::make_shared<Shared>();
    shared_->entries.reserve(names.size());
    for (std::string& n : names) {
        if (shared_->index.count(n)) continue;
        shared_->index.emplace(n, shared_->entries.size());
        shared_->entries.emplace_back().name = std::move(n);
    }
    for (unsigned i = 0; i < workers; ++i) shared_->workers.emplace_back([s = shared_.get()] { s->work(); });
    g_active = shared_;
}

JsonPrefetch::~JsonPrefetch() {
    if (!shared_) return;
    {
        std::lock_guard active(g_active_mutex);
        g_active.reset();
    }
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
    }
    for (std::thread& t : shared_->workers) t.join();
}

bool JsonPrefetch::take(std::string_view name, nlohmann::json* out, Status* status) {
    std::shared_ptr<Shared> s;
    {
        std::lock_guard active(g_active_mutex);
        s = g_active;
    }
    if (!s) return false;
    std::unique_lock lock(s->mutex);
    auto it = s->index.find(std::string(name));
    if (it == s->index.end()) return false;
    Shared::Entry& e = s->entries[it->second];
    if (e.state == Shared::State::taken) return false;
    if (e.state == Shared::State::waiting) {
        // No worker has begun it: parsing it here is sooner than waiting for one.
        e.state = Shared::State::taken;
        lock.unlock();
        *status = parse_json_asset(name, out);
        return true;
    }
    s->parsed.wait(lock, [&] { return e.state == Shared::State::done; });
    *out = std::move(e.doc);
    *status = std::move(e.status);
    e.state = Shared::State::taken;
    e.doc = nlohmann::json();
    return true;
}

}  // namespace engine
