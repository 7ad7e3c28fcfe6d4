#pragma once
// "crate": a wooden crate that bursts in the first frame after its hit points fall to 0 or below,
// leaving its broken model and pushing the rigid bodies within `radius`.

#include "engine/core/core.h"

class crate : public engine::Component {
public:
    float hitpoints = 100;
    const engine::Template* spawnobject = nullptr;  // the broken crate
    float radius = 3;
    float power = 100;

    void update() override;
    void Damage(float damage) { hitpoints -= damage; }

private:
    bool broken_ = false;
};
