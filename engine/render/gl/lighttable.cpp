#include "engine/render/gl/lighttable.h"

#include <algorithm>
#include <cmath>

#include "engine/render/light.h"

namespace engine {

namespace {

bool gives_light(const DrawLight& l) {
    if (l.intensity <= 0 || (l.color.r <= 0 && l.color.g <= 0 && l.color.b <= 0)) return false;
    return l.type == LightType::Directional || l.range > 0;
}

// The light's cone half-angle in radians, as Light::attenuation_at clamps it.
float half_angle(const DrawLight& l) {
    return std::clamp(l.spot_angle, 0.0f, 179.0f) * 0.5f * math::kDeg2Rad;
}

}  // namespace

void LightTable::build(const std::vector<DrawLight>& lights, math::Vec3 eye) {
    lights_.clear();
    for (const DrawLight& l : lights)
        if (gives_light(l)) lights_.push_back(&l);
    auto distance = [eye](const DrawLight* l) {
        return l->type == LightType::Directional ? -1.0f
                                                 : std::max(0.0f, glm::length(l->position - eye) - l->range);
    };
    std::stable_sort(lights_.begin(), lights_.end(),
                     [&](const DrawLight* a, const DrawLight* b) { return distance(a) < distance(b); });
    if (lights_.size() > static_cast<size_t>(kMaxLights)) lights_.resize(kMaxLights);

    block_.fill(0.0f);
    float* position = block_.data();
    float* direction = position + 4 * kMaxLights;
    float* color = direction + 4 * kMaxLights;
    float* cone = color + 4 * kMaxLights;
    for (size_t i = 0; i < lights_.size(); ++i) {
        const DrawLight& l = *lights_[i];
        const math::Vec3 d = math::normalized(l.direction);
        const float type = l.type == LightType::Directional ? 0.0f : l.type == LightType::Point ? 1.0f : 2.0f;
        float* p = position + 4 * i;
        p[0] = l.position.x, p[1] = l.position.y, p[2] = l.position.z, p[3] = std::max(l.range, 1e-4f);
        float* a = direction + 4 * i;
        a[0] = d.x, a[1] = d.y, a[2] = d.z, a[3] = type;
        float* c = color + 4 * i;
        c[0] = l.color.r * l.intensity, c[1] = l.color.g * l.intensity, c[2] = l.color.b * l.intensity;
        // The spot's edge softens over the outer fifth of its half-angle, as Light::attenuation_at.
        float* k = cone + 4 * i;
        const float spot = std::clamp(l.spot_angle, 0.0f, 179.0f) * math::kDeg2Rad;
        k[0] = std::cos(spot * 0.5f);
        k[1] = std::max(std::cos(spot * 0.4f), k[0] + 1e-5f);
    }
}

int LightTable::pick(const Bounds& box, Slots& out) const {
    out.fill(kNone);
    if (lights_.empty()) return 0;
    const math::Vec3 centre = box.center();
    const float radius = glm::length(box.extents());
    std::array<std::pair<float, uint8_t>, kMaxLights> near{};
    int n = 0;
    for (size_t i = 0; i < lights_.size(); ++i) {
        const DrawLight& l = *lights_[i];
        float score = -1.0f;
        if (l.type != LightType::Directional) {
            const math::Vec3 v = centre - l.position;
            const float d = glm::length(v);
            if (d - radius >= l.range) continue;
            if (l.type == LightType::Spot && d > radius) {
                // The box's sphere against the cone: the distance from the centre to the cone's surface.
                const float theta = half_angle(l);
                const float along = glm::dot(v, math::normalized(l.direction));
                const float across = std::sqrt(std::max(0.0f, d * d - along * along));
                if (theta < 0.5f * math::kPi && std::cos(theta) * across - std::sin(theta) * along > radius)
                    continue;
            }
            score = std::max(0.0f, d - radius);
        }
        near[static_cast<size_t>(n++)] = {score, static_cast<uint8_t>(i)};
    }
    const int kept = std::min(n, kPerDraw);
    std::partial_sort(near.begin(), near.begin() + kept, near.begin() + n);
    for (int i = 0; i < kept; ++i) out[static_cast<size_t>(i)] = near[static_cast<size_t>(i)].second;
    return kept;
}

math::Vec3 LightTable::light_at(math::Vec3 point, const Slots& slots) const {
    math::Vec3 sum(0.0f);
    for (uint8_t slot : slots) {
        if (slot == kNone) break;
        const DrawLight& l = *lights_[slot];
        const float reach = l.light ? l.light->attenuation_at(point) : 1.0f;
        sum += math::Vec3(l.color.r, l.color.g, l.color.b) * (l.intensity * reach);
    }
    return sum;
}

}  // namespace engine
