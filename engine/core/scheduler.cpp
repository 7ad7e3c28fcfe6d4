/*
 * Runs delayed and repeating named operations from a heap ordered by due time, and resumes
 * coroutines whose wait is over. Each heap entry carries the generation its track had when
 * scheduled, so raising the track's generation turns its entries stale without searching the heap.
 * Invocations and routines draw sequence numbers from one counter; a run pass reads it first, so
 * work added during the pass waits for a later one. The awaitables at the end set the wake time or
 * frame that run_routines tests.
 */
#include "engine/core/scheduler.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"

namespace engine {

namespace {
// Absorbs rounding in summed times: 0.1 + 0.2 gives 0.30000000000000004, which must still count as
// due at 0.3.
constexpr double kTimeEpsilon = 1e-6;
}

void Scheduler::invoke(Component& c, std::string_view op, double due, double period) {
    Key key{c.id(), std::string(op)};
    Track& track = tracks_[key];
    track.pending++;
    heap_.push(Entry{due, seq_++, c.id(), &c, std::string(op), period, track.generation});
}

void Scheduler::cancel(Component& c, std::string_view op) {
    auto it = tracks_.find(Key{c.id(), std::string(op)});
    if (it == tracks_.end()) return;
    it->second.generation++;
    stale_ += static_cast<size_t>(it->second.pending);
    it->second.pending = 0;
    // Cancelled entries wait in the heap until they come up; clear them out before they pile up.
    if (stale_ > 1024 && stale_ > heap_.size() / 2) drop_stale_entries();
}

void Scheduler::cancel_all(Component& c) {
    for (auto& [key, track] : tracks_) {
        if (key.component == c.id()) {
            track.generation++;
            stale_ += static_cast<size_t>(track.pending);
            track.pending = 0;
        }
    }
}

void Scheduler::drop_stale_entries() {
    std::vector<Entry> live;
    live.reserve(heap_.size() - std::min(stale_, heap_.size()));
    while (!heap_.empty()) {
        Entry e = heap_.top();
        heap_.pop();
        auto it = tracks_.find(Key{e.component, e.op});
        if (it != tracks_.end() && it->second.generation == e.generation) live.push_back(std::move(e));
    }
    // Building from the vector restores the heap in one go; due time, then seq, decides the order,
    // so surviving entries run as they would have.
    heap_ = decltype(heap_)(std::greater<Entry>(), std::move(live));
    stale_ = 0;
}

// A repeating operation counts as invoking even during its own call, a one-shot no longer does,
// because run_invocations updates the count before calling.
bool Scheduler::is_invoking(const Component& c, std::string_view op) const {
    auto it = tracks_.find(Key{c.id(), std::string(op)});
    return it != tracks_.end() && it->second.pending > 0;
}

void Scheduler::run_invocations(double now) {
    const uint64_t limit = seq_;  // what this pass schedules waits for the next frame
    std::vector<Entry> deferred;
    while (!heap_.empty() && heap_.top().due <= now + kTimeEpsilon) {
        Entry e = heap_.top();
        heap_.pop();
        auto it = tracks_.find(Key{e.component, e.op});
        if (it == tracks_.end() || it->second.generation != e.generation) {  // cancelled
            if (stale_ > 0) stale_--;
            continue;
        }
        if (e.seq >= limit) {
            // Held aside until the loop ends: pushed back now, it would come up again at once and
            // the loop would not finish.
            deferred.push_back(std::move(e));
            continue;
        }
        Component* target = e.target;
        if (!alive(target)) {
            it->second.pending = 0;
            continue;
        }
        if (e.period > 0) {
            // Re-arm before the call, so the operation may cancel its own repetition.
            Entry next = e;
            next.due = e.due + e.period;
            next.seq = seq_++;
            // Due 1.0 with period 0.1 run at 1.05 gives 1.1 and keeps the rhythm; run at 1.5, the
            // missed repeats are dropped and the next is due at 1.6.
            if (next.due <= now + kTimeEpsilon) next.due = now + e.period;  // never twice a frame
            heap_.push(std::move(next));
        } else {
            // Lowered before the call, so the operation can schedule itself again and have that
            // counted.
            it->second.pending--;
        }
        try {
            if (!call_operation(*target, e.op)) {
                Log::error("invoke: " + target->class_name() + " on '" + target->game_object().path() +
                           "' has no operation '" + e.op + "'");
            }
        } catch (const std::exception& ex) {
            Log::error("invoke " + e.op + " failed: " + ex.what());
        }
    }
    for (auto& e : deferred) heap_.push(std::move(e));
}

void Scheduler::add_routine(Component& c, std::string_view name, Routine::Handle h) {
    routines_.push_back(RoutineEntry{c.id(), &c, std::string(name), h, false, seq_++});
}

// Only marks the entry: a routine may stop itself while running, and destroying a coroutine that
// is not suspended is undefined behaviour.
void Scheduler::stop_routine(Component& c, std::string_view name) {
    for (auto& r : routines_)
        if (!r.stopped && r.component == c.id() && r.name == name) r.stopped = true;
}

void Scheduler::stop_routines(Component& c) {
    for (auto& r : routines_)
        if (r.component == c.id()) r.stopped = true;
}

bool Scheduler::is_routine_running(const Component& c, std::string_view name) const {
    for (auto& r : routines_)
        if (!r.stopped && r.component == c.id() && r.name == name && !r.handle.done()) return true;
    return false;
}

size_t Scheduler::running_routines() const {
    size_t n = 0;
    for (auto& r : routines_)
        if (!r.stopped) n++;
    return n;
}

void Scheduler::run_routines(double now, uint64_t frame) {
    const uint64_t limit = seq_;
    // Index loop: resuming may add routines at the end.
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineEntry& r = routines_[i];
        if (r.stopped || r.seq >= limit || r.handle.done()) continue;
        auto& p = r.handle.promise();
        bool ready = p.waiting_frame ? frame >= p.wake_frame : now + kTimeEpsilon >= p.wake_time;
        if (!ready) continue;
        // The handle is copied because resuming can grow routines_ and leave `r` dangling.
        Routine::Handle h = r.handle;
        h.resume();
        // `r` may have moved if the routine started others.
    }
    drop_finished_routines();
}

