/*
 * Hands work from other threads to the thread that calls run_due, at predictable times. A ticket
 * from expect() gets a delivery time, a Scope ties posts on its thread to that ticket and
 * completes it on exit, and run_due collects the due tickets and runs their work. Work without a
 * ticket goes to a loose list that the next run_due empties.
 */
#include "engine/core/dispatcher.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/log.h"

namespace engine {

namespace {
Dispatcher* g_current = nullptr;
thread_local Dispatcher* t_scope_dispatcher = nullptr;
thread_local Dispatcher::Ticket t_scope_ticket = 0;
}  // namespace

Dispatcher* Dispatcher::current() {
    return g_current;
}
void Dispatcher::set_current(Dispatcher* d) {
    g_current = d;
}

Dispatcher::Ticket Dispatcher::expect(double due) {
    std::lock_guard lock(mu_);
    Ticket t = next_++;
    Entry& e = entries_[t];
    e.due = due;
    auto replayed = replay_times_.find(t);
    if (replayed != replay_times_.end())
        e.deliver_at = replayed->second;
    else
        e.deliver_at = replaying_ ? std::numeric_limits<double>::infinity() : due;
    return t;
}

void Dispatcher::attach(Ticket t, Work work) {
    std::lock_guard lock(mu_);
    auto it = entries_.find(t);
    // The ticket was already delivered or dropped, so late work runs at the next run_due instead
    // of being lost.
    if (it == entries_.end()) {
        loose_.push_back(std::move(work));
        return;
    }
    it->second.work.push_back(std::move(work));
}

void Dispatcher::complete(Ticket t) {
    {
        std::lock_guard lock(mu_);
        auto it = entries_.find(t);
        if (it == entries_.end()) return;
        it->second.done = true;
    }
    cv_.notify_all();
}

Dispatcher::Scope::Scope(Dispatcher& d, Ticket t)
    : d_(d), t_(t), prev_d_(t_scope_dispatcher), prev_t_(t_scope_ticket) {
    // The previous scope is saved and restored, so scopes can nest on one thread.
    t_scope_dispatcher = &d;
    t_scope_ticket = t;
}

Dispatcher::Scope::~Scope() {
    t_scope_dispatcher = prev_d_;
    t_scope_ticket = prev_t_;
    // Completes last, once everything posted in the scope is attached.
    d_.complete(t_);
}

bool Dispatcher::in_scope() {
    return t_scope_dispatcher != nullptr;
}

void Dispatcher::post(Work work) {
    if (t_scope_dispatcher) {
        t_scope_dispatcher->attach(t_scope_ticket, std::move(work));
        return;
    }
    if (g_current) g_current->post_local(std::move(work));
}

void Dispatcher::post_local(Work work) {
    std::lock_guard lock(mu_);
    loose_.push_back(std::move(work));
}

void Dispatcher::run_due(double now) {
    std::vector<Work> batch;
    {
        std::unique_lock lock(mu_);
        // Deliveries in order of due time, then of request.
        std::vector<std::tuple<double, double, Ticket>> due;
        // The small tolerance keeps rounding in the clock from pushing a delivery to a later
        // frame.
        for (auto& [t, e] : entries_)
            if (e.deliver_at <= now + 1e-9) due.emplace_back(e.deliver_at, e.due, t);
        // With now at 2.0, ticket 7 due at 1.5 goes before ticket 5 due at 2.0; equal times fall
        // back to ticket order.
        std::sort(due.begin(), due.end());
        for (auto& [when, was_due, t] : due) {
            auto it = entries_.find(t);
            if (!it->second.done) {
                if (!repeatable_) continue;  // a windowed run takes it when it is ready
                // A repeatable run blocks here, so that a slow worker does not change the frame
                // its answer lands in.
                bool done = cv_.wait_for(lock, std::chrono::duration<double>(kMaxWait),
                                         [&] { return entries_.at(t).done; });
                // Looked up afresh because the wait releases the lock, letting other threads
                // change the map.
                it = entries_.find(t);
                if (!done) {
                    entries_.erase(it);
                    lock.unlock();
                    Log::error("hand-over: a worker did not answer within " +
                               std::to_string(static_cast<int>(kMaxWait)) + " s; its answer is dropped");
                    lock.lock();
                    continue;
                }
            }
            for (auto& w : it->second.work) batch.push_back(std::move(w));
            entries_.erase(it);
            // Called with the lock held, before the ticket's work has run.
            if (observer_) observer_(t, now);
        }
        for (auto& w : loose_) batch.push_back(std::move(w));
        loose_.clear();
    }
    // Runs unlocked, so work may call expect() or post(); what it posts loose waits for the next
    // run_due. An exception caught here costs only that one item, and the rest of the batch still
    // runs.
    for (auto& w : batch) {
        try {
            w();
        } catch (const std::exception& e) {
            Log::error(std::string("hand-over failed: ") + e.what());
        }
    }
}

size_t Dispatcher::pending() const {
    std::lock_guard lock(mu_);
    return entries_.size() + loose_.size();
}

void Dispatcher::clear() {
    std::lock_guard lock(mu_);
    entries_.clear();
    loose_.clear();
}

}  // namespace engine
