#pragma once
// What the firearm classes share: the fields every one of them carries and the steps they run the
// same way (readying, the per-frame pose, field-of-view and empty-gun steps, muzzle flash, spent cases,
// grenade throws and melee strikes through the two auxiliary children), and the plain magazine gun's
// shot and reload. Each firearm is a component class of its own that registers its fields and changes
// only the steps where it differs: the pose hooks, the recoil rule, the crosshair rule, the hooks after
// the view and rotation steps, the shot and the reload. This base is not a component class of the game.

#include <initializer_list>
#include <string_view>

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
    float fireAnimSpeed = 1.1f;
    const engine::AnimationClip* reloadAnim = nullptr;
    const engine::AudioClip* reloadSound = nullptr;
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
    engine::Transform* clipShell = nullptr;  // the visible magazine, away during the first half of a reload
    engine::Camera* weaponcamera = nullptr;  // scene, else the nearest camera above the weapon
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
    bool canfire2 = true;  // the grenade and melee gate of the classes that keep it apart from canfire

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

    // Readying: sounds stopped, ballistics handed over, the magazine shown, the draw played.
    virtual void onstart();
    // One shot of the plain magazine gun; then a reload when the magazine is empty.
    virtual void fire();
    // The magazine change: half the reload clip with the magazine away, then the transfer.
    virtual void reload();
    void doNormal() { onstart(); }
    virtual void doRetract();
    void pickAmmo(int inventoryAmmo) { ammo = inventoryAmmo; }

    PlayerLink& playercontrol() { return playercontrol_; }

protected:
    enum class Pose { Retracted, Running, Aiming, Hip };

    // Points of the frame a class may change. The pose the pose step chose (after it set its targets).
    virtual void on_pose(Pose) {}
    // The pose when neither retracted nor running: aiming or from the hip.
    virtual void ready_pose();
    // The view kick per shot for the pose; classes that keep their scene value leave it.
    virtual void recoil_rule(Pose pose) { recoil = pose == Pose::Aiming ? 1.0f : 5.0f; }
    // Units per frame toward the retracted pose.
    virtual float retract_step() const { return 2 * step_; }
    // Whether the crosshair shows while a shot is possible.
    virtual bool crosshair_shown() const { return weaponnextfield != weaponaimFOV; }
    // Right after the field-of-view step, and right after the rotation step.
    virtual void after_view_step() {}
    virtual void after_rotation_step() {}
    // The case thrown out after a plain shot.
    virtual void eject_case() { start_routine("ejectshell", ejectshell(shellejectdelay)); }

    // A weapon brought up for the first time is readied by its own start and by the selector's
    // "doNormal" in the same frame: once is enough (its draw sound would start twice). True when this
    // frame's readying has been done; the first call of a frame records it.
    bool readied_this_frame();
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

    // Parts of a shot. The kick moves the weapon back along z by a value in [zmin, zmax] and kicks the view.
    void kick(float zmin = -0.05f, float zmax = -0.01f);
    void shoot_rays(engine::Transform* from);
    void shoot_rays() { shoot_rays(muzzle); }
    void play_shot_sound(engine::AudioSource* source, float pitch);
    void play_shot_sound() { play_shot_sound(fireAudioSource, 0); }
    void play_fire_anim(const engine::AnimationClip* clip);
    void play_clip(const engine::AnimationClip* clip);
    void play_on(engine::AudioSource* source, const engine::AudioClip* clip);
    float clip_length(const engine::AnimationClip* clip);
    bool animating() const { return myanimation && myanimation->is_playing(); }

    // The grenade and melee gate: canfire, or canfire2 where the class keeps them apart.
    bool& action_gate() { return separate_action_gate_ ? canfire2 : canfire; }
    // The flags of a running reload, set at its start and cleared at its end.
    void begin_reload_flags();
    void end_reload_flags();
    // Moves up to a whole magazine from the reserve into the magazine (cartridges left in it are lost).
    void transfer(int oldammo);

    engine::Routine flashthemuzzle() { return flash(muzzle, muzzlesmoke); }
    engine::Routine flash(engine::Transform* flashobject, engine::Transform* smoke);
    engine::Routine ejectshell(float waitTime) { return ejectfrom(shellPos, waitTime); }
    engine::Routine ejectfrom(engine::Transform* port, float waitTime);
    engine::Routine setreload(float waitTime, float before = 0.5f);
    engine::Routine deactivateShell(float waitTime);
    engine::Routine setThrowGrenade();
    engine::Routine setMelee();

    float step_ = 0;
    int64_t readied_frame_ = -1;         // the frame of the last readying
    bool ready_crosshair_ = true;        // onstart shows the crosshair at its end
    bool separate_action_gate_ = false;  // grenade and melee are gated by canfire2
    bool manual_reload_ = true;          // "Reload" held reloads by hand
    PlayerLink playercontrol_;
    int64_t ready_frame_ = -1;  // the frame of the last readying, for classes that ready once a frame
    bool readied_before_ = false;
};

// Registers a field declared in Firearm under a firearm class, unless the class is without it.
template <class T, class M>
void FirearmField(engine::ClassBuilder<T>& c, std::string name, M Firearm::*member,
                  std::initializer_list<std::string_view> absent = {}) {
    for (std::string_view a : absent)
        if (a == name) return;
    c.field(std::move(name), static_cast<M T::*>(member));
}

