#include "player/pushbodies.h"

#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

NS_REGISTER(pushbodies) {
    c.field("pushPower", &pushbodies::pushPower);
}

void pushbodies::on_controller_hit(const engine::ControllerHit& hit) {
    engine::Rigidbody* body = hit.rigidbody;
    if (!engine::alive(body) || body->is_kinematic()) return;
    // A move that points steeply down is the player standing or landing on the body.
    if (hit.move_direction.y < -0.3f) return;
    body->set_velocity(engine::math::Vec3(hit.move_direction.x, 0, hit.move_direction.z) * pushPower);
}
