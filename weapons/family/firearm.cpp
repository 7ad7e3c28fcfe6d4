/*
 * Drives a gun from draw to empty click. A draw goes through onstart, begin_ready and play_ready;
 * from then on update runs its steps in a fixed order, because later ones read what earlier ones
 * set: pose_step chooses position, spread, zoom and canfire, empty_step may withdraw canfire, and
 * crosshair_step ends the frame before the trigger is read. Reloads, throws and strikes are timed
 * routines that steer those steps through isreloading, retract, canaim and the action gate.
 */
#include "weapons/family/firearm.h"

#include <algorithm>

#include "common/shared.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particlesystem.h"
#include "weapons/family/weaponmotion.h"

namespace {
constexpr float kMuzzleFlash = 0.05f;  // seconds
const engine::math::Vec3 kShellForce{60, 70, 0};
const engine::math::Vec3 kShellTorque{500, 20, 800};

// The length of the default clip of an auxiliary child's animation: how long its action takes.
float default_clip_length(const engine::Animation* anim) {
    // Zero without an animation or clip, so the wait for a throw or strike is zero too and its
    // flags are given back.
    return anim && anim->clip() ? anim->clip()->length() : 0.0f;
}
}  // namespace

void Firearm::awake() {
    FindRigLinks(transform(), &player, &weaponcamera, &recoilCamera);
    if (rayfirer) weaponfirer = rayfirer->game_object().get_component<raycastfire>();
    playercontrol_.bind(player ? &player->game_object() : nullptr);
    myanimation = get_component<engine::Animation>();
}

void Firearm::start() {
    clipSize = currentammo;
    nextField = normalFOV;
    weaponnextfield = weaponnormalFOV;
    // Readied already this frame by the selector's "doNormal": stopping its draw now would hold the
    // weapon at the draw's first pose. (The launchers note their readying in ready_frame_.)
    const int64_t now = engine::Time::frame_count();
    if (readied_frame_ == now || ready_frame_ == now) return;
    if (myanimation) myanimation->stop();
    onstart();
}

void Firearm::on_disable() {
    // The timed sequences stop with the object: a reload, throw or strike cut short must not leave
    // the selector, the player or this weapon locked. The cartridges a reload has moved so far stay
    // moved; the rest of it is dropped.
    if (isreloading) {
        // begin_reload_flags takes these locks together with isreloading, so when the flag is down
        // there is no reload lock to release.
        isreloading = false;
        if (engine::alive(inventory)) inventory->canswitch = true;
        playercontrol_.set_canclimb(true);
    }
    retract = false;
    canaim = canfire = canreload = true;
}

int Firearm::weapon_number() const {
    return engine::alive(inventory) ? inventory->WeaponNumberOf(game_object()) : -1;
}

void Firearm::store_reserve() {
    if (!engine::alive(inventory)) return;
    const int slot = weapon_number();
    if (slot >= 0)
        inventory->UpdateWeaponAmmo(slot, ammo);
    else
        inventory->UpdateCurrentWeaponAmmo(ammo);
}

bool Firearm::trigger_pulled() const {
    return Pulled("Fire1") && !(engine::alive(inventory) && inventory->TriggerSpent());
}

void Firearm::doRetract() {
    if (myanimation && hideAnim) myanimation->play(hideAnim);
}

