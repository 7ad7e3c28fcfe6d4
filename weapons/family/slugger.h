#pragma once
// "slugger": a gun that fires a heavy slug as a physical projectile (a copy of `projectile` at
// `projectilePos`) and throws out a case per shot; its magazine drops out for half the reload.

#include "weapons/family/launcher.h"

class slugger : public Launcher {
public:
    slugger();

    void onstart() override;
    void fire() override;
};
