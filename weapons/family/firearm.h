#pragma once
// What the firearm classes share: the fields every one of them carries and the steps they run the
// same way (readying, the per-frame pose, field-of-view and empty-gun steps, muzzle flash, spent cases,
// grenade throws and melee strikes through the two auxiliary children). Each firearm is a component
// class of its own (genericShooter, shotgun) that registers its own fields and brings its own shot and
// reload; this base is not a component class of the game.

#include "common/weaponlinks.h"
#include "engine/anim/animation.h"
#include "engine/audio/audiosource.h"
#include "engine/core/core.h"
#include "engine/render/camera.h"
#include "weapons/handling/raycastfire.h"
#include "weapons/handling/weaponselector.h"

class Firearm : public engine::Component {
public:
    // Pose and view (local to the weapon's parent; degrees).
    engine::math::Vec3 normalposition{0.0f};
    engine::math::Vec3 aimposition{0.0f};
    engine::math::Vec3 retractPos{0.0f};
    float aimFOV = 45;
    float normalFOV = 65;
    float weaponnormalFOV = 32;
    float weaponaimFOV = 20;
    float speed = 1;  // units per second toward the pose

    // Sound.
    engine::AudioSource* myAudioSource = nullptr;    // ready, reload and empty sounds
    engine::AudioSource* fireAudioSource = nullptr;  // the shot
    const engine::AudioClip* emptySound = nullptr;
    const engine::AudioClip* fireSound = nullptr;
    const engine::AudioClip* readySound = nullptr;

    // Ballistics, handed to the hit scan.
    int projectilecount = 1;
    float inaccuracy = 0.02f;  // in use; rewritten every frame from the two below
    float spreadNormal = 0.08f;
    float spreadAim = 0.02f;
    float force = 500;
    float damage = 50;
    float range = 100;
    float recoil = 0;  // rewritten every frame: 1 while aiming, 5 from the hip

    // Animation and cases.
    const engine::AnimationClip* fireAnim = nullptr;
    const engine::AnimationClip* readyAnim = nullptr;
    const engine::AnimationClip* hideAnim = nullptr;
    const engine::Template* shell = nullptr;
    engine::Transform* shellPos = nullptr;
    float shellejectdelay = 0;

    // Ammunition.
    int ammo = 200;        // reserve outside the magazine
    int currentammo = 20;  // in the magazine
    int clipSize = 20;     // overwritten before the first frame by currentammo

    // Effects, cameras and running pose.
    engine::Transform* muzzle = nullptr;
    engine::Transform* muzzlesmoke = nullptr;
    engine::Camera* weaponcamera = nullptr;     // scene, else the nearest camera above the weapon
    engine::Transform* recoilCamera = nullptr;  // scene, else the nearest holder of "dorecoil" above it
    float runXrotation = 20;
    float runYrotation = 0;
    engine::math::Vec3 runposition{0.0f};

    // Run-time state.
    float nextField = 65;
    float weaponnextfield = 32;
    engine::math::Vec3 wantedrotation{0.0f};
    bool canaim = true;
    bool canfire = true;
    bool canreload = true;
    bool retract = false;
    bool isreloading = false;

    // Links.
    engine::Transform* grenadethrower = nullptr;
    engine::Transform* meleeweapon = nullptr;
    engine::Transform* rayfirer = nullptr;
    engine::Transform* player = nullptr;  // scene, else the holder of the weapon selector above the weapon
    raycastfire* weaponfirer = nullptr;
    weaponselector* inventory = nullptr;
    engine::Animation* myanimation = nullptr;

    void awake() override;
    void start() override;
    void update() override;
    // Put away in the middle of something: whatever it held locked is let go.
    void on_disable() override;

    virtual void onstart() = 0;
    virtual void fire() = 0;
    virtual void reload() = 0;
    void doNormal() { onstart(); }
    void doRetract();
    void pickAmmo(int inventoryAmmo) { ammo = inventoryAmmo; }

    PlayerLink& playercontrol() { return playercontrol_; }

protected:
    // Readying, up to the point where the classes differ: sounds stopped, ballistics handed over, the
    // starting reserve registered once, crosshair hidden, animation stopped. True when an interrupted
    // reload was restarted instead (readying ends there).
    bool begin_ready();
    // The sound and animation of a drawn weapon.
    void play_ready();
    // This weapon's number in the selector (its reserve's slot); -1 when it is not one of its weapons.
    int weapon_number() const;
    // Writes the reserve back to this weapon's own slot.
    void store_reserve();
    // "Fire1" pulled, unless the press was spent on a switch (the selector's TriggerSpent).
    bool trigger_pulled() const;

    // Steps of the frame, in order, around the class's own pose rules.
    void manual_reload_step();
    void view_step();
    void grenade_and_melee_step();
    void pose_step();
    void rotation_step();
    // The empty magazine: reload, or the click of an empty gun.
    void empty_step();
    // Hides the crosshair while no shot is possible (false: the frame ends), else shows it unless aiming.
    bool crosshair_step();

