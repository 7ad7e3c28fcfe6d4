/*
 * Moves the view and the pose each frame, then swings on the trigger unless the bat is being put
 * away.
 */
#include "weapons/family/baseballbat.h"

#include "weapons/family/weaponmotion.h"

NS_REGISTER(baseballbat) {
    RegisterSwingWeapon(c);
    c.field("readyAnim", &baseballbat::readyAnim);
    c.field("hideAnim", &baseballbat::hideAnim);
    c.field("canfire", &baseballbat::canfire);
    c.op("doRetract", &baseballbat::doRetract);
    c.op("fire", &baseballbat::fire);
}

void baseballbat::onstart() {
    if (!FirstReadyThisFrame(ready_frame_)) return;
    begin_ready();
    if (myanimation && readyAnim) myanimation->play(readyAnim);
    canfire = true;
}

void baseballbat::doRetract() {
    if (myanimation && hideAnim) myanimation->play(hideAnim);
}

void baseballbat::update() {
    view_step();
    // Worked out afresh each frame from retract, so a value set elsewhere, even the one from
    // onstart(), lasts only until the next update.
    canfire = !retract;
    pose_step(5 * engine::Time::delta_time());
    grenade_step();
    if (Pulled("Fire1") && canfire) fire();
}

void baseballbat::fire() {
    swing(fireAnimsA);
}
