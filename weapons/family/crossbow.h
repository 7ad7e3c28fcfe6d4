#pragma once
// "crossbow": a magazine weapon whose shot is a bolt: the bolt shown loaded on it flies off as a copy
// of `projectile` from `projectilePos` (its flight and sticking are the arrow's). "Aim" only aims; there
// is no reload by hand; the loaded bolt shows again at 0.6 of the reload.

#include "weapons/family/launcher.h"

class crossbow : public Launcher {
public:
    crossbow();
    engine::Transform* arrow = nullptr;  // the bolt shown loaded
    void onstart() override;
    void fire() override;
};