    // Parts of a shot.
    void kick();
    void shoot_rays();
    void play_shot_sound();
    void play_on(engine::AudioSource* source, const engine::AudioClip* clip);
    float clip_length(const engine::AnimationClip* clip);
    bool animating() const { return myanimation && myanimation->is_playing(); }

    engine::Routine flashthemuzzle();
    engine::Routine ejectshell(float waitTime);
    engine::Routine setThrowGrenade();
    engine::Routine setMelee();

    float step_ = 0;
    PlayerLink playercontrol_;
    bool readied_before_ = false;
};

// Registers a field declared in Firearm under a firearm class.
template <class T, class M>
void FirearmField(engine::ClassBuilder<T>& c, std::string name, M Firearm::*member) {
    c.field(std::move(name), static_cast<M T::*>(member));
}

// The fields and operations every firearm class registers; each class adds its own.
template <class T>
void RegisterFirearm(engine::ClassBuilder<T>& c) {
    FirearmField(c, "normalposition", &Firearm::normalposition);
    FirearmField(c, "aimposition", &Firearm::aimposition);
    FirearmField(c, "retractPos", &Firearm::retractPos);
    FirearmField(c, "aimFOV", &Firearm::aimFOV);
    FirearmField(c, "normalFOV", &Firearm::normalFOV);
    FirearmField(c, "weaponnormalFOV", &Firearm::weaponnormalFOV);
    FirearmField(c, "weaponaimFOV", &Firearm::weaponaimFOV);
    FirearmField(c, "speed", &Firearm::speed);
    FirearmField(c, "myAudioSource", &Firearm::myAudioSource);
    FirearmField(c, "fireAudioSource", &Firearm::fireAudioSource);
    FirearmField(c, "emptySound", &Firearm::emptySound);
    FirearmField(c, "fireSound", &Firearm::fireSound);
    FirearmField(c, "readySound", &Firearm::readySound);
    FirearmField(c, "projectilecount", &Firearm::projectilecount);
    FirearmField(c, "inaccuracy", &Firearm::inaccuracy);
    FirearmField(c, "spreadNormal", &Firearm::spreadNormal);
    FirearmField(c, "spreadAim", &Firearm::spreadAim);
    FirearmField(c, "force", &Firearm::force);
    FirearmField(c, "damage", &Firearm::damage);
    FirearmField(c, "range", &Firearm::range);
    FirearmField(c, "recoil", &Firearm::recoil);
    FirearmField(c, "fireAnim", &Firearm::fireAnim);
    FirearmField(c, "readyAnim", &Firearm::readyAnim);
    FirearmField(c, "hideAnim", &Firearm::hideAnim);
    FirearmField(c, "shell", &Firearm::shell);
    FirearmField(c, "shellPos", &Firearm::shellPos);
    FirearmField(c, "shellejectdelay", &Firearm::shellejectdelay);
    FirearmField(c, "ammo", &Firearm::ammo);
    FirearmField(c, "currentammo", &Firearm::currentammo);
    FirearmField(c, "clipSize", &Firearm::clipSize);
    FirearmField(c, "muzzle", &Firearm::muzzle);
    FirearmField(c, "muzzlesmoke", &Firearm::muzzlesmoke);
    FirearmField(c, "weaponcamera", &Firearm::weaponcamera);
    FirearmField(c, "recoilCamera", &Firearm::recoilCamera);
    FirearmField(c, "runXrotation", &Firearm::runXrotation);
    FirearmField(c, "runYrotation", &Firearm::runYrotation);
    FirearmField(c, "runposition", &Firearm::runposition);
    FirearmField(c, "nextField", &Firearm::nextField);
    FirearmField(c, "weaponnextfield", &Firearm::weaponnextfield);
    FirearmField(c, "wantedrotation", &Firearm::wantedrotation);
    FirearmField(c, "canaim", &Firearm::canaim);
    FirearmField(c, "canfire", &Firearm::canfire);
    FirearmField(c, "canreload", &Firearm::canreload);
    FirearmField(c, "retract", &Firearm::retract);
    FirearmField(c, "isreloading", &Firearm::isreloading);
    FirearmField(c, "grenadethrower", &Firearm::grenadethrower);
    FirearmField(c, "meleeweapon", &Firearm::meleeweapon);
    FirearmField(c, "rayfirer", &Firearm::rayfirer);
    FirearmField(c, "player", &Firearm::player);
    FirearmField(c, "weaponfirer", &Firearm::weaponfirer);
    FirearmField(c, "inventory", &Firearm::inventory);
    FirearmField(c, "myanimation", &Firearm::myanimation);
    c.op("onstart", static_cast<void (T::*)()>(&Firearm::onstart));
    c.op("doNormal", static_cast<void (T::*)()>(&Firearm::doNormal));
    c.op("doRetract", static_cast<void (T::*)()>(&Firearm::doRetract));
    c.op("pickAmmo", static_cast<void (T::*)(int)>(&Firearm::pickAmmo));
    c.op("fire", static_cast<void (T::*)()>(&Firearm::fire));
    c.op("reload", static_cast<void (T::*)()>(&Firearm::reload));
}
