#pragma once
// "explosive": an object in the level that blows up in the first frame after its hit points fall to 0
// or below: it leaves its wreck (`spawnobject`) and an explosion, pushes the rigid bodies within
// `radius` and goes. The harm comes from the explosion it leaves.

#include "engine/core/core.h"

class explosive : public engine::Component {
public:
    float hitpoints = 100;
    const engine::Template* spawnobject = nullptr;
    const engine::Template* explosion = nullptr;
    float radius = 3;
    float power = 100;

    void update() override;
    void Damage(float damage) { hitpoints -= damage; }

private:
    bool exploded_ = false;
};