bool Firearm::begin_ready() {
    if (myAudioSource) myAudioSource->stop();
    if (fireAudioSource) fireAudioSource->stop();
    if (!weaponfirer && rayfirer) weaponfirer = rayfirer->game_object().get_component<raycastfire>();
    if (weaponfirer) {
        weaponfirer->range = range;
        weaponfirer->force = force;
        weaponfirer->damage = damage;
        weaponfirer->projectilecount = projectilecount;
        weaponfirer->inaccuracy = inaccuracy;
    }
    if (!inventory && player) {
        inventory = player->game_object().get_component<weaponselector>();
        if (inventory) {
            const int slot = weapon_number();
            if (slot < 0) {
                inventory->InitCurrentWeaponAmmo(ammo);
            } else {
                // The slot may hold ammunition picked up before the weapon was first drawn.
                const bool counted = inventory->WeaponAmmo(slot) >= 0;
                inventory->InitWeaponAmmo(slot, ammo);
                if (counted) ammo = inventory->WeaponAmmo(slot);
            }
        }
    } else if (readied_before_ && engine::alive(inventory)) {
        // Ammunition picked up while the weapon was away is in its slot: take the reserve up again.
        const int slot = weapon_number();
        // A negative count means the slot has no figure, and the weapon keeps its own. Put away
        // with 40 and topped up to 70 meanwhile, it comes back with 70.
        if (slot >= 0 && inventory->WeaponAmmo(slot) >= 0) ammo = inventory->WeaponAmmo(slot);
    }
    readied_before_ = true;
    // A throw or strike cut short by putting the weapon away leaves nothing out or held.
    retract = false;
    // setMelee refuses to start while its child is active, so one left out would block later
    // strikes.
    for (engine::Transform* aux : {grenadethrower, meleeweapon})
        if (aux && aux->game_object().active_self()) aux->game_object().set_active(false);
    if (!playercontrol_.bound() && player) playercontrol_.bind(&player->game_object());
    if (inventory) inventory->showAIM(false);
    if (myanimation) myanimation->stop();
    if (isreloading) {
        // Hiding the weapon stopped its reload half-way; it starts again from the beginning.
        isreloading = false;
        reload();
        return true;
    }
    return false;
}

bool Firearm::readied_this_frame() {
    if (readied_frame_ == engine::Time::frame_count()) return true;
    readied_frame_ = engine::Time::frame_count();
    return false;
}

void Firearm::onstart() {
    if (readied_this_frame()) return;
    if (begin_ready()) return;
    // A reload cut short can leave the magazine hidden, because deactivateShell stopped before
    // showing it again.
    if (clipShell) clipShell->game_object().set_active(true);
    play_ready();
    if (inventory && ready_crosshair_) inventory->showAIM(true);
}

// No new shot starts while a clip is playing. An empty magazine is not checked here: update runs
// empty_step first, which asks for a reload or clears canfire.
void Firearm::fire() {
    if (animating()) return;
    kick();
    start_routine("flashthemuzzle", flashthemuzzle());
    shoot_rays();
    play_shot_sound();
    play_fire_anim(fireAnim);
    currentammo -= 1;
    eject_case();
    // While the fire clip plays this call returns at once; with a reserve left, empty_step asks
    // again every frame until the reload can start.
    if (currentammo <= 0) reload();
}

void Firearm::reload() {
    if (animating() || !canreload || isreloading) return;
    const float t = clip_length(reloadAnim);
    start_routine("setreload", setreload(t));
    // Half the clip matches setreload's default split, so the magazine reappears as the cartridges
    // arrive: after 1 second of a 2-second clip.
    start_routine("deactivateShell", deactivateShell(t * 0.5f));
    play_on(myAudioSource, reloadSound);
    play_clip(reloadAnim);
}

void Firearm::begin_reload_flags() {
    playercontrol_.set_canclimb(false);
    if (inventory) inventory->canswitch = false;
    isreloading = true;
    canaim = false;
}

void Firearm::end_reload_flags() {
    isreloading = false;
    canaim = true;
    if (inventory) inventory->canswitch = true;
    playercontrol_.set_canclimb(true);
}

void Firearm::transfer(int oldammo) {
    // A reload takes up to a whole magazine from the reserve; what was left in the magazine is lost.
    const int taken = std::min(clipSize, ammo);
    // With clipSize 20, a reserve of 50 and 7 left in the magazine, taken is 20: the magazine
    // holds 20 and the reserve 30. With a reserve of 12 the magazine gets 12 and the reserve drops
    // to 0.
    currentammo = clipSize - oldammo > clipSize ? clipSize - oldammo : taken;
    ammo -= taken;
    store_reserve();
}

// The share of waitTime that passes before the transfer is given by before. Of 2 seconds at 0.5,
// the cartridges move after 1 and the flags clear after 2; at 0.6 the cartridges move after 1.2.
engine::Routine Firearm::setreload(float waitTime, float before) {
    begin_reload_flags();
    const int oldammo = currentammo;
    co_await engine::wait_seconds(waitTime * before);
    transfer(oldammo);
    co_await engine::wait_seconds(waitTime * (1 - before));
    end_reload_flags();
}

engine::Routine Firearm::deactivateShell(float waitTime) {
    if (!clipShell) co_return;
    clipShell->game_object().set_active(false);
    co_await engine::wait_seconds(waitTime);
    clipShell->game_object().set_active(true);
}

