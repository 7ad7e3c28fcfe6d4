#pragma once
// "triggerdamage": a damage volume (the chainsaw's blade). While switched on it hurts whatever stays
// inside by `damage` per second of contact, runs its sparks (or its blood, for living flesh) and loops
// its impact sound; while off, or as soon as anything leaves, its effects rest.

#include "engine/audio/audiosource.h"
#include "engine/core/core.h"
#include "engine/physics/collider.h"

class triggerdamage : public engine::Component {
public:
    float damage = 5;                              // per second of contact
    engine::GameObject* particles = nullptr;       // emitters run while something stays inside
    engine::GameObject* bloodparticles = nullptr;  // emitters run while flesh stays inside
    const engine::AudioClip* impactsound = nullptr;
    engine::AudioSource* myAudioSource = nullptr;
    bool setOn = false;

    void start() override;
    void update() override;
    void on_trigger_stay(engine::Collider& other, float step) override;
    void on_trigger_exit(engine::Collider& other) override;

private:
    void rest();
};
