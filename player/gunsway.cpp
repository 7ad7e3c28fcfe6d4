#include "player/gunsway.h"

#include "common/shared.h"

using engine::math::Quat;
using engine::math::Vec3;

NS_REGISTER(gunsway) {
    c.field("root", &gunsway::root);
    c.field("speed", &gunsway::speed);
    c.field("x", &gunsway::x);
    c.field("y", &gunsway::y);
    c.field("oldX", &gunsway::oldX);
    c.field("oldY", &gunsway::oldY);
}

void gunsway::start() {
    if (!engine::alive(root)) return;
    const Vec3 e = root->euler_angles();
    oldX = e.x;
    oldY = e.y;
}

void gunsway::update() {
    if (!engine::alive(root)) return;
    const Vec3 e = root->euler_angles();
    const float dt = engine::Time::delta_time();
    // The swing's target: the root's turn since the last frame, scaled down (pitch / 100, yaw / 150)
    // and taken per frame of 1/60 s, so that the same turn swings the weapon alike at any frame rate.
    const float per_frame = dt > 0 ? 1.0f / FrameFactor(dt) : 1.0f;
    x = engine::math::delta_angle(e.x, oldX) * per_frame / -100.0f;
    y = engine::math::delta_angle(e.y, oldY) * per_frame / -150.0f;
    const Quat current = transform().local_rotation();
    // Not a unit rotation; the interpolated result is normalised.
    const Quat target(current.w, x, y, current.z);
    const Quat next = engine::math::slerp(current, target, SteadyFraction(dt * speed, dt));
    if (next != current) transform().set_local_rotation(next);  // at rest the weapons stay untouched
    oldY = e.y;
    oldX = e.x;
}
