#pragma once
// "rocket": a launched rocket. Pushed forwards every frame, it explodes on its first contact; one that
// hits nothing vanishes `waitTime` seconds after it starts, without exploding.

#include "engine/core/core.h"

class rocket : public engine::Component {
public:
    float speed = 100;  // forward push each frame
    const engine::Template* explosion = nullptr;
    float waitTime = 5;

    void start() override;
    void update() override;
    void on_collision_enter(const engine::Collision& collision) override;

private:
    bool hit_ = false;
};
