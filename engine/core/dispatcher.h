#pragma once
// Hands work from other threads (settings answers, ad network callbacks, analytics replies) to the
// game thread at a frame fixed by the run's own clock.
//
// The game thread first expects an answer:   Ticket t = dispatcher.expect(due_unscaled_seconds);
// The worker, when it has the answer, runs the callbacks inside a scope of that ticket:
//     { Dispatcher::Scope scope(dispatcher, t); listener->on_loaded(); }
// and everything those callbacks post() with Dispatcher::post is attached to the ticket. The game
// thread runs the attached work in the first frame at or after the due time. A repeatable
// (headless) run waits there for a late worker, so the frame never depends on the machine's speed;
// a windowed run never blocks: it runs the work when the worker is done, at or after the due time.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

namespace engine {

class Dispatcher {
public:
    using Ticket = uint64_t;
    using Work = std::function<void()>;

    static constexpr double kMaxWait = 60.0;

    explicit Dispatcher(bool repeatable = true) : repeatable_(repeatable) {}
    void set_repeatable(bool r) { repeatable_ = r; }
    bool repeatable() const { return repeatable_; }

    // Game thread: reserve a delivery at unscaled time `due`.
    Ticket expect(double due);
    // Any thread: attach work to a ticket.
    void attach(Ticket t, Work work);
    // Any thread: the ticket's worker is finished; nothing more will be attached.
    void complete(Ticket t);

    class Scope {
    public:
        Scope(Dispatcher& d, Ticket t);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Dispatcher& d_;
        Ticket t_;
        Dispatcher* prev_d_;
        Ticket prev_t_;
    };

    // Any thread: run `work` on the game thread. Inside a Scope it joins that ticket; on the game
    // thread it runs in the next frame's hand-over phase; elsewhere as soon as a frame sees it.
    static void post(Work work);
    // The calling thread is inside a Scope.
    static bool in_scope();

    // Game thread, once a frame: runs every delivery that is due at `now`. A repeatable run waits for a
    // late worker, at most kMaxWait seconds; a ticket still open then is dropped with a log line.
    void run_due(double now);
    // Game thread: posts made on the game thread outside a scope, and stray ones.
    void post_local(Work work);
    // Pending tickets (tests).
    size_t pending() const;

    // Recording and replay: `observer` hears each ticket as it is delivered, with the unscaled time
    // of the frame that ran it; `times` makes tickets run at the frames a recorded run ran them
    // (in the order they ran there), whatever their due time says; a ticket the recorded run never
    // ran is not run.
    using DeliveryObserver = std::function<void(Ticket, double)>;
    void set_delivery_observer(DeliveryObserver observer) { observer_ = std::move(observer); }
    void set_delivery_times(std::map<Ticket, double> times) {
        replay_times_ = std::move(times);
        replaying_ = true;
    }
    // Drops everything (engine shutdown); waits for no worker.
    void clear();

    static Dispatcher* current();
    static void set_current(Dispatcher* d);

private:
    struct Entry {
        double due = 0;
        double deliver_at = 0;  // the due time, or the recorded frame's time in a replay
        bool done = false;
        std::deque<Work> work;
    };
    bool repeatable_;
    mutable std::mutex mu_;
    std::condition_variable cv_;
    Ticket next_ = 1;
    std::map<Ticket, Entry> entries_;
    std::deque<Work> loose_;
    DeliveryObserver observer_;
    std::map<Ticket, double> replay_times_;
    bool replaying_ = false;
};

}  // namespace engine
