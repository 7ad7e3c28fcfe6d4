#include "engine/audio/clipprefetch.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace engine {

namespace {

// The clips are a small share of the start: two workers keep ahead of the game thread.
constexpr unsigned kMaxWorkers = 2;

}  // namespace

struct ClipPrefetch::Shared {
    enum class State { waiting, probing, done, taken };
    struct Entry {
        std::string file;
        State state = State::waiting;
        OggProbe probe;
    };

    std::mutex mutex;
    std::condition_variable probed;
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
                entries[i].state = State::probing;
            }
            OggProbe probe = OggProbe::run(entries[i].file);
            {
                std::lock_guard lock(mutex);
                entries[i].probe = std::move(probe);
                entries[i].state = State::done;
            }
            probed.notify_all();
        }
    }
};

namespace {

std::mutex g_active_mutex;
std::shared_ptr<ClipPrefetch::Shared> g_active;

}  // namespace

ClipPrefetch::ClipPrefetch(std::vector<std::string> files) {
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned workers = std::min(cores > 1 ? cores - 1 : 0u, kMaxWorkers);
    if (workers == 0 || files.empty()) return;
    std::lock_guard active(g_active_mutex);
    if (g_active) return;
    shared_ = std::make_shared<Shared>();
    shared_->entries.reserve(files.size());
    for (std::string& f : files) {
        if (shared_->index.count(f)) continue;
        shared_->index.emplace(f, shared_->entries.size());
        shared_->entries.emplace_back().file = std::move(f);
    }
    for (unsigned i = 0; i < workers; ++i) shared_->workers.emplace_back([s = shared_.get()] { s->work(); });
    g_active = shared_;
}

ClipPrefetch::~ClipPrefetch() {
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

bool ClipPrefetch::take(const std::string& file, OggProbe* out) {
    std::shared_ptr<Shared> s;
    {
        std::lock_guard active(g_active_mutex);
        s = g_active;
    }
    if (!s) return false;
    std::unique_lock lock(s->mutex);
    auto it = s->index.find(file);
    if (it == s->index.end()) return false;
    Shared::Entry& e = s->entries[it->second];
    if (e.state == Shared::State::taken) return false;
    if (e.state == Shared::State::waiting) {
        // No worker has begun it: looking at it here is sooner than waiting for one.
        e.state = Shared::State::taken;
        lock.unlock();
        *out = OggProbe::run(file);
        return true;
    }
    s->probed.wait(lock, [&] { return e.state == Shared::State::done; });
    *out = std::move(e.probe);
    e.state = Shared::State::taken;
    e.probe = OggProbe();
    return true;
}

}  // namespace engine
