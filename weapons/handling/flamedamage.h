#pragma once
// "flamedamage": the flames of its object's particles hurt what they touch, 5 for each particle hit.

#include "engine/core/core.h"

class flamedamage : public engine::Component {
public:
    void on_particle_collision(engine::GameObject& other) override;
};
