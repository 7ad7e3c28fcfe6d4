/*
 * Turns one trigger into two actions: place a bomb, then detonate it. update picks the action from
 * bombready, and the routines setbomb, setfire and setreload carry the bomb from hand to surface,
 * to detonation, to the next one from the reserve. bombInstance points at the placed bomb and
 * bombready says that a pull should detonate; setbomb sets both and setfire clears both. Since
 * putting the weapon away can stop a routine midway, onstart rebuilds bombready from bombInstance
 * and releases the holds of a broken reload.
 */
#include "weapons/family/remoter.h"

#include <algorithm>

#include "common/shared.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "weapons/family/weaponmotion.h"
#include "weapons/handling/remotebomb.h"

NS_REGISTER(remoter) {
    RegisterFirearm(c, {NS_NO_HITSCAN, NS_NO_CASES, "muzzle", "muzzlesmoke", "aimposition", "recoil",
                        "recoilCamera", "canaim"});
    RegisterMagazine(c, {"fireAnimSpeed", "reloadAnim", "clipShell"});
    c.field("placeSound", &remoter::placeSound);
    c.field("placeAnim", &remoter::placeAnim);
    c.field("mask", &remoter::mask);
    c.field("handbomb", &remoter::handbomb);
    c.field("bombtemplate", &remoter::bombtemplate);
    c.field("bombposition", &remoter::bombposition);
    c.field("bombInstance", &remoter::bombInstance);
    c.field("bombready", &remoter::bombready);
    c.op("placebomb", &remoter::placebomb);
}

namespace {
constexpr float kStickReach = 2.0f;  // units ahead a placed bomb sticks to a surface
}

remoter::remoter() {
    manual_reload_ = false;
}

void remoter::start() {
    bombready = false;
    Firearm::start();
}

void remoter::onstart() {
    if (!FirstReadyThisFrame(ready_frame_)) return;
    if (myAudioSource) myAudioSource->stop();
    if (fireAudioSource) fireAudioSource->stop();
    // The bomb may have been destroyed while the weapon was away, so the pointer is checked before
    // bombready is derived from it.
    if (!engine::alive(bombInstance)) bombInstance = nullptr;
    // A bomb left placed while the weapon was away can still be detonated; the hand shows a bomb only
    // when it holds one.
    bombready = bombInstance != nullptr;
    if (handbomb) handbomb->game_object().set_active(currentammo >= 1);
    if (!inventory && player) {
        inventory = player->game_object().get_component<weaponselector>();
        if (inventory) inventory->InitCurrentWeaponAmmo(ammo);
    }
    if (!playercontrol().bound() && player) playercontrol().bind(&player->game_object());
    if (inventory) inventory->showAIM(false);
    if (myanimation) myanimation->stop();
    if (reloading_) {
        // Putting the weapon away stopped the reload: switching and climbing come back, and a reload
        // that had not yet brought its bomb starts again.
        reloading_ = false;
        if (inventory) inventory->canswitch = true;
        playercontrol().set_canclimb(true);
        // setreload raises the count half-way, so a short hand shows that the bomb had not
        // arrived. reload plays the ready animation itself, hence the return before the lines
        // below.
        if (currentammo < clipSize && ammo >= 1) {
            reload();
            return;
        }
    }
    play_on(myAudioSource, readySound);
    if (myanimation && readyAnim) myanimation->play(readyAnim);
}

void remoter::update() {
    // Set before pose(), which measures its movement with it; pose() in turn chooses
    // wantedrotation ahead of the rotation step.
    step_ = speed * engine::Time::delta_time();
    view_step();
    if (inventory) inventory->currentammo = currentammo;
    grenade_and_melee_step();
    pose();
    rotation_step();
    // Only the pointer is dropped here. bombready stays set, so the next pull still goes through
    // setfire, detonates nothing and fetches the next bomb.
    if (bombInstance && !engine::alive(bombInstance)) bombInstance = nullptr;
    if (ammo <= 0) {
        canreload = false;
        // The empty click is for a player with nothing left at all: no reserve, no bomb in the
        // hand and none waiting for the detonator.
        if (Pulled("Fire1") && !bombready && currentammo <= 0 && myAudioSource &&
            !myAudioSource->is_playing())
            myAudioSource->play_one_shot(emptySound);
    } else {
        canreload = true;
    }
    if (!Pulled("Fire1")) return;
    // bombready alone decides what a pull means. It goes true only at the end of setbomb, so a
    // pull during the placing lands in placebomb, which turns it away.
    if (bombready)
        fire();
    else
        placebomb();
}

void remoter::pose() {
    engine::Transform& t = transform();
    // Retracting moves at twice the step and leaves wantedrotation as the last pose set it.
    if (retract) {
        MoveToward(t, retractPos, 2 * step_);
    } else if (playercontrol().running()) {
        MoveToward(t, runposition, step_);
        wantedrotation = engine::math::Vec3(runXrotation, runYrotation, 0);
    } else {
        wantedrotation = engine::math::Vec3(0.0f);
        MoveToward(t, normalposition, step_);
    }
}

