#pragma once
// "WorkAhead<Result>": runs one piece of work for each name of a known list on worker threads,
// ahead of the game thread, which takes each result once, in whatever order it needs them. The
// start-up check uses it to parse documents and look at clips while it builds what they hold.
//
// A taken result is what the work gives when the game thread asks (the same function runs, here
// if no worker has begun it), so what the game thread finds, faults and their order included, is
// what it would find alone. Only one list of a kind is worked on at a time: a second one made
// while the first lives does nothing, and `take` answers false for names not in the live list.
//
//   WorkAhead<Parsed> ahead(names, 3, &parse);   // workers start
//   Parsed p; if (!WorkAhead<Parsed>::take(name, &p)) p = parse(name);
//   // ~WorkAhead: the workers stop; what was not taken is dropped

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

template <class Result>
class WorkAhead {
public:
    using Work = Result (*)(const std::string& name);

    // Starts up to `max_workers` workers, one core being left to the game thread (none on a
    // single core: then every result is made as usual, by the caller).
    WorkAhead(std::vector<std::string> names, unsigned max_workers, Work work);
    ~WorkAhead();
    WorkAhead(const WorkAhead&) = delete;
    WorkAhead& operator=(const WorkAhead&) = delete;

    // The result for a listed name not taken yet (waiting for its worker, or made here when none
    // has begun it) and true; false for any other name, or with no list alive.
    static bool take(const std::string& name, Result* out);

private:
    struct Shared;
    static std::shared_ptr<Shared> active();

    inline static std::mutex active_mutex_;
    inline static std::shared_ptr<Shared> active_;
    std::shared_ptr<Shared> shared_;
};

template <class Result>
struct WorkAhead<Result>::Shared {
    enum class State { waiting, working, done, taken };
    struct Entry {
        std::string name;
        State state = State::waiting;
        Result result{};
    };

    Work work = nullptr;
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<Entry> entries;
    std::unordered_map<std::string, size_t> index;
    size_t next = 0;
    bool stopping = false;
    std::vector<std::thread> workers;

    void run() {
        for (;;) {
            size_t i = 0;
            {
                std::lock_guard lock(mutex);
                while (next < entries.size() && entries[next].state != State::waiting) ++next;
                if (stopping || next == entries.size()) return;
                i = next++;
                entries[i].state = State::working;
            }
            Result result = work(entries[i].name);
            {
                std::lock_guard lock(mutex);
                entries[i].result = std::move(result);
                entries[i].state = State::done;
            }
            finished.notify_all();
        }
    }
};

template <class Result>
WorkAhead<Result>::WorkAhead(std::vector<std::string> names, unsigned max_workers, Work work) {
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned workers = std::min(cores > 1 ? cores - 1 : 0u, max_workers);
    if (workers == 0 || names.empty()) return;
    std::lock_guard lock(active_mutex_);
    if (active_) return;
    shared_ = std::make_shared<Shared>();
    shared_->work = work;
    shared_->entries.reserve(names.size());
    for (std::string& n : names) {
        if (shared_->index.count(n)) continue;
        shared_->index.emplace(n, shared_->entries.size());
        shared_->entries.emplace_back().name = std::move(n);
    }
    for (unsigned i = 0; i < workers; ++i) shared_->workers.emplace_back([s = shared_.get()] { s->run(); });
    active_ = shared_;
}

template <class Result>
WorkAhead<Result>::~WorkAhead() {
    if (!shared_) return;
    {
        std::lock_guard lock(active_mutex_);
        active_.reset();
    }
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
    }
    for (std::thread& t : shared_->workers) t.join();
}

template <class Result>
std::shared_ptr<typename WorkAhead<Result>::Shared> WorkAhead<Result>::active() {
    std::lock_guard lock(active_mutex_);
    return active_;
}

template <class Result>
bool WorkAhead<Result>::take(const std::string& name, Result* out) {
    const std::shared_ptr<Shared> s = active();
    if (!s) return false;
    std::unique_lock lock(s->mutex);
    auto it = s->index.find(name);
    if (it == s->index.end()) return false;
    typename Shared::Entry& e = s->entries[it->second];
    if (e.state == Shared::State::taken) return false;
    if (e.state == Shared::State::waiting) {
        // No worker has begun it: making it here is sooner than waiting for one.
        e.state = Shared::State::taken;
        lock.unlock();
        *out = s->work(name);
        return true;
    }
    s->finished.wait(lock, [&] { return e.state == Shared::State::done; });
    *out = std::move(e.result);
    e.state = Shared::State::taken;
    e.result = Result{};
    return true;
}

}  // namespace engine
