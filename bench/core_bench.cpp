// Engine core costs: per-frame hooks, named invocations, upward messages.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/core.h"
#include "engine/core/scheduler.h"

namespace {

class Spinner : public engine::Component {
public:
    float angle = 0;
    void update() override { angle += engine::Time::delta_time(); }
    void Nop() {}
    void Damage(float d) { angle -= d; }
};
NS_REGISTER(Spinner) {
    c.op("Nop", &Spinner::Nop);
    c.op("Damage", &Spinner::Damage);
}

struct World {
    World() {
        engine::Log::set_stderr_enabled(false);
        engine = std::make_unique<engine::Engine>();
        engine->load_empty_scene("Bench");
    }
    ~World() { engine.reset(); }
    std::unique_ptr<engine::Engine> engine;
};

// A frame with 10,000 active components that each have a per-frame hook (hooks only: no systems).
void BM_Frame10kUpdates(benchmark::State& state) {
    World w;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n / 10; ++i) {
        auto* o = engine::create_object("o" + std::to_string(i));
        for (int k = 0; k < 10; ++k) o->add_component<Spinner>();
    }
    w.engine->step();
    for (auto _ : state) w.engine->step();
    state.SetLabel(std::to_string(n) + " components");
}
BENCHMARK(BM_Frame10kUpdates)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Scheduling and cancelling one invocation while n others are pending.
void BM_InvokeAndCancel(benchmark::State& state) {
    World w;
    const int n = static_cast<int>(state.range(0));
    auto* o = engine::create_object("host");
    std::vector<Spinner*> comps;
    for (int i = 0; i < 100; ++i) comps.push_back(o->add_component<Spinner>());
    for (int i = 0; i < n; ++i) comps[i % 100]->invoke("Nop", 100.0f + static_cast<float>(i % 977));
    auto* probe = o->add_component<Spinner>();
    for (auto _ : state) {
        probe->invoke("Nop", 50.0f);
        probe->cancel_invoke("Nop");
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_InvokeAndCancel)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oLogN);

// Running the invocations that fall due, with n pending: each frame one comes due and is re-armed.
void BM_InvocationPass(benchmark::State& state) {
    World w;
    const int n = static_cast<int>(state.range(0));
    auto* o = engine::create_object("host");
    auto* c = o->add_component<Spinner>();
    for (int i = 0; i < n; ++i) c->invoke("Nop", 1000.0f + static_cast<float>(i));
    c->invoke_repeating("Nop", 0.0f, 1.0f / 60.0f);
    auto& sched = w.engine->scheduler();
    double t = 0;
    for (auto _ : state) {
        t += 1.0 / 60.0;
        sched.run_invocations(t);
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_InvocationPass)->RangeMultiplier(10)->Range(100, 100000)->Complexity(benchmark::oLogN);

// "Damage" sent upward from an object with 8 ancestors, each with two components (one receiver).
void BM_UpwardMessage8(benchmark::State& state) {
    World w;
    engine::GameObject* parent = nullptr;
    for (int i = 0; i < 9; ++i) {
        auto* o = engine::create_object("level" + std::to_string(i), parent ? &parent->transform() : nullptr);
        o->add_component<Spinner>();
        parent = o;
    }
    for (auto _ : state) parent->send_message_upwards("Damage", 1.0f);
}
BENCHMARK(BM_UpwardMessage8)->Unit(benchmark::kNanosecond);

}  // namespace