// The magazine gun's reload fields, for the classes that have them.
template <class T>
void RegisterMagazine(engine::ClassBuilder<T>& c, std::initializer_list<std::string_view> absent = {}) {
    FirearmField(c, "fireAnimSpeed", &Firearm::fireAnimSpeed, absent);
    FirearmField(c, "reloadAnim", &Firearm::reloadAnim, absent);
    FirearmField(c, "reloadSound", &Firearm::reloadSound, absent);
    FirearmField(c, "clipShell", &Firearm::clipShell, absent);
}

// The fields and operations every firearm class registers (less those in `absent`); each class adds
// its own.
template <class T>
void RegisterFirearm(engine::ClassBuilder<T>& c, std::initializer_list<std::string_view> absent = {}) {
    FirearmField(c, "normalposition", &Firearm::normalposition, absent);
    FirearmField(c, "aimposition", &Firearm::aimposition, absent);
    FirearmField(c, "retractPos", &Firearm::retractPos, absent);
    FirearmField(c, "aimFOV", &Firearm::aimFOV, absent);
    FirearmField(c, "normalFOV", &Firearm::normalFOV, absent);
    FirearmField(c, "weaponnormalFOV", &Firearm::weaponnormalFOV, absent);
    FirearmField(c, "weaponaimFOV", &Firearm::weaponaimFOV, absent);
    FirearmField(c, "speed", &Firearm::speed, absent);
    FirearmField(c, "myAudioSource", &Firearm::myAudioSource, absent);
    FirearmField(c, "fireAudioSource", &Firearm::fireAudioSource, absent);
    FirearmField(c, "emptySound", &Firearm::emptySound, absent);
    FirearmField(c, "fireSound", &Firearm::fireSound, absent);
    FirearmField(c, "readySound", &Firearm::readySound, absent);
    FirearmField(c, "projectilecount", &Firearm::projectilecount, absent);
    FirearmField(c, "inaccuracy", &Firearm::inaccuracy, absent);
    FirearmField(c, "spreadNormal", &Firearm::spreadNormal, absent);
    FirearmField(c, "spreadAim", &Firearm::spreadAim, absent);
    FirearmField(c, "force", &Firearm::force, absent);
    FirearmField(c, "damage", &Firearm::damage, absent);
    FirearmField(c, "range", &Firearm::range, absent);
    FirearmField(c, "recoil", &Firearm::recoil, absent);
    FirearmField(c, "fireAnim", &Firearm::fireAnim, absent);
    FirearmField(c, "readyAnim", &Firearm::readyAnim, absent);
    FirearmField(c, "hideAnim", &Firearm::hideAnim, absent);
    FirearmField(c, "shell", &Firearm::shell, absent);
    FirearmField(c, "shellPos", &Firearm::shellPos, absent);
    FirearmField(c, "shellejectdelay", &Firearm::shellejectdelay, absent);
    FirearmField(c, "ammo", &Firearm::ammo, absent);
    FirearmField(c, "currentammo", &Firearm::currentammo, absent);
    FirearmField(c, "clipSize", &Firearm::clipSize, absent);
    FirearmField(c, "muzzle", &Firearm::muzzle, absent);
    FirearmField(c, "muzzlesmoke", &Firearm::muzzlesmoke, absent);
    FirearmField(c, "weaponcamera", &Firearm::weaponcamera, absent);
    FirearmField(c, "recoilCamera", &Firearm::recoilCamera, absent);
    FirearmField(c, "runXrotation", &Firearm::runXrotation, absent);
    FirearmField(c, "runYrotation", &Firearm::runYrotation, absent);
    FirearmField(c, "runposition", &Firearm::runposition, absent);
    FirearmField(c, "nextField", &Firearm::nextField, absent);
    FirearmField(c, "weaponnextfield", &Firearm::weaponnextfield, absent);
    FirearmField(c, "wantedrotation", &Firearm::wantedrotation, absent);
    FirearmField(c, "canaim", &Firearm::canaim, absent);
    FirearmField(c, "canfire", &Firearm::canfire, absent);
    FirearmField(c, "canreload", &Firearm::canreload, absent);
    FirearmField(c, "retract", &Firearm::retract, absent);
    FirearmField(c, "isreloading", &Firearm::isreloading, absent);
    FirearmField(c, "grenadethrower", &Firearm::grenadethrower, absent);
    FirearmField(c, "meleeweapon", &Firearm::meleeweapon, absent);
    FirearmField(c, "rayfirer", &Firearm::rayfirer, absent);
    FirearmField(c, "player", &Firearm::player, absent);
    FirearmField(c, "weaponfirer", &Firearm::weaponfirer, absent);
    FirearmField(c, "inventory", &Firearm::inventory, absent);
    FirearmField(c, "myanimation", &Firearm::myanimation, absent);
    c.op("onstart", static_cast<void (T::*)()>(&Firearm::onstart));
    c.op("doNormal", static_cast<void (T::*)()>(&Firearm::doNormal));
    c.op("doRetract", static_cast<void (T::*)()>(&Firearm::doRetract));
    c.op("pickAmmo", static_cast<void (T::*)(int)>(&Firearm::pickAmmo));
    c.op("fire", static_cast<void (T::*)()>(&Firearm::fire));
    c.op("reload", static_cast<void (T::*)()>(&Firearm::reload));
}
