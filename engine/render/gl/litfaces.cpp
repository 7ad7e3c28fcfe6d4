#include "engine/render/gl/litfaces.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kFar = 1e30f;

// The nearest point of a convex polygon to `p`: on its plane inside it, or on an edge.
float polygon_distance(const math::Vec3* corners, int count, math::Vec3 normal, math::Vec3 p) {
    const float height = glm::dot(p - corners[0], normal);
    const math::Vec3 foot = p - normal * height;
    bool inside = true;
    for (int i = 0; i < count && inside; ++i) {
        const math::Vec3 a = corners[i], b = corners[(i + 1) % count];
        // The corners run so that cross(b - a, c - a) points along the normal.
        inside = glm::dot(glm::cross(b - a, foot - a), normal) >= 0.0f;
    }
    if (inside) return std::fabs(height);
    float best = kFar;
    for (int i = 0; i < count; ++i) {
        const math::Vec3 a = corners[i], b = corners[(i + 1) % count];
        const math::Vec3 ab = b - a;
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, glm::length(a + ab * t - p));
    }
    return best;
}

}  // namespace

void LitFaces::build(const Bounds& box, bool plane, const glm::mat4& model, math::Vec3 eye) {
    count_ = 0;
    known_ = false;
    if (box.empty()) return;
    // A mirroring placement turns the winding the renderer culls by; such shapes are not bounded.
    if (glm::determinant(glm::mat3(model)) <= 0.0f) return;
    known_ = true;
    std::array<math::Vec3, 8> world;
    for (int k = 0; k < 8; ++k)
        world[static_cast<size_t>(k)] = math::Vec3(model * glm::vec4(box.corner(k), 1.0f));
    for (int f = 0; f < 6; ++f) {
        if (plane && f != kBoxTopFace) continue;
        Face face;
        face.count = 4;
        for (int k = 0; k < 4; ++k)
            face.corners[static_cast<size_t>(k)] = world[static_cast<size_t>(kBoxFaces[f][k])];
        const math::Vec3 a = face.corners[0];
        math::Vec3 n = glm::cross(face.corners[1] - a, face.corners[2] - a) +
                       glm::cross(face.corners[2] - a, face.corners[3] - a);
        const float len = glm::length(n);
        if (len <= 0.0f) {
            // A face with no area (a flat box's side) shows nothing; a flat plane is not bounded.
            if (plane) {
                known_ = false;
                count_ = 0;
                return;
            }
            continue;
        }
        n /= len;
        // Culled when its back is turned to the eye.
        if (glm::dot(eye - a, n) <= 0.0f) continue;
        face.normal = n;
        faces_[static_cast<size_t>(count_++)] = face;
    }
}

LitFaces LitFaces::cut(const glm::mat4& vp, int width, int height, const std::array<int, 4>& rect) const {
    LitFaces out;
    out.known_ = known_;
    if (!known_ || width <= 0 || height <= 0) return out;
    // The part of the view in clip space: x0 w <= x <= x1 w, y0 w <= y <= y1 w, and z >= -w.
    const float x0 = 2.0f * static_cast<float>(rect[0]) / static_cast<float>(width) - 1.0f;
    const float x1 = 2.0f * static_cast<float>(rect[2]) / static_cast<float>(width) - 1.0f;
    const float y0 = 2.0f * static_cast<float>(rect[1]) / static_cast<float>(height) - 1.0f;
    const float y1 = 2.0f * static_cast<float>(rect[3]) / static_cast<float>(height) - 1.0f;
    const std::array<glm::vec4, 5> sides = {glm::vec4(1, 0, 0, -x0), glm::vec4(-1, 0, 0, x1),
                                            glm::vec4(0, 1, 0, -y0), glm::vec4(0, -1, 0, y1),
                                            glm::vec4(0, 0, 1, 1)};
    struct Corner {
        glm::vec4 clip;
        math::Vec3 world;
    };
    for (int f = 0; f < count_; ++f) {
        const Face& face = faces_[static_cast<size_t>(f)];
        std::array<Corner, kMaxCorners + 1> poly, next;
        int n = face.count;
        for (int k = 0; k < n; ++k) {
            const math::Vec3& w = face.corners[static_cast<size_t>(k)];
            poly[static_cast<size_t>(k)] = {vp * glm::vec4(w, 1.0f), w};
        }
        // Each side cuts a convex polygon into one with at most one corner more.
        for (const glm::vec4& side : sides) {
            int m = 0;
            for (int k = 0; k < n && m < kMaxCorners; ++k) {
                const Corner& a = poly[static_cast<size_t>(k)];
                const Corner& b = poly[static_cast<size_t>((k + 1) % n)];
                const float da = glm::dot(side, a.clip), db = glm::dot(side, b.clip);
                if (da >= 0) next[static_cast<size_t>(m++)] = a;
                if ((da >= 0) != (db >= 0) && m < kMaxCorners) {
                    const float t = da / (da - db);
                    next[static_cast<size_t>(m++)] = {a.clip + (b.clip - a.clip) * t,
                                                      a.world + (b.world - a.world) * t};
                }
            }
            n = m;
            poly.swap(next);
            if (n < 3) break;
        }
        if (n < 3) continue;
        Face& kept = out.faces_[static_cast<size_t>(out.count_++)];
        kept.count = n;
        kept.normal = face.normal;
        for (int k = 0; k < n; ++k) kept.corners[static_cast<size_t>(k)] = poly[static_cast<size_t>(k)].world;
    }
    return out;
}

float LitFaces::nearest(math::Vec3 point) const {
    float best = kFar;
    for (int f = 0; f < count_; ++f) {
        const Face& face = faces_[static_cast<size_t>(f)];
        best = std::min(best, polygon_distance(face.corners.data(), face.count, face.normal, point));
    }
    return best;
}

Bounds LitFaces::bounds() const {
    Bounds b;
    for (int f = 0; f < count_; ++f) {
        const Face& face = faces_[static_cast<size_t>(f)];
        for (int k = 0; k < face.count; ++k) b.encapsulate(face.corners[static_cast<size_t>(k)]);
    }
    return b;
}

float LitFaces::most_light(const DrawLight& l) const {
    const float strength = l.intensity * std::max({l.color.r, l.color.g, l.color.b, 0.0f});
    if (strength <= 0.0f) return 0.0f;
    float most = 0.0f;
    for (int f = 0; f < count_; ++f) {
        const Face& face = faces_[static_cast<size_t>(f)];
        if (l.type == LightType::Directional) {
            const math::Vec3 towards = -math::normalized(l.direction);
            most = std::max(most, strength * std::max(0.0f, glm::dot(face.normal, towards)));
            continue;
        }
        // The light's height above the face's plane is the same all over the face: at a point
        // at distance d the cosine is height / d and the falloff (1 - d^2 / range^2)^2, both
        // largest at the nearest point.
        const float height = glm::dot(l.position - face.corners[0], face.normal);
        if (height <= 0.0f || l.range <= 0.0f) continue;
        const float d =
            std::max(height, polygon_distance(face.corners.data(), face.count, face.normal, l.position));
        const float x = d / l.range;
        if (x >= 1.0f) continue;
        const float falloff = (1.0f - x * x) * (1.0f - x * x);
        most = std::max(most, strength * falloff * std::min(1.0f, height / d));
    }
    return most;
}

}  // namespace engine
