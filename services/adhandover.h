#pragma once
// The ad networks call back on their own thread; the services act on the game thread only. An
// AdHandover passes a callback on to the game thread (inside a network's delivery it joins that
// delivery, so it lands at the delivery's fixed frame) and drops it once its owner has gone.

#include <memory>
#include <utility>

#include "engine/core/dispatcher.h"

class AdHandover {
public:
    // The owner goes: callbacks still on their way, and later ones, are dropped.
    void cut() { token_.reset(); }
    // Game thread: a copy that tells any thread whether the owner is still there.
    std::weak_ptr<int> life() const { return token_; }

    // A callable for a network to call on any thread; `f` then runs on the game thread with copies
    // of the arguments, if the owner is still there.
    template <class F>
    auto wrap(F f) const {
        return [w = std::weak_ptr<int>(token_), f = std::move(f)](auto... args) {
            engine::Dispatcher::post([w, f, args...]() mutable {
                if (!w.expired()) f(args...);
            });
        };
    }

private:
    std::shared_ptr<int> token_ = std::make_shared<int>(0);
};
