#pragma once
// "RangeBoard": the firing range's board. It stands in for the level interface's shotgun cartridge
// icons (`GunEquipt`, `Cartiges`; the range's gun buttons set the flag) and writes to the log how many
// live objects of each watched name the scene holds whenever a count changes ("Tracer 8"), so a
// scripted run shows the tracers and impacts a shot leaves. The game's scenes do not use it.

#include <string>
#include <vector>

#include "common/weaponlinks.h"
#include "engine/core/core.h"

class RangeBoard : public engine::Component, public CartridgeDisplay {
public:
    bool GunEquipt = false;
    std::vector<engine::GameObject*> Cartiges;
    std::vector<std::string> watch;  // object names to count

    void SetGunEquipt(bool on) { GunEquipt = on; }
    void late_update() override;

    bool gun_equipped() const override { return GunEquipt; }
    const std::vector<engine::GameObject*>& cartridge_icons() const override { return Cartiges; }

private:
    std::vector<int> counts_;
};
