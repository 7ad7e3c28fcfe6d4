#pragma once
// Timed sequences as C++20 coroutines.
//
//   engine::Routine hide(int index) {
//       weapon->broadcast_message("doRetract");
//       co_await engine::wait_seconds(0.15f);   // scaled game time
//       weapon->set_active(false);
//   }
//   start_routine("hide", hide(1));
//
// The first step runs inside the call that creates the routine; a routine resumes in the
// "invocations and timed sequences" phase of the first frame at which its wait is over.

#include <coroutine>
#include <cstdint>
#include <utility>

namespace engine {

class Routine {
public:
    struct promise_type {
        double wake_time = 0.0;   // scaled game time at which a seconds-wait ends
        uint64_t wake_frame = 0;  // frame from which a frame-wait ends
        bool waiting_frame = false;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool done() const { return !h_ || h_.done(); }
    Handle release() { return std::exchange(h_, {}); }

private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

// Waits `seconds` of scaled game time (0 or less: until the next frame's sequence phase).
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Waits one frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

inline WaitSeconds wait_seconds(float seconds) {
    return WaitSeconds{seconds};
}
inline NextFrame next_frame() {
    return NextFrame{};
}

}  // namespace engine
