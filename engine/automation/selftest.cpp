// Small components for checking the engine from the command line (the "EngineCheck" scene): each one
// exercises a piece of the core and says what it did in the log, so a trace shows the frame loop,
// invocations, timed sequences, messages, spawning and the seeded random generator at work.

#include <string>

#include "engine/core/core.h"

namespace engine {

namespace {

class SelfTestTicker : public Component {
public:
    float period = 1.0f;
    GameObject* blinker = nullptr;
    GameObject* receiver = nullptr;
    const Template* spawn = nullptr;
    int ticks = 0;

    void start() override {
        invoke_repeating("Tick", period, period);
        if (blinker) start_routine("blink", blink());
    }
    void Tick() {
        ticks++;
        Log::info("tick " + std::to_string(ticks) + " draw " + std::to_string(Random::range(0, 1000)));
        if (receiver) receiver->send_message_upwards("Ping", ticks);
        if (spawn && ticks % 2 == 0) {
            GameObject* o = instantiate(spawn, math::Vec3(static_cast<float>(ticks), 0, 0), math::identity());
            if (o) destroy(o, 1.5f);
        }
    }
    Routine blink() {
        for (;;) {
            co_await wait_seconds(0.5f);
            blinker->set_active(!blinker->active_self());
        }
    }
};

NS_REGISTER(SelfTestTicker) {
    c.field("period", &SelfTestTicker::period);
    c.field("blinker", &SelfTestTicker::blinker);
    c.field("receiver", &SelfTestTicker::receiver);
    c.field("spawn", &SelfTestTicker::spawn);
    c.field("ticks", &SelfTestTicker::ticks);
    c.op("Tick", &SelfTestTicker::Tick);
}

class SelfTestEcho : public Component {
public:
    int last = 0;
    void Ping(int n) {
        last = n;
        Log::info(game_object().name() + " got ping " + std::to_string(n));
    }
    void awake() override { Log::info(game_object().name() + " awake"); }
    void on_destroy() override { Log::info(game_object().name() + " destroyed"); }
};

NS_REGISTER(SelfTestEcho) {
    c.field("last", &SelfTestEcho::last);
    c.op("Ping", &SelfTestEcho::Ping);
}

}  // namespace

}  // namespace engine
