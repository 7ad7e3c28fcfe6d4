/*
 * Prepares a frame's lights for the shaders, then narrows them by view, by draw and by part of the
 * view. Filtering, sorting and packing come first and size the arrays, which share one index, the
 * slot; placing the lights in a view then refreshes each slot's rectangle and shown flag, and the
 * picks for draws read those flags, so they hold for the latest view only. The table keeps
 * pointers into the caller's list of lights, which must stay in place while the table is used.
 */
#include "engine/render/gl/lighttable.h"

#include <algorithm>
#include <cmath>

#include "engine/render/light.h"

namespace engine {

namespace {

// A directional light is placed this far back along its beam, so the shaders treat every light
// as a point (units).
constexpr float kFarAway = 1e5f;
// Spot lights wider than this are bounded as point lights.
constexpr float kWideSpot = 120.0f;
constexpr int kConeSides = 12;

// One positive channel is enough. Other than directional lights must have a positive range, which
// also keeps 1 / range squared finite when they are packed.
bool gives_light(const DrawLight& l) {
    if (l.intensity <= 0 || (l.color.r <= 0 && l.color.g <= 0 && l.color.b <= 0)) return false;
    return l.type == LightType::Directional || l.range > 0;
}

// The light's cone half-angle in radians, as Light::attenuation_at clamps it.
float half_angle(const DrawLight& l) {
    // The cap at 179 degrees keeps the half-angle at 89.5 or less, so its tangent stays finite and
    // positive.
    return std::clamp(l.spot_angle, 0.0f, 179.0f) * 0.5f * math::kDeg2Rad;
}

// Two vectors at right angles to `axis` and to each other.
void basis(math::Vec3 axis, math::Vec3* u, math::Vec3* v) {
    // The helper changes when the axis is nearly vertical, since a cross product of near-parallel
    // vectors has almost no length to normalize.
    const math::Vec3 helper = std::fabs(axis.y) < 0.9f ? math::Vec3(0, 1, 0) : math::Vec3(1, 0, 0);
    *u = glm::normalize(glm::cross(axis, helper));
    *v = glm::cross(axis, *u);
}

using Edges = std::vector<std::pair<int, int>>;

void box_solid(math::Vec3 lo, math::Vec3 hi, std::vector<math::Vec3>* corners, Edges* edges) {
    // The bits of the index pick the high or low side of x, y and z: corner 5 (binary 101) is high
    // x, low y, high z.
    for (int i = 0; i < 8; ++i)
        corners->push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
    // An edge joins corners that differ in one bit; starting only from the corner with that bit
    // clear lists each of the 12 edges once.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit)) edges->emplace_back(i, i | bit);
}

// The screen rectangle of a convex solid given by its corners and edges. Clipped at the eye's
// plane, its outline lies within its projected corners and the points where edges cross that plane.
bool solid_rect(const std::vector<math::Vec3>& corners, const Edges& edges, const glm::mat4& vp, int width,
                int height, LightTable::Rect* out) {
    // Points with a smaller w lie at or behind the eye's plane, where dividing by w would blow up
    // or mirror them.
    constexpr float kNearest = 1e-3f;
    float lo_x = 1e30f, lo_y = 1e30f, hi_x = -1e30f, hi_y = -1e30f;
    bool any = false;
    auto add = [&](const glm::vec4& c) {
        const float x = c.x / c.w, y = c.y / c.w;
        lo_x = std::min(lo_x, x), hi_x = std::max(hi_x, x);
        lo_y = std::min(lo_y, y), hi_y = std::max(hi_y, y);
        any = true;
    };
    std::vector<glm::vec4> clip(corners.size());
    for (size_t i = 0; i < corners.size(); ++i) {
        clip[i] = vp * glm::vec4(corners[i], 1.0f);
        if (clip[i].w >= kNearest) add(clip[i]);
    }
    for (const auto& [a, b] : edges) {
        const glm::vec4 &ca = clip[static_cast<size_t>(a)], &cb = clip[static_cast<size_t>(b)];
        // Only an edge with one end on each side adds a crossing point. With w of 3 and -1 it lies
        // about 0.75 of the way from the first end to the second.
        if ((ca.w >= kNearest) == (cb.w >= kNearest)) continue;
        add(ca + (cb - ca) * ((kNearest - ca.w) / (cb.w - ca.w)));
    }
    if (!any) return false;
    // Maps -1..1 to pixels; rounding outwards keeps partly covered pixels. At width 800, -0.5 to
    // 0.25 gives 200 to 500, while 1.2 to 1.5 clamps to 800 at both ends, an empty rectangle that
    // returns false.
    const auto px = [](float ndc, int size) { return (ndc * 0.5f + 0.5f) * static_cast<float>(size); };
    auto& r = *out;
    r[0] = std::clamp(static_cast<int>(std::floor(px(lo_x, width))), 0, width);
    r[1] = std::clamp(static_cast<int>(std::floor(px(lo_y, height))), 0, height);
    r[2] = std::clamp(static_cast<int>(std::ceil(px(hi_x, width))), 0, width);
    r[3] = std::clamp(static_cast<int>(std::ceil(px(hi_y, height))), 0, height);
    return r[2] > r[0] && r[3] > r[1];
}

// The upper sides are exclusive, so rectangles that only share a border do not overlap.
bool overlap(const LightTable::Rect& a, const LightTable::Rect& b) {
    return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
}

}  // namespace

void LightTable::build(const std::vector<DrawLight>& lights, math::Vec3 eye, const RenderSettings& settings) {
    lights_.clear();
    for (const DrawLight& l : lights) {
        if (!gives_light(l)) continue;
        // A light whose whole reach lies deeper in the fog than anything shows is left out.
        if (l.type != LightType::Directional &&
            settings.fog_factor(glm::length(l.position - eye) - l.range) < 1.0f / 512.0f)
            continue;
        lights_.push_back(&l);
    }
    // Measures to the edge of the reach, not to the light: one 10 away with range 4 counts as 6
    // and goes before one 8 away with range 1. The -1 keeps directional lights ahead even of those
    // whose reach holds the eye, at 0.
    auto distance = [eye](const DrawLight* l) {
        return l->type == LightType::Directional ? -1.0f
                                                 : std::max(0.0f, glm::length(l->position - eye) - l->range);
    };
    std::stable_sort(lights_.begin(), lights_.end(),
                     [&](const DrawLight* a, const DrawLight* b) { return distance(a) < distance(b); });
    // Cut only after sorting, so the farthest are the ones lost. The limit also keeps every slot
    // number below kNone in a byte.
    if (lights_.size() > static_cast<size_t>(kMaxLights)) lights_.resize(kMaxLights);

    packed_.resize(lights_.size());
    for (size_t i = 0; i < lights_.size(); ++i) {
        const DrawLight& l = *lights_[i];
        const math::Vec3 d = math::normalized(l.direction);
        const bool directional = l.type == LightType::Directional;
        const math::Vec3 at = directional ? -d * kFarAway : l.position;
        // The spot's edge softens over the outer fifth of its half-angle, as Light::attenuation_at;
        // a light that is not a spot has a cone that takes in every direction.
        const float angle = std::clamp(l.spot_angle, 0.0f, 179.0f) * math::kDeg2Rad;
        const bool spot = l.type == LightType::Spot;
        // A 60 degree spot fades between 24 and 30 degrees off its axis. The 1e-5 keeps the scale
        // finite when the angle is 0 and both cosines are 1. For other lights -2 and -1 give a
        // scale of 1, so (cosine - outer) x scale is at least 1 in every direction.
        const float cos_outer = spot ? std::cos(angle * 0.5f) : -2.0f;
        const float cos_inner = spot ? std::max(std::cos(angle * 0.4f), cos_outer + 1e-5f) : -1.0f;
        packed_[i] = {at.x,
                      at.y,
                      at.z,
                      1.0f / (cos_inner - cos_outer),
                      l.color.r * l.intensity,
                      l.color.g * l.intensity,
                      l.color.b * l.intensity,
                      directional ? 0.0f : 1.0f / (l.range * l.range),
                      d.x,
                      d.y,
                      d.z,
                      cos_outer};
    }
    rects_.assign(lights_.size(), Rect{0, 0, 0, 0});
    shown_.assign(lights_.size(), 1);
}

// A slot's rectangle means something only while its shown flag is set: a light wholly behind the
// eye leaves the old rectangle untouched.
void LightTable::view(const glm::mat4& view_projection, int width, int height) {
    for (size_t i = 0; i < lights_.size(); ++i)
        shown_[i] = light_rect(*lights_[i], view_projection, width, height, &rects_[i]) ? 1 : 0;
}

// Tests the sphere around the box, so a light may be taken that just misses the box itself.
int LightTable::pick(const Bounds& box, Slots& out) const {
    out.fill(kNone);
    const math::Vec3 centre = box.center();
    const float radius = glm::length(box.extents());
    int n = 0;
    // The table is nearest first already, so the first that reach are the nearest.
    for (size_t i = 0; i < lights_.size() && n < per_draw_; ++i) {
        if (!shown_[i]) continue;
        const DrawLight& l = *lights_[i];
        if (l.type != LightType::Directional) {
            const math::Vec3 v = centre - l.position;
            const float d = glm::length(v);
            if (d - radius >= l.range) continue;
            if (l.type == LightType::Spot && d > radius) {
                // The box's sphere against the cone: the distance from the centre to the cone's surface.
                const float theta = half_angle(l);
                const float along = glm::dot(v, math::normalized(l.direction));
                const float across = std::sqrt(std::max(0.0f, d * d - along * along));
                // With a half-angle of 30 degrees and a centre 10 along and 8 across, the distance
                // is 0.866 x 8 - 0.5 x 10, about 1.9, so a box of radius 1 is skipped.
                if (theta < 0.5f * math::kPi && std::cos(theta) * across - std::sin(theta) * along > radius)
                    continue;
            }
        }
        out[static_cast<size_t>(n++)] = static_cast<uint8_t>(i);
    }
    return n;
}

bool LightTable::all_shown(Slots& out) const {
    out.fill(kNone);
    int n = 0;
    for (size_t i = 0; i < lights_.size(); ++i) {
        if (!shown_[i]) continue;
        // On false, `out` already holds the first lights and must not be used as the full set.
        if (n == per_draw_) return false;
        out[static_cast<size_t>(n++)] = static_cast<uint8_t>(i);
    }
    return true;
}

Bounds LightTable::reach_box(const DrawLight& l) {
    Bounds b;
    if (l.type == LightType::Directional) {
        b.encapsulate(math::Vec3(-1e30f));
        b.encapsulate(math::Vec3(1e30f));
        return b;
    }
    // The cone's radius grows with the tangent: 1.7 times the range at 120 degrees, over 11 times
    // at 170, so for wide spots the box around the sphere is the better bound.
    if (l.type == LightType::Spot && l.spot_angle < kWideSpot) {
        // The cone: its tip and the circle at its range.
        const math::Vec3 axis = math::normalized(l.direction);
        const float r = l.range * std::tan(half_angle(l));
        const math::Vec3 centre = l.position + axis * l.range;
        b.encapsulate(l.position);
        // The circle's extent along each world axis.
        const math::Vec3 ext = math::Vec3(r * std::sqrt(std::max(0.0f, 1.0f - axis.x * axis.x)),
                                          r * std::sqrt(std::max(0.0f, 1.0f - axis.y * axis.y)),
                                          r * std::sqrt(std::max(0.0f, 1.0f - axis.z * axis.z)));
        b.encapsulate(centre - ext);
        b.encapsulate(centre + ext);
        return b;
    }
    b.encapsulate(l.position - math::Vec3(l.range));
    b.encapsulate(l.position + math::Vec3(l.range));
    return b;
}

void LightTable::reach_rects(const Bounds& box, const Slots& slots, const glm::mat4& vp, int width,
                             int height, std::array<Rect, kPerDraw>* rects) const {
    for (size_t k = 0; k < slots.size(); ++k) {
        Rect& r = (*rects)[k];
        r = {0, 0, 0, 0};
        if (slots[k] == kNone) continue;
        const Bounds reach = reach_box(*lights_[slots[k]]);
        const Bounds cut{glm::max(reach.min, box.min), glm::min(reach.max, box.max)};
        // Boxes that do not meet leave min above max on some axis; without this test the gap
        // between them would be projected as if lit. The zeroed rectangle then makes pick_in drop
        // the light.
        const bool meets = cut.min.x <= cut.max.x && cut.min.y <= cut.max.y && cut.min.z <= cut.max.z;
        if (!meets || !box_rect(cut, vp, width, height, &r)) r = {0, 0, 0, 0};
    }
}

// `rects` is indexed by position in `slots`, not by light. Kept slots close up: if the region
// meets the first and third of {3, 7, 9}, the result is {3, 9}.
int LightTable::pick_in(const Slots& slots, const std::array<Rect, kPerDraw>& rects, const Rect& region,
                        Slots& out) {
    out.fill(kNone);
    int n = 0;
    for (size_t k = 0; k < slots.size() && slots[k] != kNone; ++k)
        if (overlap(rects[k], region)) out[static_cast<size_t>(n++)] = slots[k];
    return n;
}

math::Vec3 LightTable::light_at(math::Vec3 point, const Slots& slots) const {
    math::Vec3 sum(0.0f);
    for (uint8_t slot : slots) {
        if (slot == kNone) break;
        const DrawLight& l = *lights_[slot];
        // Without a source light to ask, the light counts at full strength.
        const float reach = l.light ? l.light->attenuation_at(point) : 1.0f;
        sum += math::Vec3(l.color.r, l.color.g, l.color.b) * (l.intensity * reach);
    }
    return sum;
}

bool LightTable::light_rect(const DrawLight& l, const glm::mat4& vp, int width, int height, Rect* out) {
    if (l.type == LightType::Directional) {
        *out = {0, 0, width, height};
        return width > 0 && height > 0;
    }
    std::vector<math::Vec3> corners;
    Edges edges;
    if (l.type == LightType::Spot && l.spot_angle < kWideSpot) {
        // A cone from the light to its range, its sides widened so the true circle stays inside.
        const math::Vec3 axis = math::normalized(l.direction);
        math::Vec3 u, v;
        basis(axis, &u, &v);
        // A 12-sided outline through the circle's points would cut inside it between corners;
        // dividing by cos(15 degrees) widens it by about 3.5% until its sides touch the circle.
        const float r = l.range * std::tan(half_angle(l)) / std::cos(math::kPi / kConeSides);
        corners.push_back(l.position);
        for (int i = 0; i < kConeSides; ++i) {
            const float a = 2.0f * math::kPi * static_cast<float>(i) / kConeSides;
            corners.push_back(l.position + axis * l.range + (u * std::cos(a) + v * std::sin(a)) * r);
            edges.emplace_back(0, i + 1);
            // Corner 0 is the tip and 1 to 12 the rim; the remainder closes the ring, joining 12
            // back to 1.
            edges.emplace_back(i + 1, (i + 1) % kConeSides + 1);
        }
    } else {
        box_solid(l.position - math::Vec3(l.range), l.position + math::Vec3(l.range), &corners, &edges);
    }
    return solid_rect(corners, edges, vp, width, height, out);
}

bool LightTable::box_rect(const Bounds& box, const glm::mat4& vp, int width, int height, Rect* out) {
    std::vector<math::Vec3> corners;
    Edges edges;
    box_solid(box.min, box.max, &corners, &edges);
    return solid_rect(corners, edges, vp, width, height, out);
}

}  // namespace engine
