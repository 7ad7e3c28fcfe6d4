#pragma once
// "RPG": the rocket launcher. The rocket shown in the tube leaves as a copy of `projectile` at
// `projectilePos` (the rocket flies and explodes by itself); the reload shows a new one in the tube a
// fifth of the way into its animation.

#include "weapons/family/launcher.h"

class RPG : public Launcher {
public:
    RPG();
    engine::Transform* rocket = nullptr;  // the rocket shown in the tube
    void onstart() override;
    void fire() override;
};
