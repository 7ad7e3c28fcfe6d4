#pragma once
// "revolver": the six-shot revolver. Shots throw out no case; a reload swings the cylinder out, empties
// it (the cases fall) and loads cartridge by cartridge from the reserve, each chamber shown as it is
// filled, until the cylinder is full or the reserve is empty. Nothing is lost.

#include "weapons/family/firearm.h"

class revolver : public Firearm {
public:
    const engine::AudioClip* toreloadSound = nullptr;
    const engine::AudioClip* reloadonceSound = nullptr;
    const engine::AudioClip* reloadlastSound = nullptr;
    engine::Transform* bullet1 = nullptr;  // the cartridges visible in the cylinder
    engine::Transform* bullet2 = nullptr;
    engine::Transform* bullet3 = nullptr;
    engine::Transform* bullet4 = nullptr;
    engine::Transform* bullet5 = nullptr;
    engine::Transform* bullet6 = nullptr;
    int bulletactivator = 6;  // cartridges shown
    const engine::AnimationClip* toreloadAnim = nullptr;
    const engine::AnimationClip* reloadonceAnim = nullptr;
    const engine::AnimationClip* reloadlastAnim = nullptr;
    const engine::AnimationClip* reloadB1Anim = nullptr;
    const engine::AnimationClip* reloadB2Anim = nullptr;
    const engine::AnimationClip* reloadB3Anim = nullptr;
    const engine::AnimationClip* reloadB4Anim = nullptr;
    const engine::AnimationClip* reloadB5Anim = nullptr;
    const engine::AnimationClip* reloadB6Anim = nullptr;

    static constexpr int kChambers = 6;

    revolver() { recoil = 10; }

    void start() override;
    void reload() override;

protected:
    void eject_case() override {}
    void after_rotation_step() override;

private:
    engine::Routine setreload();
    void show_cylinder(int loaded);
};
