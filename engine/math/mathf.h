#pragma once

#include <cmath>
// Vector and rotation helpers with the engine's conventions, on GLM.
//
// Axes: +x right, +y up, +z forward. Angles are in degrees unless a name says radians.
// A positive rotation about y turns forward (+z) towards right (+x); a positive rotation about
// x pitches forward downwards. Euler angles apply z first, then x, then y (roll, pitch, yaw).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::math {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
inline constexpr float kEpsilonNormal = 0.00001f;  // shorter vectors normalise to zero
// Half the width of the world, in units: every position scene data or a script gives lies within
// this of the origin on each axis, so cell and tile counts stay small and no coordinate is inf.
inline constexpr float kWorldExtent = 100000.0f;

// Whether every coordinate is finite and within kWorldExtent of the origin.
inline bool within_world(const Vec3& p) {
    return std::fabs(p.x) <= kWorldExtent && std::fabs(p.y) <= kWorldExtent && std::fabs(p.z) <= kWorldExtent;
}

inline Vec3 forward() {
    return {0, 0, 1};
}
inline Vec3 up() {
    return {0, 1, 0};
}
inline Vec3 right() {
    return {1, 0, 0};
}

inline Quat identity() {
    return Quat(1, 0, 0, 0);
}

// Rotation of `degrees` about `axis` (need not be unit length).
Quat angle_axis(float degrees, Vec3 axis);
// Rotation from Euler angles in degrees (x pitch, y yaw, z roll).
Quat euler(Vec3 degrees);
inline Quat euler(float x, float y, float z) {
    return euler(Vec3(x, y, z));
}
// Euler angles in degrees, each brought into [0, 360).
Vec3 euler_angles(Quat q);
// Rotation whose forward axis points along `forward` and whose up axis is as close to `up` as it
// can be. A zero forward gives the identity.
Quat look_rotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));
// Spherical interpolation with the fraction clamped to [0, 1].
Quat slerp(Quat a, Quat b, float t);
// Spherical interpolation without clamping the fraction and without normalising the inputs: used
// where a target is not a unit rotation.
Quat slerp_unclamped(Quat a, Quat b, float t);
// Linear interpolation with the fraction clamped to [0, 1].
float lerp(float a, float b, float t);
Vec3 lerp(Vec3 a, Vec3 b, float t);
// Moves `current` towards `target` by at most `max_delta`, stopping exactly on the target.
float move_towards(float current, float target, float max_delta);
Vec3 move_towards(Vec3 current, Vec3 target, float max_delta);
// Normalised vector, or zero when the length is kEpsilonNormal or less.
Vec3 normalized(Vec3 v);
// Shortest signed difference from angle `current` to angle `target`, in (-180, 180].
float delta_angle(float current, float target);
// Wraps an angle into [0, 360).
float wrap_degrees(float a);
// Rounds to the nearest whole number, halves to the even neighbour.
float round_half_even(float v);
// Two-dimensional gradient noise in [0, 1], smooth in both coordinates.
float perlin(float x, float y);
float clamp01(float v);
float distance(Vec3 a, Vec3 b);

}  // namespace engine::math
