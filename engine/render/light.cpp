/*
 * Tells how strongly a light reaches a point, exposes its settings to scene data, and joins or
 * leaves the current RenderWorld as it is switched on and off.
 */
#include "engine/render/light.h"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"
#include "engine/render/renderworld.h"

namespace engine {

NS_REGISTER_AS(engine::Light, "Light") {
    c.field("type", &Light::type);
    c.field("color", &Light::color);
    c.field("intensity", &Light::intensity);
    c.field("range", &Light::range);
    c.field("spot_angle", &Light::spot_angle);
    c.field("shadows", &Light::shadows);
}

float Light::attenuation_at(math::Vec3 world_point) const {
    if (type == LightType::Directional) return 1.0f;
    math::Vec3 to_point = world_point - transform().position();
    float distance = glm::length(to_point);
    if (range <= 0 || distance >= range) return 0.0f;
    // Smooth falloff that reaches exactly 0 at the range.
    float x = distance / range;
    // At half the range x is 0.5, which gives (1 - 0.25)^2 = 0.5625.
    float falloff = (1.0f - x * x);
    falloff *= falloff;
    // A point at the light itself has no direction to it, so this also keeps the division below
    // away from zero.
    if (type == LightType::Point || distance < 1e-6f) return falloff;
    float cos_angle = glm::dot(to_point / distance, transform().forward());
    // For a 30 degree cone the outer half-angle is 15 degrees and the inner 12, with the fade
    // between them.
    float cos_outer = std::cos(std::clamp(spot_angle, 0.0f, 179.0f) * 0.5f * math::kDeg2Rad);
    // The edge softens over the outer fifth of the half-angle.
    float cos_inner = std::cos(std::clamp(spot_angle, 0.0f, 179.0f) * 0.4f * math::kDeg2Rad);
    if (cos_angle <= cos_outer) return 0.0f;
    // At a zero angle both cosines are equal, and the test avoids dividing by their difference.
    float edge = cos_inner > cos_outer
                     ? std::clamp((cos_angle - cos_outer) / (cos_inner - cos_outer), 0.0f, 1.0f)
                     : 1.0f;
    return falloff * edge;
}

void Light::on_enable() {
    if (RenderWorld* w = RenderWorld::current()) w->add(this);
}

void Light::on_disable() {
    if (RenderWorld* w = RenderWorld::current()) w->remove(this);
}

}  // namespace engine
