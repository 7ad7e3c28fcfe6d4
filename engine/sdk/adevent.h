#pragma once
// A notification of a simulated ad network: handlers are added on the game thread and called, in the
// order added, on the network's thread (or wherever the network raises it). Adding, removing and
// raising may happen on different threads at once; once remove() has returned, the handler is not
// running and never runs again, so an owner that removes its handlers when it goes may use itself in
// them.

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class AdEvent {
public:
    using Handler = std::function<void(Args...)>;

    int add(Handler handler) {
        std::lock_guard lock(mu_);
        int id = next_++;
        handlers_.emplace_back(id, std::move(handler));
        return id;
    }
    void remove(int id) {
        std::lock_guard wait(raising_);
        std::lock_guard lock(mu_);
        std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
    }
    void clear() {
        std::lock_guard wait(raising_);
        std::lock_guard lock(mu_);
        handlers_.clear();
    }
    size_t size() const {
        std::lock_guard lock(mu_);
        return handlers_.size();
    }
    // Calls every handler; the list is copied first, so a handler may add or remove others.
    void raise(const Args&... args) const {
        std::lock_guard raising(raising_);
        std::vector<std::pair<int, Handler>> copy;
        {
            std::lock_guard lock(mu_);
            copy = handlers_;
        }
        for (auto& [id, h] : copy) {
            // A handler removed by an earlier one in this same raise is skipped.
            bool still = false;
            {
                std::lock_guard lock(mu_);
                for (const auto& e : handlers_) still = still || e.first == id;
            }
            if (still) h(args...);
        }
    }

private:
    mutable std::recursive_mutex raising_;  // held while handlers run (a handler may remove itself)
    mutable std::mutex mu_;
    std::vector<std::pair<int, Handler>> handlers_;
    int next_ = 1;
};

}  // namespace engine
