#pragma once
// "TriggerClip": an ammunition pickup; the player walking in adds `ammo` rounds to the reserve of weapon
// slot `weaponNumber` (owned or not).

#include "weapons/handling/pickup.h"

class TriggerClip : public Pickup {
public:
    int32_t weaponNumber = 0;
    int32_t ammo = 0;

protected:
    void give(weaponselector& inventory) override { inventory.PickAmmo(weaponNumber, ammo); }
};
