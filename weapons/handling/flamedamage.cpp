/*
 * Passes each particle collision on to the struck object as fixed damage.
 */
#include "weapons/handling/flamedamage.h"

#include "common/shared.h"

NS_REGISTER(flamedamage) {}

namespace {
constexpr float kFlameDamage = 5.0f;
}

void flamedamage::on_particle_collision(engine::GameObject& other) {
    SendDamage(other, kFlameDamage);
}
