#pragma once
// "genericShooter": the plain hit-scan gun with a magazine and a reserve. It aims down the sights,
// lowers while running, retracts for grenade throws and melee strikes, fires automatically at the pace
// of its fire animation, reloads a whole magazine at a time from the reserve (cartridges left in the
// magazine are not returned), flashes its muzzle and throws out spent cases. All of it is the firearm
// base's own behaviour; this class only names it and registers its fields.

#include "weapons/family/firearm.h"

class genericShooter : public Firearm {};
