#pragma once
// How the weapons reach components that live outside the weapon folders without building against
// them: the player's movement controller (its flags, by field name through the registry), the camera
// holder's recoil (the "dorecoil" message), the monster's hit reaction (its "GetHit" operation) and
// the level interface's shotgun cartridge icons (an interface that the interface manager implements).

#include <string_view>
#include <vector>

#include "engine/core/core.h"

// The movement controller's flags that weapons read and write: `running`, `climbladder`, `canclimb`
// and `respondstoInput`. The controller is the "playercontroller" of the player's body, or else the
// first component there whose class registers the fields `running` and `canclimb`.
class PlayerLink {
public:
    // Finds the controller on `player` (null unbinds). False when there is none.
    bool bind(engine::GameObject* player);
    bool bound() const { return engine::alive(controller_); }
    engine::Component* controller() const { return bound() ? controller_ : nullptr; }

    // A flag that cannot be read (no controller, no such field) reads false; writes to it are dropped.
    bool running() const { return get(running_); }
    bool climbladder() const { return get(climbladder_); }
    void set_canclimb(bool on) { set(canclimb_, on); }
    void set_respondstoInput(bool on) { set(respondstoInput_, on); }

private:
    bool get(const engine::FieldInfo* f) const;
    void set(const engine::FieldInfo* f, bool on);

    engine::Component* controller_ = nullptr;
    const engine::FieldInfo* running_ = nullptr;
    const engine::FieldInfo* climbladder_ = nullptr;
    const engine::FieldInfo* canclimb_ = nullptr;
    const engine::FieldInfo* respondstoInput_ = nullptr;
};

// Kicks the view: the message "dorecoil" with `recoil` to the camera holder (its `camerarotate`).
void SendRecoil(engine::Transform* recoilCamera, float recoil);

// The monster's hit reaction: `GetHit` of the first live "AI_Controller" in the loaded scenes, or, in a
// scene without one (a firing range), of the first live component whose class has a `GetHit`
// operation. False when nobody took it.
bool CallMonsterGetHit();

// The first live component of class `class_name` in the loaded scenes, or null.
engine::Component* FindComponentOfClass(std::string_view class_name);

// The weapon the player holds, as the level's gun and torch controls show it. The weapon selector
// implements it.
class HeldWeapon {
public:
    // The weapon number in the player's hands or coming up; while the weapon grid is open the one
    // held when it opened, and during a climb the one the top gives back. -1: nothing.
    virtual int held_weapon() const = 0;

protected:
    ~HeldWeapon() = default;
};

// The shotgun's cartridge icons on the level's interface. The interface manager implements it; the
// newest live implementation is the one the weapon selector uses.
class CartridgeDisplay {
public:
    CartridgeDisplay(const CartridgeDisplay&) = delete;
    CartridgeDisplay& operator=(const CartridgeDisplay&) = delete;

    // The shotgun is in hand (the interface's `GunEquipt`).
    virtual bool gun_equipped() const = 0;
    // The cartridge icons (the interface's `Cartiges`); icon n stands for the n-th shell.
    virtual const std::vector<engine::GameObject*>& cartridge_icons() const = 0;

    // The display in use, or null.
    static CartridgeDisplay* current();

protected:
    CartridgeDisplay();
    virtual ~CartridgeDisplay();
};
