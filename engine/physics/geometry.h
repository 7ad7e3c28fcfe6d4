#pragma once
// Exact ray and sphere tests against the collider primitives, used by the scene queries.
// Rays that start inside a solid primitive do not hit it (the crosshair ray starts inside the
// player's own capsule). All lengths are in world units.

#include "engine/math/mathf.h"

namespace engine::geom {

struct RayResult {
    float t = 0;              // distance along the (unit) direction
    math::Vec3 normal{0.0f};  // surface normal at the hit, facing the ray
};

// `dir` must be unit length; hits beyond `max_t` are ignored.
bool ray_box(math::Vec3 origin, math::Vec3 dir, float max_t, math::Vec3 centre, math::Quat rotation,
             math::Vec3 half_extents, RayResult* out);
bool ray_sphere(math::Vec3 origin, math::Vec3 dir, float max_t, math::Vec3 centre, float radius,
                RayResult* out);
// A capsule is the set of points within `radius` of the segment a-b.
bool ray_capsule(math::Vec3 origin, math::Vec3 dir, float max_t, math::Vec3 a, math::Vec3 b, float radius,
                 RayResult* out);

math::Vec3 closest_point_on_segment(math::Vec3 p, math::Vec3 a, math::Vec3 b);
math::Vec3 closest_point_on_triangle(math::Vec3 p, math::Vec3 a, math::Vec3 b, math::Vec3 c);
math::Vec3 closest_point_on_box(math::Vec3 p, math::Vec3 centre, math::Quat rotation,
                                math::Vec3 half_extents);

// A circle of radius r moving from p along the unit direction d (two dimensions) against a
// rectangle centred on the origin with half sizes `half`.
enum class SweepResult { Miss, Hit, Inside };
SweepResult circle_sweep_rect(math::Vec2 p, math::Vec2 d, float max_t, math::Vec2 half, float r, float* t,
                              math::Vec2* normal);

// Touching counts as overlapping (a small tolerance absorbs rounding).
inline constexpr float kTouchTolerance = 1e-4f;
bool sphere_overlaps_box(math::Vec3 c, float r, math::Vec3 centre, math::Quat rotation,
                         math::Vec3 half_extents);
bool sphere_overlaps_sphere(math::Vec3 c, float r, math::Vec3 centre, float radius);
bool sphere_overlaps_capsule(math::Vec3 c, float r, math::Vec3 a, math::Vec3 b, float radius);
bool sphere_overlaps_triangle(math::Vec3 c, float r, math::Vec3 a, math::Vec3 b, math::Vec3 t2);

}  // namespace engine::geom
