/*
 * Registers the grenade pickup with only the fields pickups share.
 */
#include "weapons/handling/grenadepickup.h"

NS_REGISTER(grenadepickup) {
    RegisterPickup(c);
}
