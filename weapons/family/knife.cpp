/*
 * Runs a two-grip melee weapon on top of the shared swing base. isA is the state that ties it
 * together: it selects the swing list, the put-away clip and the switch clip, and each draw resets
 * it.
 */
#include "weapons/family/knife.h"

#include "weapons/family/weaponmotion.h"

NS_REGISTER(knife) {
    RegisterSwingWeapon(c);
    c.field("fireAnimsB", &knife::fireAnimsB);
    c.field("hideA", &knife::hideA);
    c.field("hideB", &knife::hideB);
    c.field("readytoA", &knife::readytoA);
    c.field("readytoB", &knife::readytoB);
    c.field("switchA", &knife::switchA);
    c.field("switchB", &knife::switchB);
    c.field("isA", &knife::isA);
    c.op("doRetract", &knife::doRetract);
    c.op("doswitch", &knife::doswitch);
    c.op("fire", &knife::fire);
}

void knife::onstart() {
    if (!FirstReadyThisFrame(ready_frame_)) return;
    begin_ready();
    if (myanimation && readytoA) myanimation->play(readytoA);
    isA = true;
}

void knife::doRetract() {
    const engine::AnimationClip* hide = isA ? hideA : hideB;
    if (myanimation && hide) myanimation->play(hide);
}

void knife::update() {
    view_step();
    grenade_step();
    pose_step(2 * step_);
    // Switching comes first, so when both inputs act in one frame the swing is picked from the new
    // grip's list.
    if (Pulled("Aim")) doswitch();
    if (Pulled("Fire1")) fire();
}

// The clip is named after the grip being entered: leaving A plays switchB. The grip changes even
// if that clip is missing.
void knife::doswitch() {
    if (!myanimation || myanimation->is_playing()) return;
    const engine::AnimationClip* to = isA ? switchB : switchA;
    if (to) {
        myanimation->set_clip(to);
        myanimation->play();
    }
    if (myAudioSource) {
        myAudioSource->set_clip(readySound);
        myAudioSource->loop = false;
        myAudioSource->volume = 1;
        myAudioSource->play();
    }
    isA = !isA;
}

void knife::fire() {
    swing(isA ? fireAnimsA : fireAnimsB);
}
