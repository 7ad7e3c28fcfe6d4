#include "engine/render/rendersettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {
template <class T>
std::string read_key(const nlohmann::json& s, const char* key, T* out) {
    if (!s.contains(key)) return {};
    DataOnlyContext ctx("settings");
    T v = *out;
    std::string err = FieldTraits<T>::read(v, s[key], ctx);
    if (!err.empty()) return std::string("settings '") + key + "': " + err;
    *out = v;
    return {};
}

std::string non_negative(float v, const char* key) {
    return v >= 0 ? std::string() : std::string("settings '") + key + "': must not be negative";
}
}  // namespace

float RenderSettings::fog_factor(float distance) const {
    if (!fog) return 1.0f;
    distance = std::max(0.0f, distance);
    switch (fog_mode) {
        case FogMode::Linear:
            if (fog_end <= fog_start) return distance < fog_start ? 1.0f : 0.0f;
            return std::clamp((fog_end - distance) / (fog_end - fog_start), 0.0f, 1.0f);
        case FogMode::Exponential:
            return std::exp(-fog_density * distance);
        case FogMode::ExponentialSquared: {
            float d = fog_density * distance;
            return std::exp(-d * d);
        }
    }
    return 1.0f;
}

float RenderSettings::vertex_fog_error(float nearest, float farthest, float triangle_radius) const {
    if (!fog) return 0.0f;
    nearest = std::max(0.0f, nearest);
    farthest = std::max(nearest, farthest);
    // The true factor and the blend of the corners' both lie between the factors at the nearest
    // and the farthest distance.
    const float near_fog = fog_factor(nearest);
    const float spread = near_fog - fog_factor(farthest);
    // Where the fog's curve bends little a blend strays less: from a smooth function by at most
    // half its largest second derivative (over the triangle) times the radius squared.
    float bend = std::numeric_limits<float>::infinity();
    switch (fog_mode) {
        case FogMode::ExponentialSquared: {
            // exp(-k d^2) bends by 2k f across the line of sight and 2k f |2k d^2 - 1| along it.
            const float k = fog_density * fog_density;
            bend = 2.0f * k * near_fog * std::max(1.0f, 2.0f * k * farthest * farthest - 1.0f);
            break;
        }
        case FogMode::Exponential:
            // exp(-c d): c f / d across the line of sight, c^2 f along it; sharp at the eye.
            if (nearest > 0.0f) bend = fog_density * near_fog * std::max(1.0f / nearest, fog_density);
            break;
        case FogMode::Linear:
            // Straight along the line of sight, 1 / (d (end - start)) across it; the corners where
            // it starts and ends are not smooth.
            if (fog_end > fog_start && nearest > 0.0f && nearest >= fog_start && farthest <= fog_end)
                bend = 1.0f / (nearest * (fog_end - fog_start));
            break;
    }
    if (bend == std::numeric_limits<float>::infinity()) return spread;
    return std::min(spread, 0.5f * bend * triangle_radius * triangle_radius);
}

std::string RenderSettings::parse(const nlohmann::json& settings, RenderSettings* out) {
    if (settings.is_null()) return {};
    if (!settings.is_object()) return "settings: expected an object";
    RenderSettings r = *out;
    std::string err;
    if (err.empty()) err = read_key(settings, "fog", &r.fog);
    if (err.empty()) err = read_key(settings, "fog_color", &r.fog_color);
    if (err.empty()) err = read_key(settings, "fog_mode", &r.fog_mode);
    if (err.empty()) err = read_key(settings, "fog_density", &r.fog_density);
    if (err.empty()) err = read_key(settings, "fog_start", &r.fog_start);
    if (err.empty()) err = read_key(settings, "fog_end", &r.fog_end);
    if (err.empty()) err = read_key(settings, "ambient_light", &r.ambient_light);
    if (err.empty()) err = read_key(settings, "sky_color", &r.sky_color);
    if (err.empty()) err = non_negative(r.fog_density, "fog_density");
    if (err.empty()) err = non_negative(r.fog_start, "fog_start");
    if (err.empty() && r.fog_end < r.fog_start) err = "settings 'fog_end': must not be below fog_start";
    if (!err.empty()) return err;
    *out = r;
    return {};
}

}  // namespace engine
