/*
 * Does all its work in one pass of start: the sound first, then a sphere query whose colliders are
 * pushed and sent damage. Nothing runs afterwards; the destroy queued early on removes the object.
 */
#include "weapons/handling/explosionforce.h"

#include "common/shared.h"
#include "engine/physics/physics.h"
#include "weapons/handling/blast.h"

NS_REGISTER(explosionForce) {
    c.field("radius", &explosionForce::radius);
    c.field("power", &explosionForce::power);
    c.field("waitTime", &explosionForce::waitTime);
    c.field("damage", &explosionForce::damage);
    c.field("explodeSounds", &explosionForce::explodeSounds);
    c.field("myrotation", &explosionForce::myrotation);
}

void explosionForce::start() {
    transform().set_rotation(engine::math::euler(myrotation));
    myaudio = get_component<engine::AudioSource>();
    engine::destroy(&game_object(), waitTime);
    // With fewer than two clips the blast stays silent but still pushes and hurts.
    if (myaudio && explodeSounds.size() >= 2) {
        myaudio->set_clip(PickWithoutRepeat(explodeSounds));
        myaudio->pitch = RandomPitch();
        myaudio->play_one_shot(myaudio->clip());
    }
    const engine::math::Vec3 centre = transform().position();
    for (engine::Collider* c : engine::Physics::overlap_sphere(centre, radius)) {
        // A collider without a body skips the push and still gets the damage.
        if (engine::Rigidbody* rb = BodyOf(*c)) rb->add_explosion_force(power, centre, radius, kBlastLift);
        SendDamage(c->game_object(), damage);
    }
}
