// Costs of the simulated ad networks on the game thread: reading an ads file, and one frame of the
// engine while the networks answer a load every frame (the hand-over of each answer included).

#include <benchmark/benchmark.h>
#include <stdexcept>

#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/sdk/adsystem.h"

namespace {

std::string ads_text(int units) {
    std::string s =
        R"({"direct": {"defaults": {"latency": 0.5}, "kinds": {"appopen": {"fill": false}}, "units": {)";
    for (int i = 0; i < units; ++i) {
        if (i) s += ",\n";
        s += "\"unit-" + std::to_string(i) + "\": {\"fill\": " + (i % 2 ? "true" : "false") +
             ", \"code\": 3, \"message\": \"No fill\", \"latency\": 0.25}";
    }
    return s + "}}}";
}

void BM_AdsConfigParse(benchmark::State& state) {
    const std::string text = ads_text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        engine::AdsConfig cfg;
        benchmark::DoNotOptimize(engine::AdsConfig::parse(text, "ads.json", &cfg));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_AdsConfigParse)->Arg(10)->Arg(200);

// A frame in which one direct load is asked for and the answer of the one asked a frame earlier
// arrives: the network thread's round trip, the hand-over and the trace-free callback.
void BM_FrameWithAdAnswers(benchmark::State& state) {
    engine::Log::set_stderr_enabled(false);
    engine::Engine eng;
    eng.load_empty_scene("Bench");
    engine::AdsConfig cfg;
    if (engine::Status s =
            engine::AdsConfig::parse(R"({"direct": {"defaults": {"latency": 0.0167}}})", "ads", &cfg);
        !s)
        throw std::runtime_error(s.message());
    auto* nets = eng.add_system(std::make_unique<engine::AdNetworks>(cfg));
    int answers = 0;
    for (auto _ : state) {
        nets->direct().load_interstitial(
            "unit", engine::AdRequest::Builder().build(),
            [&answers](std::shared_ptr<engine::InterstitialAd>, std::optional<engine::AdError>) {
                engine::Dispatcher::post([&answers] { answers++; });
            });
        eng.step();
    }
    state.counters["answers"] = answers;
}
BENCHMARK(BM_FrameWithAdAnswers);

}  // namespace
