#pragma once
// Named invocations and timed sequences, in scaled game time.
//
// Invocations sit in a binary heap by due time (O(log n) to schedule); cancelling bumps a
// generation counter per (component, name), so a cancel is O(1) and stale entries are skipped
// when they come up.

#include <cstdint>
#include <queue>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/routine.h"

namespace engine {

class Component;

class Scheduler {
public:
    void invoke(Component& c, std::string_view op, double due, double period);
    void cancel(Component& c, std::string_view op);
    void cancel_all(Component& c);
    bool is_invoking(const Component& c, std::string_view op) const;
    // Runs every invocation due at `now` that was scheduled before this call.
    void run_invocations(double now);
    size_t pending_invocations() const { return heap_.size(); }

    void add_routine(Component& c, std::string_view name, Routine::Handle h);
    void stop_routine(Component& c, std::string_view name);
    void stop_routines(Component& c);
    bool is_routine_running(const Component& c, std::string_view name) const;
    // Resumes every routine whose wait is over.
    void run_routines(double now, uint64_t frame);
    size_t running_routines() const;

    // Forgets everything of a destroyed component.
    void forget(Component& c);
    // Drops cancelled invocations and stopped routines (between scenes, before objects are freed).
    void compact();
    void drop_stale_entries();
    void clear();

private:
    void drop_finished_routines();

    struct Key {
        uint64_t component;
        std::string op;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<uint64_t>()(k.component) * 31u ^ std::hash<std::string>()(k.op);
        }
    };
    struct Track {
        uint32_t generation = 0;
        int pending = 0;
    };
    struct Entry {
        double due;
        uint64_t seq;
        uint64_t component;
        Component* target;
        std::string op;
        double period;
        uint32_t generation;
        bool operator>(const Entry& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };
    struct RoutineEntry {
        uint64_t component;
        Component* owner;
        std::string name;
        Routine::Handle handle;
        bool stopped = false;
        uint64_t seq;
    };

    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap_;
    std::unordered_map<Key, Track, KeyHash> tracks_;
    uint64_t seq_ = 0;
    size_t stale_ = 0;  // cancelled entries still in the heap
    std::vector<RoutineEntry> routines_;
    bool running_routines_ = false;
};

}  // namespace engine
