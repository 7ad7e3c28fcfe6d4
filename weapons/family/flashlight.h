#pragma once
// "flashlight": the player's torch, weapon 0. Its spot light is part of its object, so it shines while
// the weapon selector shows it. It has no ammunition; the trigger swings it (a random sound and swing,
// and a melee hit 0.3 s later), it throws grenades while idle, lowers while running, and between
// swings plays its idle animation at `idleAnimSpeed`.

#include <vector>

#include "common/weaponlinks.h"
#include "engine/anim/animation.h"
#include "engine/audio/audiosource.h"
#include "engine/core/core.h"
#include "engine/render/camera.h"
#include "weapons/handling/raycastfire.h"
#include "weapons/handling/weaponselector.h"

class flashlight : public engine::Component {
public:
    engine::math::Vec3 normalposition{0.0f};
    float speed = 2;
    engine::Transform* player = nullptr;  // scene, else the holder of the weapon selector above the torch
    engine::AudioSource* myAudioSource = nullptr;    // the ready sound
    engine::AudioSource* fireAudioSource = nullptr;  // the swings
    std::vector<const engine::AudioClip*> fireSounds;
    const engine::AudioClip* readySound = nullptr;
    std::vector<const engine::AnimationClip*> fireAnims;
    float normalFOV = 65;
    float weaponnormalFOV = 32;
    float inaccuracy = 0.02f;
    float force = 500;
    float damage = 50;
    float range = 2;
    const engine::AnimationClip* readyAnim = nullptr;
    const engine::AnimationClip* hideAnim = nullptr;
    const engine::AnimationClip* idleAnim = nullptr;
    float idleAnimSpeed = 0.4f;
    engine::math::Vec3 retractPos{0.0f};
    bool retract = false;
    engine::Transform* rayfirer = nullptr;
    engine::Transform* grenadethrower = nullptr;
    float runXrotation = 20;
    float runYrotation = 0;
    engine::math::Vec3 runposition{0.0f};
    engine::math::Vec3 wantedrotation{0.0f};
    engine::Camera* weaponcamera = nullptr;  // scene, else the nearest camera above the torch
    raycastfire* weaponfirer = nullptr;
    weaponselector* inventory = nullptr;
    engine::Animation* myanimation = nullptr;

    void awake() override;
    void start() override;
    void update() override;
    void on_disable() override { retract = false; }

    void onstart();
    void doNormal();
    void doRetract();
    void fire();

private:
    engine::Routine firedelayed(float waitTime);
    engine::Routine setThrowGrenade();
    bool idling() const;

    PlayerLink playercontrol_;
};
