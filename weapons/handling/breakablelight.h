#pragma once
// "breakablelight": a lamp that breaks in the first frame after its hit points fall to 0 or below,
// leaving its broken model.

#include "engine/core/core.h"

class breakablelight : public engine::Component {
public:
    float hitpoints = 50;
    const engine::Template* brokenobject = nullptr;

    void update() override;
    void Damage(float damage) { hitpoints -= damage; }

private:
    bool broken_ = false;
};
