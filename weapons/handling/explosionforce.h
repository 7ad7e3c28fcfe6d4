#pragma once
// "explosionForce": the explosion. Once, before its first frame, it turns to its fixed rotation, plays
// a random explosion sound, pushes every rigid body within `radius` and sends `damage` to every
// collider within it (once per collider, without fall-off); it removes itself `waitTime` seconds later.

#include <vector>

#include "engine/audio/audiosource.h"
#include "engine/core/core.h"

class explosionForce : public engine::Component {
public:
    float radius = 5;
    float power = 200;
    float waitTime = 5;
    float damage = 150;
    std::vector<const engine::AudioClip*> explodeSounds;  // at least two; slot 0 holds the last played
    engine::math::Vec3 myrotation{0.0f};                  // Euler degrees

    void start() override;

private:
    engine::AudioSource* myaudio = nullptr;
};