void Firearm::play_ready() {
    play_on(myAudioSource, readySound);
    if (myanimation && readyAnim) myanimation->play(readyAnim);
    canaim = canfire = true;
}

// Loop and volume are set on every use, so a source left looping or turned down by an earlier
// sound still plays this clip once at full volume.
void Firearm::play_on(engine::AudioSource* source, const engine::AudioClip* clip) {
    if (!source) return;
    source->set_clip(clip);
    source->loop = false;
    source->volume = 1;
    source->play();
}

void Firearm::play_clip(const engine::AnimationClip* clip) {
    if (myanimation && clip) myanimation->play(clip);
}

void Firearm::play_fire_anim(const engine::AnimationClip* clip) {
    if (!myanimation || !clip) return;
    // The speed belongs to the clip's state and also shortens the gap between shots, since fire
    // waits for the clip: at 1.1, a 0.55-second clip is over in 0.5.
    if (engine::AnimationState* s = myanimation->state(clip)) s->speed = fireAnimSpeed;
    myanimation->play(clip);
}

float Firearm::clip_length(const engine::AnimationClip* clip) {
    if (!clip) return 0;
    engine::AnimationState* s = myanimation ? myanimation->state(clip) : nullptr;
    return s ? s->length() : clip->length();
}

void Firearm::update() {
    if (manual_reload_) manual_reload_step();
    step_ = speed * engine::Time::delta_time();
    // pose_step picks the spread later in the frame, so the hit scan works with the previous
    // frame's value: a shot in the frame aiming begins still scatters by spreadNormal.
    if (weaponfirer) weaponfirer->inaccuracy = inaccuracy;
    view_step();
    after_view_step();
    if (inventory) inventory->currentammo = currentammo;
    grenade_and_melee_step();
    pose_step();
    rotation_step();
    after_rotation_step();
    empty_step();
    if (!crosshair_step()) return;
    if (trigger_pulled()) fire();
}

void Firearm::manual_reload_step() {
    // A full magazine and an empty reserve are turned away here because reload itself checks
    // neither.
    if (engine::Input::get_button("Reload") && currentammo != clipSize && ammo > 0) reload();
}

void Firearm::view_step() {
    ApproachFieldsOfView(nextField, weaponcamera, weaponnextfield);
}

void Firearm::grenade_and_melee_step() {
    const float now = engine::Time::time_since_level_load();
    // The time of the last throw is kept in the selector, not in the gun. The gate still has the
    // value left by the previous frame, as pose_step has not run yet.
    if (engine::Input::get_button("ThrowGrenade") && !animating() && inventory && inventory->grenade >= 1 &&
        action_gate() && now > inventory->lastGrenade + kGrenadeInterval) {
        inventory->lastGrenade = now;
        start_routine("setThrowGrenade", setThrowGrenade());
    }
    if (engine::Input::get_button("Melee") && !animating() && action_gate())
        start_routine("setMelee", setMelee());
}

void Firearm::pose_step() {
    engine::Transform& t = transform();
    // Retracting outranks running and aiming. canaim stays false until the throw or strike routine
    // restores it, while canfire comes back through ready_pose.
    if (retract) {
        canaim = canfire = false;
        MoveToward(t, retractPos, retract_step());
        nextField = normalFOV;
        weaponnextfield = weaponnormalFOV;
        on_pose(Pose::Retracted);
        return;
    }
    if (playercontrol_.running()) {
        canfire = false;
        MoveToward(t, runposition, step_);
        wantedrotation = engine::math::Vec3(runXrotation, runYrotation, 0);
        nextField = normalFOV;
        weaponnextfield = weaponnormalFOV;
        on_pose(Pose::Running);
        return;
    }
    ready_pose();
}

void Firearm::ready_pose() {
    engine::Transform& t = transform();
    // Granted afresh each frame; empty_step must come later, or an empty gun without a reserve
    // would get its shot back.
    canfire = true;
    wantedrotation = engine::math::Vec3(0.0f);
    if (Pulled("Aim") && canaim) {
        inaccuracy = spreadAim;
        MoveToward(t, aimposition, step_);
        recoil_rule(Pose::Aiming);
        weaponnextfield = weaponaimFOV;
        nextField = aimFOV;
        on_pose(Pose::Aiming);
    } else {
        inaccuracy = spreadNormal;
        MoveToward(t, normalposition, step_);
        nextField = normalFOV;
        weaponnextfield = weaponnormalFOV;
        recoil_rule(Pose::Hip);
        on_pose(Pose::Hip);
    }
}

