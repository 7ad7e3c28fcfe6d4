#pragma once
// "TriggerWeapon": a weapon pickup; it marks weapon `weaponNumber` as owned, without ammunition and
// without taking it in hand.

#include "weapons/handling/pickup.h"

class TriggerWeapon : public Pickup {
public:
    int32_t weaponNumber = 0;

protected:
    void give(weaponselector& inventory) override;
};
