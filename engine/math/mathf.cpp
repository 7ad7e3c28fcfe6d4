/*
 * Provides rotation, interpolation and angle helpers on top of glm, and a 2D gradient noise.
 * Angles are passed in and returned in degrees and become radians only around the trigonometric
 * calls. euler and euler_angles rely on the same order of turns, so a change to one needs the
 * matching change in the other. Vectors too short to give a direction lead to a fixed result, such
 * as identity or zero, instead of a division by zero.
 */
#include "engine/math/mathf.h"

#include <algorithm>
#include <cmath>

namespace engine::math {

Quat angle_axis(float degrees, Vec3 axis) {
    float len = glm::length(axis);
    if (len <= 0.0f) return identity();
    return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

// Applied to a vector, the product turns about z first, then x, then y.
Quat euler(Vec3 d) {
    Quat qx = glm::angleAxis(d.x * kDeg2Rad, Vec3(1, 0, 0));
    Quat qy = glm::angleAxis(d.y * kDeg2Rad, Vec3(0, 1, 0));
    Quat qz = glm::angleAxis(d.z * kDeg2Rad, Vec3(0, 0, 1));
    return qy * qx * qz;
}

float wrap_degrees(float a) {
    float r = std::fmod(a, 360.0f);
    if (r < 0.0f) r += 360.0f;
    // A tiny negative input such as -0.000001 rounds to exactly 360 in the addition above; this
    // brings it back to 0 and keeps the result below 360.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

Vec3 euler_angles(Quat q) {
    // Rotation matrix of q = qy * qx * qz; element names follow row/column.
    q = glm::normalize(q);
    glm::mat3 m = glm::mat3_cast(q);  // column-major: m[col][row]
    float m12 = m[2][1];              // row 1, column 2
    // In this order of turns the element is -sin(x), so x lies between -90 and 90 before wrapping,
    // and a pitch of -30 comes back as 330. The clamp keeps rounding errors out of asin, which
    // would return NaN.
    float sx = -m12;
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // The atan2 arguments below all carry the factor cos(x), which vanishes near the poles; the
    // limit lies at about 89.74 degrees of pitch.
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);  // m02, m22
        z = std::atan2(m[0][1], m[1][1]);  // m10, m11
    } else {
        // Gimbal lock: put the whole turn into yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {wrap_degrees(x * kRad2Deg), wrap_degrees(y * kRad2Deg), wrap_degrees(z * kRad2Deg)};
}

// The matrix columns are right, up and forward, so the result turns +Z onto fwd. Up is computed
// again from the other two, so up_hint need not be perpendicular to fwd.
Quat look_rotation(Vec3 fwd, Vec3 up_hint) {
    float flen = glm::length(fwd);
    if (flen <= kEpsilonNormal) return identity();
    Vec3 f = fwd / flen;
    Vec3 r = glm::cross(up_hint, f);
    if (glm::length(r) <= kEpsilonNormal) {
        // Looking straight along the up hint: pick any right axis perpendicular to forward.
        r = glm::cross(Vec3(0, 0, 1), f);
        // Forward along z makes the first substitute zero as well, so x takes its place.
        if (glm::length(r) <= kEpsilonNormal) r = glm::cross(Vec3(1, 0, 0), f);
    }
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

Quat slerp_unclamped(Quat a, Quat b, float t) {
    float cos_theta = glm::dot(a, b);
    // b and -b are the same rotation; the flip selects the shorter way round.
    if (cos_theta < 0.0f) {
        b = -b;
        cos_theta = -cos_theta;
    }
    // For nearly equal rotations sin(theta) approaches 0 and the division below loses precision,
    // so a straight blend, normalized again, takes over.
    if (cos_theta > 0.9995f) {
        Quat r = a + t * (b - a);
        float len = glm::length(r);
        return len > 0.0f ? r / len : a;
    }
    float theta = std::acos(std::clamp(cos_theta, -1.0f, 1.0f));
    float s = std::sin(theta);
    Quat r = (std::sin((1.0f - t) * theta) / s) * a + (std::sin(t * theta) / s) * b;
    float len = glm::length(r);
    return len > 0.0f ? r / len : a;
}

Quat slerp(Quat a, Quat b, float t) {
    return slerp_unclamped(a, b, clamp01(t));
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

float lerp(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}
Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * clamp01(t);
}

float move_towards(float current, float target, float max_delta) {
    // Returns the target itself once it is within reach, so the value cannot overshoot: 0.98
    // towards 1 by 0.06 gives 1.
    if (std::fabs(target - current) <= max_delta) return target;
    return current + (target > current ? max_delta : -max_delta);
}

Vec3 move_towards(Vec3 current, Vec3 target, float max_delta) {
    Vec3 d = target - current;
    float len = glm::length(d);
    if (len <= max_delta || len == 0.0f) return target;
    return current + d / len * max_delta;
}

Vec3 normalized(Vec3 v) {
    float len = glm::length(v);
    if (len <= kEpsilonNormal) return Vec3(0.0f);
    return v / len;
}

// The result lies above -180 and up to 180: from 350 to 10 the difference -340 becomes 20, and
// half a turn comes out as 180.
float delta_angle(float current, float target) {
    float d = std::fmod(target - current, 360.0f);
    if (d <= -180.0f) d += 360.0f;
    if (d > 180.0f) d -= 360.0f;
    return d;
}

// nearbyint follows the current rounding mode, which by default takes halves to even: 2.5 gives 2
// and 3.5 gives 4.
float round_half_even(float v) {
    return std::nearbyint(v);
}

float distance(Vec3 a, Vec3 b) {
    return glm::length(a - b);
}

namespace {

// Fixed permutation so that the noise is the same on every machine.
const unsigned char kPerm[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,
    69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,
    94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136,
    171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122,
    60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161,
    1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,
    164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124, 123, 5,   202, 38,  147, 118, 126,
    255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213,
    119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253,
    19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193,
    238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,
    222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// The mask also brings negative indices into the table, -1 to entry 255, and makes the noise
// repeat every 256 cells.
inline int perm(int i) {
    return kPerm[i & 255];
}
// Its first and second derivatives are 0 at both ends, so neighbouring cells join smoothly.
inline float fade(float t) {
    return t * t * t * (t * (t * 6 - 15) + 10);
}
// The low three bits of the hash pick one of eight gradients; the result is its dot product with
// the offset from the corner.
inline float grad(int h, float x, float y) {
    switch (h & 7) {
        case 0:
            return x + y;
        case 1:
            return -x + y;
        case 2:
            return x - y;
        case 3:
            return -x - y;
        case 4:
            return x;
        case 5:
            return -x;
        case 6:
            return y;
        default:
            return -y;
    }
}

}  // namespace

// floor puts -0.25 into cell -1 at offset 0.75, where a plain cast would give cell 0. At whole
// coordinates n is 0, so the result is 0.5.
float perlin(float x, float y) {
    float fx = std::floor(x), fy = std::floor(y);
    int xi = static_cast<int>(fx), yi = static_cast<int>(fy);
    float xf = x - fx, yf = y - fy;
    float u = fade(xf), v = fade(yf);
    int aa = perm(perm(xi) + yi), ab = perm(perm(xi) + yi + 1);
    int ba = perm(perm(xi + 1) + yi), bb = perm(perm(xi + 1) + yi + 1);
    float x1 = grad(aa, xf, yf) + u * (grad(ba, xf - 1, yf) - grad(aa, xf, yf));
    float x2 = grad(ab, xf, yf - 1) + u * (grad(bb, xf - 1, yf - 1) - grad(ab, xf, yf - 1));
    float n = x1 + v * (x2 - x1);  // roughly in [-1, 1]
    return clamp01(0.5f + 0.5f * n);
}

}  // namespace engine::math
