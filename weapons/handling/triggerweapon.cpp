/*
 * Sets the ownership flag of one slot; a number outside the list changes no flag.
 */
#include "weapons/handling/triggerweapon.h"

NS_REGISTER(TriggerWeapon) {
    c.field("weaponNumber", &TriggerWeapon::weaponNumber);
    RegisterPickup(c);
}

void TriggerWeapon::give(weaponselector& inventory) {
    if (weaponNumber >= 0 && weaponNumber < static_cast<int>(inventory.HaveWeapons.size()))
        inventory.HaveWeapons[weaponNumber] = true;
}
