#pragma once
// "bow": "Aim" draws the bow and releasing it relaxes the bow; the trigger lets an arrow go only once a
// draw has been completed (the length of the draw animation). The arrow shown nocked leaves as a copy
// of `projectile` at `projectilePos`; a bow held drawn shoots again when the release animation ends, as
// long as arrows are ready. A reload relaxes it: the next shot waits for a new draw.

#include "weapons/family/launcher.h"

class bow : public Launcher {
public:
    bow();

    engine::Transform* arrow = nullptr;  // the arrow shown nocked
    const engine::AudioClip* aimSound = nullptr;
    const engine::AnimationClip* aimAnim = nullptr;
    const engine::AnimationClip* unaimAnim = nullptr;
    bool isaiming = false;
    bool lastaiming = false;

    void start() override;
    void update() override;
    void onstart() override;
    void fire() override;
    void reload() override;

private:
    void pose();
    void dry_step();
    engine::Routine doaim();
    engine::Routine setThrowGrenade();
    engine::Routine setMelee();
};
