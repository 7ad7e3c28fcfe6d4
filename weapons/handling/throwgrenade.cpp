/*
 * Takes a grenade out of the inventory at once but releases the projectile only after a delay.
 * Between the two, holding_ marks the grenade as owed: on_disable gives it back while the mark is
 * set, and the routine clears the mark on release.
 */
#include "weapons/handling/throwgrenade.h"

#include "common/shared.h"
#include "engine/physics/rigidbody.h"
#include "weapons/handling/weaponselector.h"

NS_REGISTER(throwgrenade) {
    c.field("throwforce", &throwgrenade::throwforce);
    c.field("ejectdelay", &throwgrenade::ejectdelay);
    c.field("projectile", &throwgrenade::projectile);
    c.field("throwSound", &throwgrenade::throwSound);
    c.field("myAudioSource", &throwgrenade::myAudioSource);
    c.field("player", &throwgrenade::player);
    c.op("throwstuff", &throwgrenade::throwstuff);
}

void throwgrenade::awake() {
    myanimation = get_component<engine::Animation>();
}

void throwgrenade::throwstuff() {
    if (!engine::alive(player)) player = engine::find_object("playerController");
    if (!inventory && player) inventory = player->get_component<weaponselector>();
    // A throw animation still playing blocks the next throw, before any grenade is taken.
    if (myanimation && myanimation->is_playing()) return;
    if (!engine::alive(inventory) || inventory->grenade <= 0) return;
    inventory->grenade -= 1;
    holding_ = true;
    start_routine("throwprojectile", throwprojectile(ejectdelay));
    if (myAudioSource) {
        myAudioSource->set_clip(throwSound);
        myAudioSource->pitch = RandomPitch();
        myAudioSource->play();
    }
    if (myanimation) myanimation->play("throwAnim");
}

void throwgrenade::on_disable() {
    if (!holding_) return;
    holding_ = false;
    if (engine::alive(inventory)) inventory->grenade += 1;
}

engine::Routine throwgrenade::throwprojectile(float waitTime) {
    co_await engine::wait_seconds(waitTime);
    // Cleared before the projectile appears, so that being put away from now on refunds nothing.
    holding_ = false;
    engine::GameObject* thrown =
        engine::instantiate(projectile, transform().position(), transform().rotation());
    co_await engine::next_frame();
    if (!engine::alive(thrown)) co_return;
    // In the projectile's own axes: a throwforce of 200 gives 50 up and 200 forward.
    if (auto* rb = thrown->get_component<engine::Rigidbody>())
        rb->add_relative_force(engine::math::Vec3(0, 0.25f * throwforce, throwforce),
                               engine::ForceMode::Force);
}
