/*
 * Turns lines and particle clouds into camera-facing quads, all appended to one vertex list.
 * Nothing here calls OpenGL: the renderer clears the list for a camera, adds its effects farthest
 * first, reads quads() around each add to learn that effect's range, then uploads the list once.
 * Because vertices are only appended, ranges noted earlier stay valid until clear().
 */
#include "engine/render/gl/effectbuilder.h"

#include <algorithm>
#include <numeric>

namespace engine {

namespace {

Color mix(const Color& a, const Color& b, float t) {
    return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

}  // namespace

void EffectBuilder::add_line(const DrawLine& line, math::Vec3 eye) {
    const auto& pts = line.points;
    const size_t n = pts.size();
    if (n < 2) return;
    std::vector<math::Vec3> side(n);
    // An inner point takes its direction from the point before to the point after, an end from its
    // one segment. Both quads meeting at a point use the same side vector, so they join without a
    // gap.
    for (size_t i = 0; i < n; ++i) {
        // Across the line and across the view, so the strip shows its full width.
        const math::Vec3 tangent = pts[std::min(i + 1, n - 1)] - pts[i > 0 ? i - 1 : 0];
        // Runs by point number, not length: the third of five points is at 0.5 however unevenly
        // they lie. The early return for n < 2 keeps the divisor above zero.
        const float t = static_cast<float>(i) / static_cast<float>(n - 1);
        const float w = line.start_width + (line.end_width - line.start_width) * t;
        side[i] = math::normalized(glm::cross(tangent, eye - pts[i])) * (w * 0.5f);
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        // Quads share no vertices, so inner points are written twice: three points give two quads,
        // eight vertices.
        for (size_t k = i; k <= i + 1; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(n - 1);
            const Color c = mix(line.start_color, line.end_color, t);
            const math::Vec3 a = pts[k] - side[k], b = pts[k] + side[k];
            vertices_.push_back({a.x, a.y, a.z, t, 0, c.r, c.g, c.b, c.a});
            vertices_.push_back({b.x, b.y, b.z, t, 1, c.r, c.g, c.b, c.a});
        }
    }
}

void EffectBuilder::add_particles(const DrawList& list, const DrawParticles& p, const DrawCamera& cam,
                                  const LightTable& lights) {
    const math::Vec3 right = cam.rotation * math::Vec3(1, 0, 0), up = cam.rotation * math::Vec3(0, 1, 0);
    std::vector<size_t> order(p.count);
    // These index the whole list's billboards, hence the start at p.first.
    std::iota(order.begin(), order.end(), p.first);
    // Additive particles sum to the same colour in any order, so they skip the sort.
    if (p.material && p.material->blend == BlendMode::Transparent) {
        // Farthest first, so nearer smoke covers farther smoke.
        const math::Vec3 forward = cam.rotation * math::Vec3(0, 0, 1);
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return glm::dot(list.billboards[a].position, forward) >
                   glm::dot(list.billboards[b].position, forward);
        });
    }
    math::Vec3 light(1.0f);
    if (p.material && p.material->lit && p.count > 0) {
        // One light value serves the whole cloud, picked for the box around the particles'
        // centres.
        Bounds box;
        for (size_t i = p.first; i < p.first + p.count; ++i) box.encapsulate(list.billboards[i].position);
        LightTable::Slots s;
        lights.pick(box, s);
        const Color& amb = list.settings.ambient_light;
        light = math::Vec3(amb.r, amb.g, amb.b) + lights.light_at(box.center(), s);
    }
    // Lower left, lower right, upper left, upper right: the order the shared index pattern
    // expects. Mapping -1..1 to 0..1 also gives the uv.
    static constexpr float kCorner[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (size_t i : order) {
        const Billboard& b = list.billboards[i];
        const math::Vec3 r = right * (b.size * 0.5f), u = up * (b.size * 0.5f);
        const Color c(b.color.r * light.x, b.color.g * light.y, b.color.b * light.z, b.color.a);
        for (const auto& k : kCorner) {
            const math::Vec3 at = b.position + r * k[0] + u * k[1];
            vertices_.push_back({at.x, at.y, at.z, (k[0] + 1) * 0.5f, (k[1] + 1) * 0.5f, c.r, c.g, c.b, c.a});
        }
    }
}

}  // namespace engine
