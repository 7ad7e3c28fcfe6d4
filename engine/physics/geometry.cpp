/*
 * Answers ray casts, closest-point questions, sphere overlaps and a 2D circle sweep in closed
 * form, with no stored state. Box tests turn the query into the box's own frame and the result
 * back again; the capsule ray test combines a cylinder with two ray_sphere calls. The sphere
 * overlap tests find a closest point or centre and leave the distance check to within(). Ray and
 * sweep directions must be unit length because t is a distance, and outputs are written only on a
 * hit.
 */
#include "engine/physics/geometry.h"

#include <algorithm>
#include <cmath>

namespace engine::geom {

using math::Vec3;

namespace {
// A ray starting this close to a solid's surface counts as starting inside it (units): a ray cast
// up from a mover's feet must not hit the mover's own capsule through rounding.
constexpr float kOnSurface = 1e-4f;
}  // namespace

bool ray_box(Vec3 origin, Vec3 dir, float max_t, Vec3 centre, math::Quat rotation, Vec3 half,
             RayResult* out) {
    // In the box's frame its faces are axis-aligned. Rotation keeps lengths, so t needs no
    // conversion afterwards.
    math::Quat inv = glm::inverse(rotation);
    Vec3 o = inv * (origin - centre);
    Vec3 d = inv * dir;
    // Starting inside, or on the surface, is no hit.
    if (std::abs(o.x) <= half.x + kOnSurface && std::abs(o.y) <= half.y + kOnSurface &&
        std::abs(o.z) <= half.z + kOnSurface)
        return false;
    // t_near is the latest entry into the three slabs and t_far the earliest exit. With half sizes
    // 1, a ray from x = -5 along +x gets 4 and 6, so it hits at 4 with normal (-1, 0, 0).
    float t_near = -1e30f, t_far = 1e30f;
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to a slab would divide by zero. It either stays outside, which is a miss,
        // or puts no limit on t.
        if (std::abs(d[i]) < 1e-12f) {
            if (o[i] < -half[i] || o[i] > half[i]) return false;
            continue;
        }
        float inv_d = 1.0f / d[i];
        float t1 = (-half[i] - o[i]) * inv_d;
        float t2 = (half[i] - o[i]) * inv_d;
        float s = -1.0f;  // entering through the -half face
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1.0f;
        }
        if (t1 > t_near) {
            t_near = t1;
            axis = i;
            sign = s;
        }
        t_far = std::min(t_far, t2);
        if (t_near > t_far) return false;
    }
    // A negative t_near means the box lies behind the origin; axis stays -1 only if the direction
    // is zero.
    if (axis < 0 || t_near < 0 || t_near > max_t) return false;
    Vec3 n(0.0f);
    n[axis] = sign;
    out->t = t_near;
    out->normal = rotation * n;
    return true;
}

bool ray_sphere(Vec3 origin, Vec3 dir, float max_t, Vec3 centre, float radius, RayResult* out) {
    Vec3 m = origin - centre;
    float c = glm::dot(m, m) - (radius + kOnSurface) * (radius + kOnSurface);
    if (c <= 0) return false;  // starts inside or on the surface
    // The widened radius served only the start test; the hit itself uses the true one. For radius
    // 1 and a ray from 3 units away straight at the centre, c = 8, b = -3, disc = 1 and t = 2.
    c = glm::dot(m, m) - radius * radius;
    float b = glm::dot(m, dir);
    if (b > 0) return false;  // outside and pointing away
    float disc = b * b - c;
    if (disc < 0) return false;
    float t = -b - std::sqrt(disc);
    if (t < 0 || t > max_t) return false;
    out->t = t;
    out->normal = glm::normalize(origin + dir * t - centre);
    return true;
}

