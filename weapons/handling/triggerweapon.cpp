/*
 * Passes its weapon number to the inventory, which records that weapon as owned.
 */
#include "weapons/handling/triggerweapon.h"

NS_REGISTER(TriggerWeapon) {
    c.field("weaponNumber", &TriggerWeapon::weaponNumber);
    RegisterPickup(c);
}

void TriggerWeapon::give(weaponselector& inventory) {
    inventory.GiveWeapon(weaponNumber);
}
