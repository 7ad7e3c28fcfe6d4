#pragma once
// Lights. A directional light shines along its object's forward axis from infinitely far; a point
// light shines in every direction up to `range`; a spot light shines along its forward axis in a
// cone of `spot_angle` (the whole opening, degrees) up to `range`.
//
// Scene class "Light"; fields: type, color, intensity, range, spot_angle, shadows.

#include <utility>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/render/datafields.h"

namespace engine {

enum class LightType { Directional, Point, Spot };

template <>
struct EnumNames<LightType> {
    static constexpr std::pair<LightType, const char*> values[] = {
        {LightType::Directional, "directional"}, {LightType::Point, "point"}, {LightType::Spot, "spot"}};
};
template <>
struct FieldTraits<LightType> : EnumField<LightType> {};

class Light : public Component {
public:
    LightType type = LightType::Point;
    Color color{1, 1, 1, 1};
    float intensity = 1.0f;    // brightness multiplier; 0 gives no light
    float range = 10.0f;       // units (point and spot lights)
    float spot_angle = 30.0f;  // degrees, the whole cone (spot lights)
    bool shadows = false;

    // How much of the light reaches a world point (0..1) from distance and, for a spot light, the
    // cone; before colour and intensity. The desktop renderer's shading follows the same falloff.
    float attenuation_at(math::Vec3 world_point) const;

    void on_enable() override;
    void on_disable() override;
};

}  // namespace engine
