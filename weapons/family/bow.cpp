/*
 * Turns changes of aim into draws and releases, and lets the trigger shoot only while canfire is
 * set. Each frame pose() decides isaiming, update() compares it with lastaiming and starts doaim()
 * on a change, and doaim() sets canfire once its clip has run. dry_step() then deals with an empty
 * bow before the trigger is read. Grenades and melee run as routines that hold the bow away
 * through retract and bar each other through canfire2.
 */
#include "weapons/family/bow.h"

#include "engine/input/input.h"
#include "weapons/family/weaponmotion.h"

NS_REGISTER(bow) {
    RegisterLauncher(c, {NS_NO_HITSCAN, NS_NO_CASES, "muzzle", "muzzlesmoke"});
    c.field("arrow", &bow::arrow);
    c.field("aimSound", &bow::aimSound);
    c.field("aimAnim", &bow::aimAnim);
    c.field("unaimAnim", &bow::unaimAnim);
    c.field("canfire2", static_cast<bool bow::*>(&Firearm::canfire2));  // grenade and melee allowed
    c.field("isaiming", &bow::isaiming);
    c.field("lastaiming", &bow::lastaiming);
}

namespace {
// A missing animation or clip gives 0, so the routines below then wait for no clip time.
float default_clip_length(const engine::Animation* anim) {
    return anim && anim->clip() ? anim->clip()->length() : 0.0f;
}
}  // namespace

bow::bow() {
    manual_reload_ = false;
    transfer_at_ = 0.6f;
}

void bow::start() {
    lastaiming = isaiming;
    Firearm::start();
}

void bow::onstart() {
    if (!FirstReadyThisFrame(ready_frame_)) return;
    loaded_ = arrow;
    // A draw cut short by putting the bow away must not count, and an "Aim" still held when the bow
    // comes back must draw it again, so the bow is readied relaxed.
    lastaiming = false;
    if (begin_ready()) return;
    show_loaded(arrow, true);
    play_on(myAudioSource, readySound);
    canfire = false;
    if (myanimation && readyAnim) myanimation->play(readyAnim);
    canaim = true;
}

void bow::update() {
    step_ = speed * engine::Time::delta_time();
    view_step();
    if (inventory) inventory->currentammo = currentammo;
    const float now = engine::Time::time_since_level_load();
    if (engine::Input::get_button("ThrowGrenade") && !animating() && inventory && inventory->grenade >= 1 &&
        canfire2 && now > inventory->lastGrenade + kGrenadeInterval) {
        inventory->lastGrenade = now;
        start_routine("setThrowGrenade", setThrowGrenade());
    }
    if (engine::Input::get_button("Melee") && !animating() && canfire2) start_routine("setMelee", setMelee());
    pose();
    rotation_step();
    // Needs pose() to have run and lastaiming to be stored at the end of the frame. Comparing the
    // two starts the clip once per change instead of on each frame that "Aim" is held.
    if (isaiming != lastaiming && canaim) start_routine("doaim", doaim());
    dry_step();
    if (isreloading || !canfire) {
        if (inventory) inventory->showAIM(false);
    } else if (Pulled("Fire1")) {
        fire();
    }
    lastaiming = isaiming;
}

void bow::pose() {
    engine::Transform& t = transform();
    if (retract) {
        // Clearing canaim as well keeps update() from playing the relax clip while the bow moves
        // away.
        isaiming = canaim = false;
        MoveToward(t, retractPos, 5 * engine::Time::delta_time());
        nextField = normalFOV;
        weaponnextfield = weaponnormalFOV;
    } else if (playercontrol().running()) {
        // Running drops the aim and so relaxes a drawn bow. canaim is left alone, so an "Aim"
        // still held draws again after the run.
        isaiming = false;
        MoveToward(t, runposition, step_);
        wantedrotation = engine::math::Vec3(runXrotation, runYrotation, 0);
        nextField = normalFOV;
        weaponnextfield = weaponnormalFOV;
    } else {
        wantedrotation = engine::math::Vec3(0.0f);
        isaiming = Pulled("Aim") && canaim;
        MoveToward(t, isaiming ? aimposition : normalposition, step_);
        nextField = isaiming ? aimFOV : normalFOV;
        weaponnextfield = isaiming ? weaponaimFOV : weaponnormalFOV;
    }
}

void bow::dry_step() {
    if (currentammo > 0) return;
    if (ammo > 0) {
        reload();
        return;
    }
    canfire = canreload = false;
    // Waiting for the source to fall silent keeps a held trigger from starting the sound anew each
    // frame.
    if (Pulled("Fire1") && myAudioSource && !myAudioSource->is_playing())
        myAudioSource->play_one_shot(emptySound);
    else
        canreload = true;
}

engine::Routine bow::doaim() {
    if (isreloading || (myanimation && fireAnim && myanimation->is_playing(fireAnim->name()))) co_return;
    // Kept from before the wait, since isaiming can change while the clip runs.
    const bool drawing = isaiming;
    const engine::AnimationClip* clip = drawing ? aimAnim : unaimAnim;
    if (myanimation && clip) myanimation->play(clip);
    play_on(myAudioSource, aimSound);
    co_await engine::wait_seconds(clip_length(clip));
    canfire = drawing;
}

void bow::fire() {
    if (animating()) return;
    launch();
    kick();
    show_loaded(arrow, false);
    finish_shot();
}

void bow::reload() {
    if (animating() || !canreload || isreloading) return;
    // An "Aim" held through the reload is no change for update() to see, so it must be released
    // and pressed again to draw.
    canfire = false;
    Launcher::reload();
}

engine::Routine bow::setThrowGrenade() {
    canfire2 = false;
    retract = true;
    co_await engine::wait_seconds(default_clip_length(StartAuxiliary(grenadethrower, "throwstuff")));
    retract = false;
    // pose() clears canaim while retract is set and does not restore it, so without this line the
    // bow could not be drawn after a throw.
    canaim = true;
    canfire2 = true;
    if (grenadethrower) grenadethrower->game_object().set_active(false);
}

engine::Routine bow::setMelee() {
    // Leaves before touching canfire2 or retract, so a blow already under way keeps its own state.
    if (!meleeweapon || meleeweapon->game_object().active_in_hierarchy()) co_return;
    canfire2 = false;
    retract = true;
    co_await engine::wait_seconds(default_clip_length(StartAuxiliary(meleeweapon, "melee")));
    retract = false;
    canaim = true;
    canfire2 = true;
    meleeweapon->game_object().set_active(false);
}
