#pragma once
// "molotov": the bottle in the hand is lit and thrown (a copy of `projectile` pushed forward and up from
// the weapon's own place); after each throw the next bottle is taken from the reserve. The hand never
// counts fewer than no bottles: an empty hand with bottles in the reserve (a re-arm cut short by putting
// the weapon away, ammunition picked up after the last throw) takes the next bottle before it throws.

#include "common/weaponlinks.h"
#include "engine/anim/animation.h"
#include "engine/audio/audiosource.h"
#include "engine/core/core.h"
#include "engine/render/camera.h"
#include "weapons/handling/weaponselector.h"

class molotov : public engine::Component {
public:
    engine::math::Vec3 normalposition{0.0f};
    engine::math::Vec3 retractPos{0.0f};
    float normalFOV = 65;
    float weaponnormalFOV = 32;
    float speed = 3;
    engine::AudioSource* myAudioSource = nullptr;    // ready and empty sounds
    engine::AudioSource* fireAudioSource = nullptr;  // the throw
    const engine::AudioClip* fireSound = nullptr;
    const engine::AudioClip* emptySound = nullptr;
    const engine::AudioClip* readySound = nullptr;
    const engine::AnimationClip* emptyAnim = nullptr;
    const engine::AnimationClip* reloadAnim = nullptr;
    const engine::AnimationClip* idleAnim = nullptr;  // loops
    float idleAnimSpeed = 0.4f;
    const engine::AnimationClip* fireAnim = nullptr;
    float fireAnimSpeed = 1.1f;
    const engine::Template* projectile = nullptr;
    float throwforce = 200;
    const engine::AnimationClip* readyAnim = nullptr;
    const engine::AnimationClip* hideAnim = nullptr;
    int ammo = 5;         // bottles in the reserve
    int currentammo = 1;  // bottles in the hand
    int clipSize = 1;     // spent per throw, taken per re-arm
    engine::Transform* lighterparticles = nullptr;
    engine::Transform* bottleparticles = nullptr;
    engine::Transform* handmolotov = nullptr;
    engine::Camera* weaponcamera = nullptr;
    float runXrotation = 20;
    float nextField = 65;
    float weaponnextfield = 32;
    engine::math::Vec3 wantedrotation{0.0f};
    bool canfire = true;
    bool retract = false;
    bool isreloading = false;
    engine::Transform* player = nullptr;
    engine::Transform* meleeweapon = nullptr;
    weaponselector* inventory = nullptr;
    engine::Animation* myanimation = nullptr;

    void awake() override;
    void start() override;
    void update() override;

    void onstart();
    void doNormal() { onstart(); }
    void doRetract();
    void pickAmmo(int inventoryAmmo) { ammo = inventoryAmmo; }
    void fire();

private:
    bool playing(const engine::AnimationClip* clip) const;
    bool busy() const;
    void show(engine::Transform* t, bool on);
    void start_rearm();
    engine::Routine throwprojectile(float waitTime);
    engine::Routine rearm();
    engine::Routine setMelee();

    PlayerLink playercontrol_;
    int64_t ready_frame_ = -1;  // for FirstReadyThisFrame
};
