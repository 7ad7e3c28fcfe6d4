#include "player/smoothlookat.h"

#include "common/shared.h"

NS_REGISTER(smoothLookAt) {
    c.field("target", &smoothLookAt::target);
    c.field("damping", &smoothLookAt::damping);
}

void smoothLookAt::late_update() {
    if (!engine::alive(target)) return;
    engine::Transform& t = transform();
    const engine::math::Quat wanted = engine::math::look_rotation(target->position() - t.position());
    // damping / 60 of the turn every 1/60 s, as steady at any frame rate.
    const float f = SteadyFraction(engine::Time::delta_time() * damping, engine::Time::delta_time());
    t.set_rotation(engine::math::slerp(t.rotation(), wanted, f));
}
