#pragma once
// "shell": a spent case thrown out of a gun. It clinks when it lands (a random clip, unless one still
// sounds), moves to the layer of `desiredmask` on its first contact and is removed `waitTime` seconds
// after it appeared.

#include <vector>

#include "engine/audio/audiosource.h"
#include "engine/core/core.h"

class shell : public engine::Component {
public:
    float waitTime = 2;
    engine::AudioSource* myAudioSource = nullptr;
    std::vector<const engine::AudioClip*> shellsounds;  // at least one
    engine::LayerMask desiredmask;                      // the layer a landed case ends on (its lowest)

    void start() override;
    void on_collision_enter(const engine::Collision& collision) override;
};
