#pragma once
// What the player's components need of components that live elsewhere, as small interfaces, so the
// player works whether or not those components are in the build or on the object.

// The weapon selector on the player's body: the movement controller hides the carried weapon while
// the player climbs a ladder and brings it back afterwards. The controller finds it by looking for
// a component of the body that implements this interface.
class WeaponHider {
public:
    virtual void set_hideweapons(bool hide) = 0;
    virtual ~WeaponHider() = default;
};
