#pragma once
// "shotgun": the pump shotgun. A shot is several pellets (the hit scan's `projectilecount`); every shot
// but the last shell is followed by a pump that throws out the case; the tube is reloaded shell by
// shell from the reserve (nothing is lost) until it is full or the reserve is empty.

#include "weapons/family/firearm.h"

class shotgun : public Firearm {
public:
    engine::Transform* handshell = nullptr;  // the shell in the loading hand
    const engine::AudioClip* pumpSound = nullptr;
    const engine::AudioClip* reloadonceSound = nullptr;
    const engine::AudioClip* reloadlastSound = nullptr;
    const engine::AnimationClip* toreloadAnim = nullptr;
    const engine::AnimationClip* reloadonceAnim = nullptr;
    const engine::AnimationClip* reloadlastAnim = nullptr;
    const engine::AnimationClip* pumpAnim = nullptr;

    shotgun() { recoil = 5; }

    void onstart() override;
    void fire() override;
    void reload() override;

private:
    engine::Routine setfire();
    engine::Routine setreload();
};
