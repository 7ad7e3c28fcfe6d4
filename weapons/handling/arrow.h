#pragma once
// "arrow": a shot arrow. Pushed forwards while it flies; on a hit it sticks where it hit (it becomes a
// child of what it hit), pushes a hit rigid body along its flight by 100, sends the damage message and
// loses its own rigid body. It never removes itself.

#include "engine/core/core.h"

class arrow : public engine::Component {
public:
    float speed = 100;
    float damage = 50;

    void update() override;
    void on_collision_enter(const engine::Collision& collision) override;
};