// Finished and stopped routines' frames are destroyed here, between steps, never mid-step.
void Scheduler::drop_finished_routines() {
    auto keep = std::remove_if(routines_.begin(), routines_.end(), [](RoutineEntry& r) {
        if (r.stopped || r.handle.done()) {
            r.handle.destroy();
            return true;
        }
        return false;
    });
    routines_.erase(keep, routines_.end());
}

void Scheduler::forget(Component& c) {
    cancel_all(c);
    stop_routines(c);
}

void Scheduler::compact() {
    // Stale entries go first: a track made anew starts at generation 0, which an old entry of
    // generation 0 would match.
    drop_stale_entries();
    for (auto it = tracks_.begin(); it != tracks_.end();) {
        if (it->second.pending <= 0)
            it = tracks_.erase(it);
        else
            ++it;
    }
    // A track with nothing pending has no entry left in the heap, so erasing it is safe.
    drop_finished_routines();
}

void Scheduler::clear() {
    while (!heap_.empty()) heap_.pop();
    stale_ = 0;
    tracks_.clear();
    // Handles are destroyed whether finished or not, so this must not be called from inside a
    // routine.
    for (auto& r : routines_) r.handle.destroy();
    routines_.clear();
}

// ---- awaitables ----

void Routine::promise_type::unhandled_exception() noexcept {
    // Rethrowing is how the exception's type is recovered for the message. Nothing leaves this
    // function, so the routine ends while the caller's loop goes on to the others.
    try {
        throw;
    } catch (const std::exception& e) {
        Log::error(std::string("timed sequence failed: ") + e.what());
    } catch (...) {
        Log::error("timed sequence failed");
    }
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.waiting_frame = false;
    p.wake_time = Time::time_precise() + static_cast<double>(seconds);
    // A zero or negative wait becomes a wait for the next frame: asked in frame 10, it wakes in
    // frame 11.
    if (seconds <= 0.0f) {
        p.waiting_frame = true;
        p.wake_frame = static_cast<uint64_t>(Time::frame_count()) + 1;
    }
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.waiting_frame = true;
    p.wake_frame = static_cast<uint64_t>(Time::frame_count()) + 1;
}

}  // namespace engine
