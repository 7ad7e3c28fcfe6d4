#pragma once
// What the swung hand-held weapons share (the baseball bat and the knife): no ammunition (the selector's
// entry is -1 and its magazine value 0), a random swing sound and a random swing animation per swing with
// the melee hit 0.3 s after the swing starts, grenade throws while no animation plays, the running pose
// and the normal fields of view. Not a component class: each weapon registers its own fields.

#include <vector>

#include "common/weaponlinks.h"
#include "engine/anim/animation.h"
#include "engine/audio/audiosource.h"
#include "engine/core/core.h"
#include "engine/render/camera.h"
#include "weapons/handling/raycastfire.h"
#include "weapons/handling/weaponselector.h"

class SwingWeapon : public engine::Component {
public:
    engine::math::Vec3 normalposition{0.0f};
    float speed = 2;
    engine::Transform* player = nullptr;
    engine::AudioSource* myAudioSource = nullptr;    // the ready sound
    engine::AudioSource* fireAudioSource = nullptr;  // the swings
    std::vector<const engine::AudioClip*> fireSounds;
    const engine::AudioClip* readySound = nullptr;
    std::vector<const engine::AnimationClip*> fireAnimsA;
    float normalFOV = 65;
    float weaponnormalFOV = 32;
    float inaccuracy = 0.02f;
    float force = 500;
    float damage = 50;
    float range = 2;
    engine::math::Vec3 retractPos{0.0f};
    bool retract = false;
    engine::Transform* rayfirer = nullptr;
    engine::Transform* grenadethrower = nullptr;
    float runXrotation = 20;
    float runYrotation = 0;
    engine::math::Vec3 runposition{0.0f};
    engine::math::Vec3 wantedrotation{0.0f};
    engine::Camera* weaponcamera = nullptr;
    raycastfire* weaponfirer = nullptr;
    weaponselector* inventory = nullptr;
    engine::Animation* myanimation = nullptr;

    void awake() override;
    void start() override;

    virtual void onstart() = 0;
    void doNormal() {
        retract = false;
        onstart();
    }

protected:
    // Readying up to the draw animation, which each weapon chooses.
    void begin_ready();
    void view_step();
    void grenade_step();
    // Retracted, running or normal pose, then the turn; `retract_step` is the most the retracted pose
    // moves this frame.
    void pose_step(float retract_step);
    // One swing from `anims`: false when an animation still plays.
    bool swing(const std::vector<const engine::AnimationClip*>& anims);
    bool animating() const { return myanimation && myanimation->is_playing(); }

    // Retracts for the length of the thrower's "throwAnim" while it throws.
    engine::Routine setThrowGrenade();

    float step_ = 0;
    PlayerLink playercontrol_;
    int64_t ready_frame_ = -1;  // for FirstReadyThisFrame

private:
    engine::Routine firedelayed(float waitTime);
};

template <class T, class M>
void SwingField(engine::ClassBuilder<T>& c, std::string name, M SwingWeapon::*member) {
    c.field(std::move(name), static_cast<M T::*>(member));
}

template <class T>
void RegisterSwingWeapon(engine::ClassBuilder<T>& c) {
    SwingField(c, "normalposition", &SwingWeapon::normalposition);
    SwingField(c, "speed", &SwingWeapon::speed);
    SwingField(c, "player", &SwingWeapon::player);
    SwingField(c, "myAudioSource", &SwingWeapon::myAudioSource);
    SwingField(c, "fireAudioSource", &SwingWeapon::fireAudioSource);
    SwingField(c, "fireSounds", &SwingWeapon::fireSounds);
    SwingField(c, "readySound", &SwingWeapon::readySound);
    SwingField(c, "fireAnimsA", &SwingWeapon::fireAnimsA);
    SwingField(c, "normalFOV", &SwingWeapon::normalFOV);
    SwingField(c, "weaponnormalFOV", &SwingWeapon::weaponnormalFOV);
    SwingField(c, "inaccuracy", &SwingWeapon::inaccuracy);
    SwingField(c, "force", &SwingWeapon::force);
    SwingField(c, "damage", &SwingWeapon::damage);
    SwingField(c, "range", &SwingWeapon::range);
    SwingField(c, "retractPos", &SwingWeapon::retractPos);
    SwingField(c, "retract", &SwingWeapon::retract);
    SwingField(c, "rayfirer", &SwingWeapon::rayfirer);
    SwingField(c, "grenadethrower", &SwingWeapon::grenadethrower);
    SwingField(c, "runXrotation", &SwingWeapon::runXrotation);
    SwingField(c, "runYrotation", &SwingWeapon::runYrotation);
    SwingField(c, "runposition", &SwingWeapon::runposition);
    SwingField(c, "wantedrotation", &SwingWeapon::wantedrotation);
    SwingField(c, "weaponcamera", &SwingWeapon::weaponcamera);
    SwingField(c, "weaponfirer", &SwingWeapon::weaponfirer);
    SwingField(c, "inventory", &SwingWeapon::inventory);
    SwingField(c, "myanimation", &SwingWeapon::myanimation);
    c.op("onstart", static_cast<void (T::*)()>(&SwingWeapon::onstart));
    c.op("doNormal", static_cast<void (T::*)()>(&SwingWeapon::doNormal));
}
