#pragma once
// "grenade": a thrown hand grenade. It explodes `waitTime` seconds after it starts, or in the first
// frame after its hit points fall to 0 or below (another explosion sets it off).

#include "engine/core/core.h"

class grenade : public engine::Component {
public:
    const engine::Template* explosion = nullptr;
    float waitTime = 2;
    float hitpoints = 50;

    void start() override;
    void update() override;
    void Damage(float damage) { hitpoints -= damage; }
    // An explosion where the grenade is; the grenade goes. Only the first call acts.
    void explode();

private:
    engine::Routine waitanddestroy();
    bool exploded_ = false;
};
