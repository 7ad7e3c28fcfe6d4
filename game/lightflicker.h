#pragma once
// "Lightflicker": makes the light on its own object flicker smoothly between two intensities,
// following two-dimensional gradient noise over game time. Each light starts at its own random
// place in the noise, so lights side by side do not flicker together.

#include "engine/core/core.h"
#include "engine/render/light.h"

class Lightflicker : public engine::Component {
public:
    float minFlickerIntensity = 0.5f;  // intensity at noise 0
    float maxFlickerIntensity = 2.5f;  // intensity at noise 1
    engine::Light* mylight = nullptr;  // the light on this object, fetched every frame
    float randomintensity = 0;         // this light's place in the noise, from 0 to 6

    void start() override;
    void update() override;
};
