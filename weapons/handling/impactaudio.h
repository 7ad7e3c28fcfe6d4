#pragma once
// "ImpactAudio": a loose physical object that knocks when it hits something hard enough (relative
// speed above 2), with a random sound that never repeats the last one.

#include <vector>

#include "engine/audio/audiosource.h"
#include "engine/core/core.h"

class ImpactAudio : public engine::Component {
public:
    engine::AudioSource* myaudio = nullptr;              // found on the own object when created
    std::vector<const engine::AudioClip*> impactSounds;  // slot 0 holds the last one played

    void awake() override;
    void on_collision_enter(const engine::Collision& collision) override;
};