void Firearm::rotation_step() {
    engine::Transform& t = transform();
    TurnToward(t, wantedrotation, 3 * step_);
}

void Firearm::empty_step() {
    if (currentammo > 0) return;
    if (ammo > 0) {
        // No click starts here, so the reload is armed again: ammunition that arrives in the frame
        // right after a click would otherwise leave the gun unable to reload for good.
        canreload = true;
        reload();
        return;
    }
    canfire = canreload = false;
    // The is_playing test keeps a held trigger from starting the click anew every frame. canreload
    // stays down only for the frame in which a click is due.
    if (Pulled("Fire1") && myAudioSource && !myAudioSource->is_playing())
        myAudioSource->play_one_shot(emptySound);
    else
        canreload = true;
}

bool Firearm::crosshair_step() {
    if (isreloading || !canfire) {
        if (inventory) inventory->showAIM(false);
        return false;
    }
    if (inventory) inventory->showAIM(crosshair_shown());
    return true;
}

// Nothing here moves the gun back: pose_step does that by pulling it toward its pose. At speed 1,
// the largest default kick of 0.05 is made good in about 0.05 seconds.
void Firearm::kick(float zmin, float zmax) {
    engine::Transform& t = transform();
    engine::math::Vec3 p = t.local_position();
    p.z += engine::Random::range(zmin, zmax);
    t.set_local_position(p);
    SendRecoil(recoilCamera, recoil);
}

void Firearm::shoot_rays(engine::Transform* from) {
    if (!weaponfirer) return;
    weaponfirer->currentmuzzle = from;
    weaponfirer->fire();
}

void Firearm::play_shot_sound(engine::AudioSource* source, float pitch) {
    if (!source) return;
    source->set_clip(fireSound);
    source->pitch = pitch > 0 ? pitch : RandomPitch();
    source->play();
}

engine::Routine Firearm::flash(engine::Transform* flashobject, engine::Transform* smokeobject) {
    // Smoke comes before the flash check, so a gun without a flash object still smokes.
    if (smokeobject)
        if (auto* smoke = smokeobject->game_object().get_component<engine::ParticleSystem>()) smoke->emit(1);
    if (!flashobject) co_return;
    flashobject->set_local_euler_angles(engine::math::Vec3(0, 0, engine::Random::range(0.0f, 360.0f)));
    flashobject->game_object().set_active(true);
    co_await engine::wait_seconds(kMuzzleFlash);
    flashobject->game_object().set_active(false);
}

engine::Routine Firearm::ejectfrom(engine::Transform* port, float waitTime) {
    co_await engine::wait_seconds(waitTime);
    if (!shell || !port) co_return;
    engine::GameObject* copy = engine::instantiate(shell, port->position(), port->rotation());
    co_await engine::next_frame();
    // The case has existed for a frame before it is pushed and may have been destroyed in that
    // time.
    if (!engine::alive(copy)) co_return;
    if (auto* rb = copy->get_component<engine::Rigidbody>()) {
        rb->add_relative_force(kShellForce, engine::ForceMode::Force);
        rb->add_relative_torque(kShellTorque, engine::ForceMode::Force);
    }
    const float turn = engine::Random::range(-90.0f, 90.0f);
    copy->transform().set_rotation(transform().local_rotation() *
                                   engine::math::angle_axis(turn, engine::math::up()));
}

// retract makes pose_step hold the gun at retractPos while the thrower's clip runs; the gate stays
// shut just as long, so no second throw or strike overlaps it.
engine::Routine Firearm::setThrowGrenade() {
    action_gate() = false;
    retract = true;
    co_await engine::wait_seconds(default_clip_length(StartAuxiliary(grenadethrower, "throwstuff")));
    retract = false;
    canaim = action_gate() = true;
    if (grenadethrower) grenadethrower->game_object().set_active(false);
}

engine::Routine Firearm::setMelee() {
    // Leaves before touching a flag, so a strike asked for during another cannot disturb that
    // one's gate or pose.
    if (!meleeweapon || meleeweapon->game_object().active_in_hierarchy()) co_return;
    retract = true;
    action_gate() = false;
    co_await engine::wait_seconds(default_clip_length(StartAuxiliary(meleeweapon, "melee")));
    retract = false;
    canaim = action_gate() = true;
    meleeweapon->game_object().set_active(false);
}