void remoter::placebomb() {
    // Only a bomb in the hand can be placed, and only one waits for the detonator at a time.
    if (animating() || currentammo < 1 || bombInstance || is_routine_running("setbomb")) return;
    // Without a place animation the length is 0, and both halves of setbomb pass without a delay.
    const float length = placeAnim ? clip_length(placeAnim) : 0.0f;
    start_routine("setbomb", setbomb(length));
    if (fireAudioSource) {
        fireAudioSource->set_clip(placeSound);
        fireAudioSource->pitch = RandomPitch();
        fireAudioSource->play();
    }
    if (myanimation && placeAnim) myanimation->play(placeAnim);
}

void remoter::stick(engine::GameObject& bomb) {
    engine::Camera* eye = engine::Camera::main();
    // The ray starts at the weapon but runs along the main camera's view, so the bomb goes where
    // the player looks; without a camera the weapon's own forward is used.
    const engine::math::Vec3 along = eye ? eye->transform().forward() : transform().forward();
    engine::RaycastHit hit;
    if (!engine::Physics::raycast(transform().position(), along, kStickReach, &hit, mask) || !hit.collider)
        return;
    // A hit takes the rigidbody away, so physics no longer moves the bomb and it follows its new
    // parent. Without a hit the function has already returned and the bomb keeps its body, free to
    // fall.
    if (auto* rb = bomb.get_component<engine::Rigidbody>()) engine::destroy_immediate(rb);
    bomb.transform().set_parent(&hit.collider->game_object().transform(), true);
    // The bomb's forward axis is turned along the surface normal, so it faces straight out of the
    // wall or floor.
    bomb.transform().set_position_and_rotation(hit.point, engine::math::look_rotation(hit.normal));
}

engine::Routine remoter::setbomb(float waitTime) {
    co_await engine::wait_seconds(waitTime * 0.5f);
    if (handbomb) handbomb->game_object().set_active(false);
    // The bomb leaves the hand only now: one whose placing was cut short is still in the hand.
    currentammo -= 1;
    if (bombtemplate && bombposition) {
        // The ray is cast before the bomb exists, so that it cannot find the new bomb itself.
        engine::GameObject* bomb =
            engine::instantiate(bombtemplate, bombposition->position(), bombposition->rotation());
        stick(*bomb);
        bombInstance = &bomb->transform();
    }
    // If the weapon is put away during this second half, bombready is never set here; onstart arms
    // the bomb from bombInstance instead.
    co_await engine::wait_seconds(waitTime * 0.5f);
    bombready = true;
}

void remoter::fire() {
    if (animating() || is_routine_running("setfire")) return;
    start_routine("setfire", setfire());
}

engine::Routine remoter::setfire() {
    if (engine::alive(bombInstance))
        if (auto* bomb = bombInstance->game_object().get_component<remotebomb>()) bomb->detonate();
    // Cleared right after the detonation so that nothing later reaches for this bomb, and so that
    // placebomb accepts the next one.
    bombInstance = nullptr;
    if (fireAudioSource) {
        fireAudioSource->set_clip(fireSound);
        fireAudioSource->pitch = RandomPitch();
        fireAudioSource->play();
    }
    if (myanimation && fireAnim) myanimation->play(fireAnim);
    bombready = false;
    co_await engine::wait_seconds(clip_length(fireAnim));
    // The next bomb comes only after the detonation animation has had its time, and only if the
    // reserve holds one.
    if (ammo >= 1 && currentammo < clipSize) reload();
}

void remoter::reload() {
    if (!canreload || reloading_) return;
    start_routine("setreload", setreload(clip_length(readyAnim)));
    play_on(myAudioSource, reloadSound);
    if (myanimation && readyAnim) myanimation->play(readyAnim);
}

engine::Routine remoter::setreload(float waitTime) {
    reloading_ = true;
    playercontrol().set_canclimb(false);
    if (inventory) inventory->canswitch = false;
    const int oldammo = currentammo;
    // The bomb is shown from the start of the animation, though it is counted only half-way
    // through.
    if (handbomb) handbomb->game_object().set_active(true);
    co_await engine::wait_seconds(waitTime * 0.5f);
    // With clipSize 1, an empty hand and 3 in reserve, one bomb is taken: the hand holds 1 and the
    // reserve 2.
    const int taken = std::min(clipSize, ammo);
    currentammo = clipSize - oldammo > clipSize ? clipSize - oldammo : taken;
    ammo -= taken;
    if (inventory) inventory->UpdateCurrentWeaponAmmo(ammo);
    co_await engine::wait_seconds(waitTime * 0.5f);
    reloading_ = false;
    if (inventory) inventory->canswitch = true;
    playercontrol().set_canclimb(true);
}
