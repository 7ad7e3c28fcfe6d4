/*
 * Registers the slot and round count beside the shared pickup fields.
 */
#include "weapons/handling/triggerclip.h"

NS_REGISTER(TriggerClip) {
    c.field("weaponNumber", &TriggerClip::weaponNumber);
    c.field("ammo", &TriggerClip::ammo);
    RegisterPickup(c);
}
