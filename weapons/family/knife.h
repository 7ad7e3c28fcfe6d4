#pragma once
// "knife": two grips, each with its own swings, draw, put-away and switch animation. Every draw starts
// in grip A; "Aim" switches grips (again each time the switch animation ends while it is held), the
// trigger swings with the grip in use (a random sound and swing, the hit 0.3 s later).

#include "weapons/family/swingweapon.h"

class knife : public SwingWeapon {
public:
    std::vector<const engine::AnimationClip*> fireAnimsB;
    const engine::AnimationClip* hideA = nullptr;
    const engine::AnimationClip* hideB = nullptr;
    const engine::AnimationClip* readytoA = nullptr;
    const engine::AnimationClip* readytoB = nullptr;
    const engine::AnimationClip* switchA = nullptr;
    const engine::AnimationClip* switchB = nullptr;
    bool isA = true;

    void update() override;
    void onstart() override;
    void doRetract();
    void doswitch();
    void fire();
};
