#pragma once
// "MonsterVoice": what the player hears of the monster before seeing it. Its footsteps follow its
// gait (two a walking or running cycle, at the animation's speed, none while it stands), it roars once
// when a chase starts, and it falls silent once it has killed. The growl loop on the monster's own
// object is a 3D source, so it grows louder as the monster comes closer.

#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audioclip.h"
#include "engine/audio/audiosource.h"
#include "engine/core/core.h"
#include "engine/math/random.h"
#include "engine/nav/navcharacter.h"

class AI_Controller;

class MonsterVoice : public engine::Component {
public:
    AI_Controller* Monster = nullptr;                 // found on this object when created
    engine::Animator* Body = nullptr;                 // found on this object when created
    engine::NavCharacter* Mover = nullptr;            // found on this object when created
    engine::AudioSource* Steps = nullptr;             // a 3D source at the monster's feet
    std::vector<const engine::AudioClip*> StepClips;  // slot 0 holds the last one played
    engine::GameObject* Roar = nullptr;               // its sound plays each time it becomes active
    float WalkCycle = 1.3f;      // seconds of one walking cycle (two steps) at animation speed 1
    float RunCycle = 0.72f;      // the same, running
    float MovingForward = 0.2f;  // below this "Forward" the monster stands and makes no steps

    void awake() override;
    void update() override;

private:
    bool running() const;
    void step();

    // The steps' own draws (clip and pitch), so that what the player hears never changes where the
    // monster walks: a copy of the run's generator, which leaves the run's draws as they were.
    engine::RandomGenerator rng_;
    bool was_chasing_ = false;
    float since_step_ = 0;  // game seconds since the last step
};
