/*
 * Reads the noise at a position fixed per light and moving with game time, then maps the value
 * onto the intensity range.
 */
#include "game/lightflicker.h"

NS_REGISTER(Lightflicker) {
    c.field("minFlickerIntensity", &Lightflicker::minFlickerIntensity);
    c.field("maxFlickerIntensity", &Lightflicker::maxFlickerIntensity);
    c.field("mylight", &Lightflicker::mylight);
    c.field("randomintensity", &Lightflicker::randomintensity);
}

void Lightflicker::start() {
    randomintensity = engine::Random::range(0.0f, 6.0f);
}

void Lightflicker::update() {
    mylight = get_component<engine::Light>();
    if (!mylight) return;
    const float n = engine::math::clamp01(engine::math::perlin(randomintensity, engine::Time::time()));
    // With the default limits, noise 0.25 gives 0.5 + 0.25 x 2 = 1.
    mylight->intensity = minFlickerIntensity + n * (maxFlickerIntensity - minFlickerIntensity);
}
