#pragma once
// "weaponselector": the player's weapons and inventory, on the player's body. It owns the weapon
// objects, the reserve ammunition of each slot, the grenades and the crosshair; shows the ammunition
// and grenade counts; opens a grid of weapon icons on "Inventory" and brings up the chosen weapon;
// hides the weapon while the player climbs; and offers the level's interface four operations that put
// the torch (weapon 0) or the shotgun (weapon 1) in the player's hands.
//
// At most one weapon object is active at any frame: every switch (the grid, the gun and torch
// operations, a ladder) goes through one sequence that puts away whatever is out before it brings
// the next weapon up, and a new switch replaces one still under way. Reserves are kept per weapon
// number. The grid offers only owned weapons; the others show locked.
//
// Weapons talk to it by field and operation, and it to them by the broadcast messages "doRetract"
// (put away), "doNormal" (bring up) and "pickAmmo" (the reserve changed).

#include <vector>

#include "common/playerlinks.h"
#include "common/weaponlinks.h"
#include "engine/audio/audiosource.h"
#include "engine/core/core.h"
#include "engine/ui/image.h"
#include "engine/ui/recttransform.h"
#include "engine/ui/text.h"

class weaponselector : public engine::Component, public WeaponHider, public HeldWeapon {
public:
    // Weapons and ammunition.
    std::vector<engine::Transform*> Weapons;  // weapon i is Weapons[i]
    std::vector<bool> HaveWeapons;            // owned weapons; none given: every weapon is owned
    std::vector<int> WeaponsAmmo;             // reserve per weapon number; -1 shows no ammunition text
    int currentammo = 10;                     // magazine of the weapon in hand (it writes it)
    int grenade = 10;
    float lastGrenade = 0;  // level time of the last throw
    bool canswitch = true;  // cleared by weapons while busy; the inventory needs it
    bool hideweapons = false;
    bool oldhideweapons = false;
    int previousWeapon = 0;  // the weapon put away last
    int weaponInHand = -1;   // the weapon out or on its way out; -1: none
    engine::GameObject* AIM = nullptr;
    engine::Text* ammotext = nullptr;
    engine::Text* grenadetext = nullptr;
    int oldAmmo = -1;
    int oldTotalAmmo = -1;
    const engine::AudioClip* switchsound = nullptr;
    engine::AudioSource* myaudioSource = nullptr;
    engine::AudioSource* myaudio = nullptr;

    // Inventory.
    bool inventoryOn = false;
    bool oldinventoryOn = false;
    std::vector<const engine::Sprite*> weaponsprites;  // icon i shows weapon i; 33 or more
    const engine::Template* weaponspritetemplate = nullptr;
    engine::RectTransform* mycanvas = nullptr;
    std::vector<std::vector<const engine::Sprite*>> categorieslist;  // rows of icons
    int currentrow = 0;
    int currentweapon = 0;  // column in the row
    int weaponIndex = 0;    // weapon of the highlighted icon
    engine::GameObject* sUI = nullptr;
    engine::GameObject* vUI1 = nullptr;
    engine::GameObject* vUI2 = nullptr;
    engine::GameObject* hUI1 = nullptr;
    engine::GameObject* hUI2 = nullptr;
    int vUI1number = 1;
    int vUI2number = 2;
    int hUI1number = 1;
    int hUI2number = 2;
    engine::Color selectColor;
    engine::Color deselectColor;
    engine::Color selectedrowColor;
    engine::Color lockedColor{0.2f, 0.2f, 0.2f, 0.6f};  // tint of a weapon the player does not own
    engine::math::Vec2 selectedposition{0.0f};
    engine::math::Vec2 vertical1{0.0f};
    engine::math::Vec2 vertical2{0.0f};
    engine::math::Vec2 horizontal1{0.0f};
    engine::math::Vec2 horizontal2{0.0f};
    float selectInterval = 2;  // seconds between navigation steps
    float nextselect = 2;
    const engine::AudioClip* uiswitchsound = nullptr;
    const engine::AudioClip* uiswitchsound2 = nullptr;

    // The weapon indices of each row of the grid.
    static const std::vector<std::vector<int>>& grid();

    void start() override;
    void update() override;

    // The reserve of the weapon in hand (of weapon 0 while none is).
    void InitCurrentWeaponAmmo(int amountAmmo);
    void UpdateCurrentWeaponAmmo(int amountAmmo);
    // The reserve of weapon `weaponNumber`: a weapon's starting reserve added once, and its reserve
    // after a reload.
    void InitWeaponAmmo(int weaponNumber, int amountAmmo);
    void UpdateWeaponAmmo(int weaponNumber, int amountAmmo);
    int WeaponAmmo(int weaponNumber) const;
    // The weapon number of the weapon whose object is `object` or above it; -1 for none.
    int WeaponNumberOf(const engine::GameObject& object) const;
    // The player owns weapon `weaponNumber` from now on (a pickup, the level handing it over).
    void GiveWeapon(int weaponNumber);
    bool Owns(int weaponNumber) const;
    // The trigger press that chose a weapon from the grid, or that was held while the weapons were
    // switched, fires nothing until it is let go: one press never fires two weapons.
    bool TriggerSpent() const { return trigger_spent_; }
    void PickAmmo(int weaponNumber, int amountAmmo);
    void playSwithSound();
    void showAIM(bool show);
    void TorchLightOn();
    void TorchLightOff();
    void ShotGunOn();
    void ShotGunOff();

    int held_weapon() const override;

    // The movement controller writes it every frame: set while the player climbs.
    void set_hideweapons(bool hide) override { hideweapons = hide; }

    PlayerLink& playercontrol() { return playercontrol_; }

private:
    // Puts away whatever is out, waiting `away` seconds, then after `up` seconds in all brings up
    // weapon `index` (none for -1).
    engine::Routine switchWeapon(int index, float away, float up);
    void start_switch(int index, float away, float up);
    void select(int index);    // the weapon chosen, after the select wait
    void put_away();           // nothing in hand, after the hide wait
    void put_away(int index);  // weapon `index` away if it is the one in hand
    void close_grid_quietly();
    void fit_lists();
    void open_grid();
    void close_grid();
    void follow_ladder();
    int magazine_of(int index) const;
    bool valid(int index) const { return index >= 0 && index < static_cast<int>(Weapons.size()); }

    void refresh_ammo_text();
    void show_cartridges();
    void navigate();
    void wrap_and_clamp();
    void redraw_icons();
    void set_icons_active(bool on);
    engine::GameObject* make_icon(int row, int column, engine::Color tint, engine::math::Vec2 position);
    void show_icon(engine::GameObject* icon, int row, int column, const engine::Color* tint);
    int row_length(int row) const;
    engine::GameObject* weapon(int index) const;

    PlayerLink playercontrol_;
    std::vector<bool> retracting_;  // sent "doRetract" and not yet put away
    std::vector<int> magazines_;    // the magazine each weapon last reported while in hand; -1 unknown
    int before_grid_ = -1;          // in hand when the grid opened
    int before_ladder_ = -1;        // in hand when the climb began
    bool trigger_spent_ = false;
};
