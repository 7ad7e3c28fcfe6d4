/*
 * Registers the shared firearm and magazine fields, adding none of its own.
 */
#include "weapons/family/genericshooter.h"

NS_REGISTER(genericShooter) {
    RegisterFirearm(c);
    RegisterMagazine(c);
}
