#pragma once
// "throwgrenade": the grenade thrower, an inactive child of every weapon. On "throwstuff" it takes a
// grenade from the player's inventory, plays its throw and, `ejectdelay` seconds later, throws a
// `projectile` forwards and up from where it stands.

#include "engine/anim/animation.h"
#include "engine/audio/audiosource.h"
#include "engine/core/core.h"

class weaponselector;

class throwgrenade : public engine::Component {
public:
    float throwforce = 200;
    float ejectdelay = 1;  // seconds from the throw to the release
    const engine::Template* projectile = nullptr;
    const engine::AudioClip* throwSound = nullptr;
    engine::AudioSource* myAudioSource = nullptr;
    engine::GameObject* player = nullptr;  // the player's body; found by name when not set

    void awake() override;
    // Put away before the grenade left the hand: the grenade goes back to the inventory.
    void on_disable() override;
    void throwstuff();

private:
    engine::Routine throwprojectile(float waitTime);

    weaponselector* inventory = nullptr;
    engine::Animation* myanimation = nullptr;
    bool holding_ = false;  // a grenade taken from the inventory and not yet thrown
};
