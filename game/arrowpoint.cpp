/*
 * Looks up its target once at the start if the scene set none, then after each frame's updates
 * measures the distance and turns and resizes the marker from it.
 */
#include "game/arrowpoint.h"

NS_REGISTER(ArrowPoint) {
    c.field("Player", &ArrowPoint::Player);
    c.field("HideDistance", &ArrowPoint::HideDistance);
    c.field("dis", &ArrowPoint::dis);
    c.field("scale", &ArrowPoint::scale);
}

namespace {
constexpr float kScalePerUnit = 0.01f;
}

void ArrowPoint::start() {
    if (!Player)
        if (engine::GameObject* p = engine::find_with_tag("Player")) Player = &p->transform();
}

void ArrowPoint::late_update() {
    if (!engine::alive(Player)) return;
    const engine::math::Vec3 target = Player->position();
    dis = engine::math::distance(target, transform().position());
    // With HideDistance 25, a player 75 units away gives (75 - 25) x 0.01 = 0.5.
    scale = (dis - static_cast<float>(HideDistance)) * kScalePerUnit;
    transform().look_at(target, engine::math::up());
    if (scale > 0) transform().set_local_scale(engine::math::Vec3(scale));
}
