/*
 * Turns the monster's movement and chase state into sound, once a frame. awake fills the component
 * links that the scene left empty and sets up the private generator; update then starts the roar
 * on the first frame of a chase and adds up game time until step has to play a clip. Once the
 * monster is gone or its PlayerDead is set, update starts no new sound.
 */
#include "game/monstervoice.h"

#include <algorithm>

#include <utility>

#include "game/_gamemanager.h"
#include "game/ai_controller.h"

NS_REGISTER(MonsterVoice) {
    c.field("Monster", &MonsterVoice::Monster);
    c.field("Body", &MonsterVoice::Body);
    c.field("Mover", &MonsterVoice::Mover);
    c.field("Steps", &MonsterVoice::Steps);
    c.field("StepClips", &MonsterVoice::StepClips);
    c.field("Roar", &MonsterVoice::Roar);
    c.field("WalkCycle", &MonsterVoice::WalkCycle);
    c.field("RunCycle", &MonsterVoice::RunCycle);
    c.field("MovingForward", &MonsterVoice::MovingForward);
}

void MonsterVoice::awake() {
    if (!Monster) Monster = get_component<AI_Controller>();
    if (!Body) Body = get_component<engine::Animator>();
    if (!Mover) Mover = get_component<engine::NavCharacter>();
    rng_ = engine::Random::generator();
    // One draw is thrown away, so this copy does not begin on the very number the run's generator
    // gives next.
    rng_.next_u32();
}

bool MonsterVoice::running() const {
    return engine::alive(Body) && Body->is_in_state("Run");
}

void MonsterVoice::step() {
    if (!engine::alive(Steps)) return;
    if (StepClips.empty()) return;
    // As PickWithoutRepeat, from the steps' own generator: slot 0 holds the last step, never picked.
    if (StepClips.size() > 1) {
        const int k = rng_.range(1, static_cast<int>(StepClips.size()));
        std::swap(StepClips[0], StepClips[static_cast<size_t>(k)]);
    }
    if (!StepClips[0]) return;
    Steps->pitch = 0.9f + 0.1f * rng_.value();
    Steps->play_one_shot(StepClips[0]);
}

void MonsterVoice::update() {
    if (!engine::alive(Monster) || Monster->PlayerDead) return;
    // A chase begins when the monster turns on the player: one roar, however long the chase lasts.
    const bool chasing = Monster->disfromPlayerCheck;
    if (chasing && !was_chasing_ && engine::alive(Roar)) {
        // The sound starts on activation, so an object still active from the last roar must be
        // switched off first.
        SetShown(Roar, false);
        SetShown(Roar, true);
    }
    was_chasing_ = chasing;

    const bool run = running();
    const float forward = engine::alive(Mover) ? Mover->forward_amount() : 0.0f;
    if (!run && forward < MovingForward) {
        since_step_ = 0;
        return;
    }
    const float pace = engine::alive(Mover) ? std::max(0.1f, Mover->anim_speed_multiplier) : 1.0f;
    // Two steps a cycle: at pace 1 walking gives 1.3 / 2 = 0.65 s, running 0.36 s.
    const float interval = (run ? RunCycle : WalkCycle) / 2.0f / pace;
    since_step_ += engine::Time::delta_time();
    if (since_step_ >= interval) {
        // The overshoot is kept, so the rhythm does not drift with the frame rate.
        since_step_ -= interval;
        step();
    }
}
