#pragma once
// "flamethrower": a continuous jet while the trigger is held, fed from a tank measured in fractional
// fuel units (5 a second). The jet is the particle emitters of the `flames` object and its children
// (which carry the flame damage) and a looping sound; the fire animation freezes where it is when the
// jet stops. No view kick and no crosshair; grenades and melee only while the jet is off.

#include "common/weaponlinks.h"
#include "engine/anim/animation.h"
#include "engine/audio/audiosource.h"
#include "engine/core/core.h"
#include "engine/render/camera.h"
#include "weapons/handling/weaponselector.h"

class flamethrower : public engine::Component {
public:
    engine::math::Vec3 normalposition{0.0f};
    engine::math::Vec3 aimposition{0.0f};
    engine::math::Vec3 retractPos{0.0f};
    float aimFOV = 45;
    float normalFOV = 65;
    float weaponnormalFOV = 32;
    float weaponaimFOV = 20;
    float speed = 2;
    engine::AudioSource* myAudioSource = nullptr;
    engine::AudioSource* fireAudioSource = nullptr;  // the jet's loop
    const engine::AudioClip* emptySound = nullptr;
    const engine::AudioClip* fireSound = nullptr;
    const engine::AudioClip* readySound = nullptr;
    const engine::AudioClip* reloadSound = nullptr;
    const engine::AnimationClip* fireAnim = nullptr;
    float fireAnimSpeed = 1.1f;
    const engine::AnimationClip* reloadAnim = nullptr;
    const engine::AnimationClip* readyAnim = nullptr;
    const engine::AnimationClip* hideAnim = nullptr;
    engine::Transform* flames = nullptr;
    float ammo = 200;        // reserve fuel
    float currentammo = 40;  // fuel in the tank
    int clipSize = 40;       // tank capacity
    engine::Camera* weaponcamera = nullptr;
    float runXrotation = 20;
    float runYrotation = 0;
    engine::math::Vec3 runposition{0.0f};
    float nextField = 65;
    float weaponnextfield = 32;
    engine::math::Vec3 wantedrotation{0.0f};
    bool canaim = true;
    bool canfire = true;
    bool canreload = true;
    bool retract = false;
    bool isreloading = false;
    engine::Transform* grenadethrower = nullptr;
    engine::Transform* meleeweapon = nullptr;
    engine::Transform* player = nullptr;
    weaponselector* inventory = nullptr;
    engine::Animation* myanimation = nullptr;

    void awake() override;
    void start() override;
    void update() override;

    void onstart();
    void doNormal() { onstart(); }
    void doRetract();
    void pickAmmo(int inventoryAmmo) { ammo = static_cast<float>(inventoryAmmo); }
    void reload();

    // The tank or the reserve as the selector shows it: the nearest whole unit, halves to even.
    static int Shown(float fuel);

private:
    void pose(float step);
    void jet(bool on);
    bool playing(const engine::AnimationClip* clip) const;
    bool jet_off() const;
    engine::Routine setreload(float waitTime);
    engine::Routine setThrowGrenade();
    engine::Routine setMelee();

    PlayerLink playercontrol_;
    int64_t ready_frame_ = -1;  // for FirstReadyThisFrame
};
