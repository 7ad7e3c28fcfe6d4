/*
 * Gives both ad networks their run ids, trace events and timed answers: a request schedules its
 * answer on the network's own worker, and whatever that answer posts goes back to the game thread
 * through the Dispatcher.
 */
#include "engine/sdk/adnetwork.h"

#include <atomic>

#include "engine/automation/trace.h"
#include "engine/core/dispatcher.h"
#include "engine/core/time.h"

namespace engine {

namespace {
std::atomic<uint64_t> g_next_run{1};
}

AdNetworkBase::AdNetworkBase(AdNet net, const AdsConfig& config, AdPresenter& presenter)
    : net_(net), config_(config), presenter_(presenter), run_id_(g_next_run++) {}

void AdNetworkBase::trace(AdKind kind, std::string_view op, const std::string& unit) const {
    // The closure owns copies of the op and the unit, because a posted write runs later, when the
    // caller's view and reference may be gone.
    auto write = [net = net_, kind, op = std::string(op), unit] {
        OrderedJson j;
        j["net"] = ad_net_name(net);
        j["kind"] = ad_kind_name(kind);
        j["op"] = op;
        j["unit"] = unit;
        Trace::event("ad", j);
    };
    if (Dispatcher::in_scope())
        Dispatcher::post(std::move(write));
    else
        write();
}

AdWorker::JobId AdNetworkBase::answer_in(double seconds, AdWorker::Job job) {
    return worker_.schedule(Time::unscaled_time_precise() + seconds, std::move(job));
}

void AdNetworkBase::on_game_thread(std::function<void()> work) {
    Dispatcher::post(std::move(work));
}

std::string AdNetworkBase::next_response_id() {
    return std::string(ad_net_name(net_)) + "-" + std::to_string(++responses_);
}

}  // namespace engine
