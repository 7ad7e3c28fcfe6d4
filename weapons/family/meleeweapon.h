#pragma once
// "meleeWeapon": the melee arm, an inactive child of every firearm. On "melee" it plays a random strike
// with its sound and, `firedelay` seconds after the strike starts, makes the melee hit of the hit scan.

#include <vector>

#include "engine/anim/animation.h"
#include "engine/audio/audiosource.h"
#include "engine/core/core.h"
#include "weapons/handling/raycastfire.h"

class meleeWeapon : public engine::Component {
public:
    const engine::AudioClip* attackSound = nullptr;
    engine::AudioSource* myAudioSource = nullptr;
    std::vector<const engine::AnimationClip*> attackAnims;
    engine::Transform* rayfirer = nullptr;  // carries the raycastfire of the hit
    raycastfire* weaponfirer = nullptr;     // found when created
    engine::Animation* myanimation = nullptr;
    float firedelay = 0.2f;  // seconds from the strike's start to the hit

    void awake() override;
    void melee();

private:
    engine::Routine firedelayed(float waitTime);
};
