/*
 * Each late update slerps the object's rotation towards facing a live target; damping 6 at 0.02 s
 * covers 0.12 of the remaining turn.
 */
#include "player/smoothlookat.h"

NS_REGISTER(smoothLookAt) {
    c.field("target", &smoothLookAt::target);
    c.field("damping", &smoothLookAt::damping);
}

void smoothLookAt::late_update() {
    if (!engine::alive(target)) return;
    engine::Transform& t = transform();
    const engine::math::Quat wanted = engine::math::look_rotation(target->position() - t.position());
    t.set_rotation(engine::math::slerp(t.rotation(), wanted, engine::Time::delta_time() * damping));
}
