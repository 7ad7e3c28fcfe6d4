#pragma once
// What the two simulated ad networks share: the behaviour of their ad units (the ads file), their
// own thread, the screen they show ads on, and the trace of every request and notification:
//   {"ev":"ad","net":"direct"|"mediation","kind":...,"op":...,"unit":...}
// Requests are traced when the game makes them; notifications at the frame they reach the game.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/sdk/adconfig.h"
#include "engine/sdk/adpresenter.h"
#include "engine/sdk/adworker.h"

namespace engine {

class AdNetworkBase {
public:
    AdNetworkBase(AdNet net, const AdsConfig& config, AdPresenter& presenter);
    virtual ~AdNetworkBase() = default;
    AdNetworkBase(const AdNetworkBase&) = delete;
    AdNetworkBase& operator=(const AdNetworkBase&) = delete;

    AdNet net() const { return net_; }
    AdWorker& worker() { return worker_; }
    AdPresenter& presenter() { return presenter_; }
    const AdPresenter& presenter() const { return presenter_; }
    // Different for every network object the process makes: "this run" for game code that must
    // do something once per run.
    uint64_t run_id() const { return run_id_; }

    // Game thread, once a frame before the hand-overs.
    void advance(double now) { worker_.advance(now); }

protected:
    AdBehaviour behaviour(AdKind kind, std::string_view unit) const {
        return config_.resolve(net_, kind, unit);
    }
    // Writes an `ad` event: at once on the game thread; raised on the network's thread, at the frame
    // of the delivery being made.
    void trace(AdKind kind, std::string_view op, const std::string& unit) const;
    // Game thread: the network answers `seconds` from now on its own thread.
    AdWorker::JobId answer_in(double seconds, AdWorker::Job job);
    // Network thread: work for the game thread at the frame of the delivery being made.
    static void on_game_thread(std::function<void()> work);
    std::string next_response_id();
    // Ad objects keep a weak copy to know whether their network is still there.
    std::weak_ptr<int> lifeline() const { return alive_; }

private:
    const AdNet net_;
    const AdsConfig& config_;
    AdPresenter& presenter_;
    const uint64_t run_id_;
    uint64_t responses_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    AdWorker worker_;  // last: its thread stops before the rest goes
};

}  // namespace engine
