#pragma once
// "chainsaw": cuts while the trigger is held, through the damage volume (`triggerdamage`) on its blade,
// which it switches on only then; the chain scrolls and the cutting sound loops. Between cuts it idles
// with a still chain. It keeps no ammunition.

#include "weapons/family/swingweapon.h"
#include "weapons/handling/triggerdamage.h"

class chainsaw : public SwingWeapon {
public:
    chainsaw();

    const engine::AnimationClip* readyAnim = nullptr;
    const engine::AnimationClip* hideAnim = nullptr;
    bool canfire = true;
    engine::Transform* bladecollider = nullptr;  // carries the damage volume
    engine::Transform* blade = nullptr;          // its material shows the moving chain
    float matpanning = -1;                       // chain scroll while cutting
    const engine::AudioClip* fireSound = nullptr;
    const engine::AnimationClip* fireAnim = nullptr;
    float fireAnimSpeed = 1;
    const engine::AnimationClip* idleAnim = nullptr;
    float idleAnimSpeed = 0.2f;

    void update() override;
    void onstart() override;
    void doRetract();

private:
    void set_on(bool on);
    void set_chain(float panning);
    bool playing(const engine::AnimationClip* clip) const;
    void play_at(const engine::AnimationClip* clip, float speed);
};