Vec3 closest_point_on_segment(Vec3 p, Vec3 a, Vec3 b) {
    Vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    // A segment without length would divide by zero, so a capsule with coinciding ends acts as a
    // sphere.
    if (len2 < 1e-12f) return a;
    float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

bool ray_capsule(Vec3 origin, Vec3 dir, float max_t, Vec3 a, Vec3 b, float radius, RayResult* out) {
    Vec3 q = closest_point_on_segment(origin, a, b);
    float rs = radius + kOnSurface;
    if (glm::dot(origin - q, origin - q) <= rs * rs) return false;  // starts inside or on the surface
    bool hit = false;
    RayResult best;
    // best.t starts at the limit and only shrinks, so each later part must be at least as near to
    // replace the hit.
    best.t = max_t;
    // The cylinder between the caps.
    Vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    if (len2 > 1e-12f) {
        Vec3 axis = ab / std::sqrt(len2);
        Vec3 m = origin - a;
        // Removing the parts along the axis leaves a 2D circle test. A ray parallel to the axis
        // has qa near 0 and can only hit the caps.
        Vec3 d_perp = dir - axis * glm::dot(dir, axis);
        Vec3 m_perp = m - axis * glm::dot(m, axis);
        float qa = glm::dot(d_perp, d_perp);
        float qb = 2.0f * glm::dot(d_perp, m_perp);
        float qc = glm::dot(m_perp, m_perp) - radius * radius;
        float disc = qb * qb - 4 * qa * qc;
        if (qa > 1e-12f && disc >= 0) {
            float t = (-qb - std::sqrt(disc)) / (2 * qa);
            if (t >= 0 && t <= best.t) {
                Vec3 p = origin + dir * t;
                float s = glm::dot(p - a, axis);
                // Beyond either end of the segment the endless cylinder is not part of the
                // capsule; the cap spheres decide there.
                if (s >= 0 && s * s <= len2) {
                    Vec3 on_axis = a + axis * s;
                    best.t = t;
                    best.normal = glm::normalize(p - on_axis);
                    hit = true;
                }
            }
        }
    }
    RayResult r;
    // Whole spheres can be tested: a ray from outside meets the cylinder wall before any sphere
    // surface hidden within it, and the smaller t wins.
    if (ray_sphere(origin, dir, best.t, a, radius, &r) && r.t <= best.t) {
        best = r;
        hit = true;
    }
    if (ray_sphere(origin, dir, best.t, b, radius, &r) && r.t <= best.t) {
        best = r;
        hit = true;
    }
    if (hit) *out = best;
    return hit;
}

Vec3 closest_point_on_triangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c) {
    // Voronoi regions of the triangle, after Ericson's "Real-Time Collision Detection".
    Vec3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    Vec3 bp = p - b;
    float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    float vc = d1 * d4 - d3 * d2;
    // vc is the unscaled weight of c; when it is not positive, p lies across edge ab. For a =
    // (0,0), b = (4,0), c = (0,4), p = (1,-2), d1 = 4 and d3 = -12 give 4/16, the point (1,0).
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    Vec3 cp = p - c;
    float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // Reached only when no corner or edge region claimed p, so the weights are scaled to sum to 1.
    float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

Vec3 closest_point_on_box(Vec3 p, Vec3 centre, math::Quat rotation, Vec3 half) {
    Vec3 local = glm::inverse(rotation) * (p - centre);
    // A point inside the box is unchanged by the clamp, so its distance is 0 and a sphere centred
    // there overlaps.
    local = glm::clamp(local, -half, half);
    return centre + rotation * local;
}

SweepResult circle_sweep_rect(math::Vec2 p, math::Vec2 d, float max_t, math::Vec2 half, float r, float* t,
                              math::Vec2* normal) {
    using math::Vec2;
    // Inside the rounded rectangle already?
    Vec2 q = glm::clamp(p, -half, half);
    // Growing the rectangle by r turns the circle into a point. The comparison is strict, so a
    // circle that just touches is not Inside.
    if (glm::dot(p - q, p - q) < r * r) return SweepResult::Inside;
    float best = max_t;
    bool hit = false;
    Vec2 best_n(0.0f);
    // The four sides, pushed out by r.
    for (int a = 0; a < 2; ++a) {
        int b = 1 - a;
        if (std::abs(d[a]) < 1e-12f) continue;
        // Only the side facing the motion can be entered. With half sizes 1, r = 0.5, p = (-4, 0)
        // and d = (1, 0), face is -1.5 and ft is 2.5.
        float face = d[a] > 0 ? -(half[a] + r) : half[a] + r;
        float ft = (face - p[a]) / d[a];
        if (ft < 0 || ft > best) continue;
        float along = p[b] + d[b] * ft;
        // Past the flat part of the side the outline is a rounded corner, handled below.
        if (std::abs(along) > half[b]) continue;
        best = ft;
        best_n = Vec2(0.0f);
        best_n[a] = d[a] > 0 ? -1.0f : 1.0f;
        hit = true;
    }
    // The four corners, rounded by r.
    for (int i = 0; i < 4; ++i) {
        Vec2 c((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y);
        Vec2 m = p - c;
        float bq = glm::dot(m, d), cq = glm::dot(m, m) - r * r;
        if (cq <= 0 || bq > 0) continue;
        float disc = bq * bq - cq;
        if (disc < 0) continue;
        float ct = -bq - std::sqrt(disc);
        if (ct < 0 || ct > best) continue;
        Vec2 at = p + d * ct;
        // Only the corner's own quarter: elsewhere a side is met first.
        if (std::abs(at.x) <= half.x || std::abs(at.y) <= half.y) continue;
        best = ct;
        best_n = glm::normalize(at - c);
        hit = true;
    }
    if (!hit) return SweepResult::Miss;
    *t = best;
    *normal = best_n;
    return SweepResult::Hit;
}

namespace {
bool within(Vec3 a, Vec3 b, float r) {
    Vec3 d = a - b;
    // Squared lengths avoid a root. Two unit spheres 2.00005 apart still overlap, as the limit is
    // 2.0001.
    float lim = r + kTouchTolerance;
    return glm::dot(d, d) <= lim * lim;
}
}  // namespace

bool sphere_overlaps_box(Vec3 c, float r, Vec3 centre, math::Quat rotation, Vec3 half) {
    return within(c, closest_point_on_box(c, centre, rotation, half), r);
}

bool sphere_overlaps_sphere(Vec3 c, float r, Vec3 centre, float radius) {
    return within(c, centre, r + radius);
}

bool sphere_overlaps_capsule(Vec3 c, float r, Vec3 a, Vec3 b, float radius) {
    return within(c, closest_point_on_segment(c, a, b), r + radius);
}

bool sphere_overlaps_triangle(Vec3 c, float r, Vec3 a, Vec3 b, Vec3 t2) {
    return within(c, closest_point_on_triangle(c, a, b, t2), r);
}

}  // namespace engine::geom
