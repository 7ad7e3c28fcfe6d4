#pragma once
// "molotovcocktail": a thrown bottle. It bursts on any contact, or in the first frame after its hit
// points fall to 0 or below, leaving an explosion and the broken bottle.

#include "engine/core/core.h"

class molotovcocktail : public engine::Component {
public:
    const engine::Template* explosion = nullptr;
    const engine::Template* brokenmodel = nullptr;
    float hitpoints = 50;

    void update() override;
    void on_collision_enter(const engine::Collision& collision) override;
    void Damage(float damage) { hitpoints -= damage; }
    // Only the first call acts.
    void explode();

private:
    bool exploded_ = false;
};
