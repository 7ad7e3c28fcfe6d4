/*
 * Fires two guns in turn: fire() reads fireleft once, uses it to pick one side's muzzle, smoke,
 * sound, clip and case port, then flips it.
 */
#include "weapons/family/akimboshooter.h"

NS_REGISTER(akimboShooter) {
    // Each name in braces has a numbered pair below, one for each gun.
    RegisterFirearm(c, {"fireAudioSource", "fireAnim", "shellPos", "muzzle", "muzzlesmoke"});
    RegisterMagazine(c, {"clipShell"});
    c.field("fireAudioSource1", &akimboShooter::fireAudioSource1);
    c.field("fireAudioSource2", &akimboShooter::fireAudioSource2);
    c.field("fireAnim1", &akimboShooter::fireAnim1);
    c.field("fireAnim2", &akimboShooter::fireAnim2);
    c.field("shellPos1", &akimboShooter::shellPos1);
    c.field("shellPos2", &akimboShooter::shellPos2);
    c.field("muzzle1", &akimboShooter::muzzle1);
    c.field("muzzlesmoke1", &akimboShooter::muzzlesmoke1);
    c.field("muzzle2", &akimboShooter::muzzle2);
    c.field("muzzlesmoke2", &akimboShooter::muzzlesmoke2);
    c.field("fireleft", &akimboShooter::fireleft);
}

void akimboShooter::onstart() {
    if (fireAudioSource1) fireAudioSource1->stop();
    if (fireAudioSource2) fireAudioSource2->stop();
    Firearm::onstart();
}

void akimboShooter::doRetract() {
    Firearm::doRetract();
    // Both zoom targets go back to the unaimed view, so a weapon put away while aiming does not
    // leave the view zoomed.
    nextField = normalFOV;
    weaponnextfield = weaponnormalFOV;
}

void akimboShooter::fire() {
    if (animating()) return;
    kick();
    // One gun a shot: the second when fireleft is set, else the first.
    const bool second = fireleft;
    engine::Transform* from = second ? muzzle2 : muzzle1;
    start_routine(second ? "flashthemuzzle2" : "flashthemuzzle1",
                  flash(from, second ? muzzlesmoke2 : muzzlesmoke1));
    shoot_rays(from);
    play_shot_sound(second ? fireAudioSource2 : fireAudioSource1, 0);
    play_fire_anim(second ? fireAnim2 : fireAnim1);
    currentammo -= 1;
    start_routine(second ? "ejectshell2" : "ejectshell1",
                  ejectfrom(second ? shellPos2 : shellPos1, shellejectdelay));
    // A shot with fireleft false comes from the first gun and sets it true, so the next one takes
    // the second.
    fireleft = !second;
    // The shot that takes the count from 1 to 0 asks for the reload itself.
    if (currentammo <= 0) reload();
}
