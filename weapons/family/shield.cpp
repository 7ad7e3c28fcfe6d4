/*
 * Turns the "Aim" control into a guard state: the pose hooks set isguarding, ready_pose() derives
 * canfire from it, and update() compares it with lastguarding to start doguard() once per change.
 */
#include "weapons/family/shield.h"

#include "weapons/family/weaponmotion.h"

NS_REGISTER(shield) {
    RegisterFirearm(c, {"aimposition", "aimFOV", "weaponaimFOV"});
    RegisterMagazine(c);
    c.field("guardAnim", &shield::guardAnim);
    c.field("unguardAnim", &shield::unguardAnim);
    FirearmField(c, "canfire2", &Firearm::canfire2);
    c.field("isguarding", &shield::isguarding);
    c.field("lastguarding", &shield::lastguarding);
}

shield::shield() {
    recoil = 5;
    separate_action_gate_ = true;
}

void shield::update() {
    Firearm::update();
    // lastguarding is stored below even when doguard() leaves early because of a reload, so a
    // change made during a reload is not replayed when the reload ends.
    if (isguarding != lastguarding) start_routine("doguard", doguard(isguarding));
    lastguarding = isguarding;
}

void shield::ready_pose() {
    isguarding = Pulled("Aim") && canaim;
    canfire = !isguarding;
    wantedrotation = engine::math::Vec3(0.0f);
    inaccuracy = spreadNormal;
    MoveToward(transform(), normalposition, step_);
    nextField = normalFOV;
    weaponnextfield = weaponnormalFOV;
}

void shield::on_pose(Pose) {
    // Retracted or running: the shield comes down.
    isguarding = false;
}

engine::Routine shield::doguard(bool raising) {
    if (isreloading) co_return;
    const engine::AnimationClip* clip = raising ? guardAnim : unguardAnim;
    play_clip(clip);
    co_await engine::wait_seconds(clip_length(clip));
}
