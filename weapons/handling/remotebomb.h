#pragma once
// "remotebomb": a placed bomb that explodes `waitdetonate` seconds after it is told to detonate.

#include "engine/core/core.h"

class remotebomb : public engine::Component {
public:
    float waitdetonate = 0.8f;
    const engine::Template* explosion = nullptr;

    // Only the first call acts.
    void detonate();
    // The timed sequence that detonate starts (the detonator weapon starts it directly too).
    engine::Routine explode(float waittime);
};
