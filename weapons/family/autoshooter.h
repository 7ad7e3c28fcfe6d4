#pragma once
// "AutoShooter": a rifle that strikes and throws grenades with its own clips instead of the auxiliary
// arm and thrower, plays idle clips now and then, and takes one action a frame in a fixed order:
// fire, grenade, melee, reload, idle, the empty magazine. A partly empty magazine is changed quickly
// (its own clip; the magazine stays in view).

#include "weapons/family/firearm.h"

class AutoShooter : public Firearm {
public:
    const engine::AnimationClip* reloadClipAnim = nullptr;  // the quick magazine change
    const engine::AnimationClip* meleeAnim = nullptr;
    const engine::AnimationClip* throwAnim = nullptr;
    const engine::AnimationClip* ambientAnim = nullptr;
    float nextambient = 2;  // game time of the next idle clip
    const engine::AudioClip* reloadClipSound = nullptr;
    const engine::AudioClip* meleeSound = nullptr;
    const engine::AudioClip* throwSound = nullptr;
    bool isaiming = false;
    const engine::Template* grenade = nullptr;
    float throwforce = 0;
    float throwdelay = 0;

    void update() override;
    void on_disable() override;
    void fire() override;
    void reload() override;
    void ThrowGrenade();

protected:
    void on_pose(Pose pose) override;
    void recoil_rule(Pose pose) override { recoil = pose == Pose::Aiming ? 0.5f : 3.0f; }

private:
    void action_step();
    bool idling() const;
    engine::Routine throwprojectile(float waitTime);
    engine::Routine setMelee(float waittime);

    bool holding_grenade_ = false;  // counted off, not yet out of the hand
};
