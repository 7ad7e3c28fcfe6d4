#pragma once
// "grenadepickup": a hand grenade lying in the level; the player walking in takes it (one more grenade).

#include "weapons/handling/pickup.h"

class grenadepickup : public Pickup {
protected:
    void give(weaponselector& inventory) override { inventory.grenade += 1; }
};
