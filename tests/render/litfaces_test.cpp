// The faces of boxes and planes a view shows, and the most light each light can add to them: the
// bound is never below what the surface shader computes at any point of them that shows in the
// part of the view asked about (checked at dense samples of random boxes, views and lights), and it
// is close to it where a light falls only partly in view (a lamp under the eye, a lamp behind a
// wall, one beyond its range).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <random>

#include "engine/math/mathf.h"
#include "engine/render/gl/litfaces.h"
#include "render/viewsetup.h"

namespace {

using engine::Bounds;
using engine::DrawLight;
using engine::LightType;
using engine::LitFaces;
using engine::math::Vec3;

using rendertest::kHeight;
using rendertest::kWidth;
using rendertest::placed;
using Rect = std::array<int, 4>;
constexpr Rect kWhole{0, 0, kWidth, kHeight};

Bounds unit_box() {
    Bounds b;
    b.min = Vec3(-0.5f);
    b.max = Vec3(0.5f);
    return b;
}

Bounds unit_plane() {
    Bounds b;
    b.min = Vec3(-0.5f, 0.0f, -0.5f);
    b.max = Vec3(0.5f, 0.0f, 0.5f);
    return b;
}

DrawLight light(LightType type, Vec3 at, float range, Vec3 direction = Vec3(0, 0, 1), float angle = 60) {
    DrawLight l;
    l.type = type;
    l.position = at;
    l.direction = direction;
    l.range = range;
    l.spot_angle = angle;
    l.color = engine::Color(0.6f, 1.0f, 0.8f, 1.0f);
    l.intensity = 1.5f;
    return l;
}

// What the surface shader adds at a point of a face with normal `n`, its largest channel.
float shaded(const DrawLight& l, Vec3 p, Vec3 n) {
    const float strength = l.intensity * std::max({l.color.r, l.color.g, l.color.b});
    if (l.type == LightType::Directional)
        return strength * std::max(0.0f, glm::dot(n, -engine::math::normalized(l.direction)));
    const Vec3 d = l.position - p;
    const float d2 = glm::dot(d, d), r = 1.0f / std::sqrt(d2);
    const float f = std::max(1.0f - d2 / (l.range * l.range), 0.0f);
    float edge = 1.0f;
    if (l.type == LightType::Spot) {
        const float half = l.spot_angle * 0.5f * engine::math::kDeg2Rad;
        const float outer = std::cos(half), inner = std::cos(l.spot_angle * 0.4f * engine::math::kDeg2Rad);
        edge = std::clamp((-glm::dot(d, engine::math::normalized(l.direction)) * r - outer) / (inner - outer),
                          0.0f, 1.0f);
    }
    return strength * f * f * edge * std::max(glm::dot(n, d), 0.0f) * r;
}

struct Sampled {
    float most_light = 0;   // the largest shaded value seen
    float nearest = 1e30f;  // the nearest point seen to the eye
    int points = 0;
};

// Samples the faces of a box (or a plane's upper face) placed by `model` on a grid, keeping the
// points the renderer would draw in `rect`: on a face turned to the eye, before the near plane.
Sampled sample(const Bounds& box, bool plane, const glm::mat4& model, Vec3 eye, const glm::mat4& vp,
               const Rect& rect, const DrawLight* l, int steps = 60) {
    Sampled out;
    const Vec3 lo = box.min, hi = box.max;
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            if (plane && (axis != 1 || side != 1)) continue;
            Vec3 local_n(0.0f);
            local_n[axis] = side ? 1.0f : -1.0f;
            const Vec3 n = engine::math::normalized(glm::transpose(glm::inverse(glm::mat3(model))) * local_n);
            for (int i = 0; i <= steps; ++i) {
                for (int j = 0; j <= steps; ++j) {
                    Vec3 q;
                    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
                    q[axis] = side ? hi[axis] : lo[axis];
                    q[u] = lo[u] + (hi[u] - lo[u]) * static_cast<float>(i) / steps;
                    q[v] = lo[v] + (hi[v] - lo[v]) * static_cast<float>(j) / steps;
                    const Vec3 p(model * glm::vec4(q, 1.0f));
                    if (glm::dot(eye - p, n) <= 0.0f) continue;
                    const glm::vec4 c = vp * glm::vec4(p, 1.0f);
                    if (c.w <= 0 || c.z < -c.w) continue;
                    const float px = (c.x / c.w * 0.5f + 0.5f) * kWidth,
                                py = (c.y / c.w * 0.5f + 0.5f) * kHeight;
                    if (px < static_cast<float>(rect[0]) || px > static_cast<float>(rect[2]) ||
                        py < static_cast<float>(rect[1]) || py > static_cast<float>(rect[3]))
                        continue;
                    ++out.points;
                    out.nearest = std::min(out.nearest, glm::length(p - eye));
                    if (l) out.most_light = std::max(out.most_light, shaded(*l, p, n));
                }
            }
        }
    }
    return out;
}

TEST(LitFaces, TheBoundIsNeverBelowTheLightAtAnyPointThatShows) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto in = [&](float a, float b) { return a + (b - a) * unit(rng); };
    int cases = 0, lit = 0, tight = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const Vec3 eye(in(-3, 3), in(0.5f, 4), in(-3, 3));
        const Vec3 target(in(-4, 4), in(-1, 2), in(6, 14));
        const glm::mat4 vp = rendertest::view_projection(eye, target);
        const bool plane = trial % 4 == 0;
        const glm::mat4 model =
            placed(Vec3(in(-4, 4), in(-1, 2), in(3, 14)), Vec3(in(-40, 40), in(0, 360), in(-40, 40)),
                   Vec3(in(0.5f, 8), plane ? 1.0f : in(0.5f, 6), in(0.5f, 8)));
        const Bounds box = plane ? unit_plane() : unit_box();
        const LightType type = trial % 3 == 0   ? LightType::Spot
                               : trial % 7 == 0 ? LightType::Directional
                                                : LightType::Point;
        const DrawLight l =
            light(type, Vec3(in(-6, 6), in(-2, 5), in(0, 16)), in(1, 10),
                  engine::math::normalized(Vec3(in(-1, 1), in(-1, 1), in(-1, 1))), in(20, 120));
        // The whole view, or one part of a grid of 4 x 3.
        Rect rect = kWhole;
        if (trial % 2 == 1) {
            const int cx = trial / 2 % 4, cy = trial / 8 % 3;
            rect = {kWidth * cx / 4, kHeight * cy / 3, kWidth * (cx + 1) / 4, kHeight * (cy + 1) / 3};
        }
        LitFaces faces;
        faces.build(box, plane, model, eye);
        ASSERT_TRUE(faces.known());
        const LitFaces shown = faces.cut(vp, kWidth, kHeight, rect);
        const Sampled s = sample(box, plane, model, eye, vp, rect, &l, 40);
        if (s.points == 0) continue;
        ++cases;
        ASSERT_FALSE(shown.empty()) << "trial " << trial;
        const float bound = shown.most_light(l);
        EXPECT_GE(bound + 1e-5f, s.most_light) << "trial " << trial;
        EXPECT_LE(shown.nearest(eye), s.nearest + 1e-4f) << "trial " << trial;
        if (s.most_light > 0.01f) {
            ++lit;
            if (bound <= 2.0f * s.most_light) ++tight;
        }
    }
    EXPECT_GT(cases, 150);
    // Point and directional lights reach the bound at the nearest point that shows; spots may
    // not (their cone is not bounded), so most, not all, of the lit cases are within a factor 2.
    EXPECT_GT(lit, 50);
    EXPECT_GT(tight, lit * 2 / 3);
}

TEST(LitFaces, ShowsTheFacesTurnedToTheEyeAndNoneOfAMirroredShape) {
    const Vec3 eye(0, 3, -6);
    LitFaces faces;
    // From above and in front of a box: its top and its front show; a lamp behind it, below its top,
    // reaches neither.
    faces.build(unit_box(), false, placed(Vec3(0, 0, 0)), eye);
    EXPECT_EQ(faces.most_light(light(LightType::Point, Vec3(0, 0.2f, 2), 5)), 0.0f);
    EXPECT_GT(faces.most_light(light(LightType::Point, Vec3(0, 0.2f, -2), 5)), 0.0f);
    EXPECT_GT(faces.most_light(light(LightType::Point, Vec3(0, 2, 2), 5)), 0.0f);
    // A plane seen from below shows nothing.
    faces.build(unit_plane(), true, placed(Vec3(0, 5, 0), Vec3(0), Vec3(10, 1, 10)), eye);
    EXPECT_TRUE(faces.known());
    EXPECT_TRUE(faces.empty());
    // Mirrored: the renderer's culling turns round, nothing is said.
    faces.build(unit_box(), false, placed(Vec3(0), Vec3(0), Vec3(-1, 1, 1)), eye);
    EXPECT_FALSE(faces.known());
}

// The ground of a level, 24 x 24 at y = 0, seen from eye height looking ahead and a little down.
TEST(LitFaces, BoundsTheLightOnTheGroundByWhatShowsOfIt) {
    const Vec3 eye(0, 1.7f, 0);
    const glm::mat4 vp = rendertest::view_projection(eye, Vec3(0, 0.5f, 10));
    const glm::mat4 ground = placed(Vec3(0), Vec3(0), Vec3(24, 1, 24));
    LitFaces faces;
    faces.build(unit_plane(), true, ground, eye);
    const Rect bottom_left{0, 0, kWidth / 2, kHeight / 3};
    const Rect bottom_right{kWidth / 2, 0, kWidth, kHeight / 3};
    struct Case {
        const char* what;
        DrawLight light;
        Rect rect;
        float expected;  // < 0: what the shader gives at the nearest point that shows (sampled)
    };
    const float falloff_at_1 = (1.0f - 1.0f / 25.0f) * (1.0f - 1.0f / 25.0f);
    const Case cases[] = {
        {"a lamp 1 above the ground ahead", light(LightType::Point, Vec3(0, 1, 10), 5), kWhole,
         1.5f * falloff_at_1},
        {"a lamp under the ground", light(LightType::Point, Vec3(0, -0.5f, 10), 5), kWhole, 0.0f},
        {"a lamp beyond its range of the ground", light(LightType::Point, Vec3(0, 6, 10), 5), kWhole, 0.0f},
        {"a lamp low beside the feet, its pool out of view",
         light(LightType::Point, Vec3(0.8f, 0.35f, 0.3f), 3), kWhole, -1},
        {"a lamp on the right, seen from the left part", light(LightType::Point, Vec3(4, 0.5f, 6), 3),
         bottom_left, -1},
        {"a lamp on the right, seen from the right part", light(LightType::Point, Vec3(4, 0.5f, 6), 3),
         bottom_right, -1},
        {"the moon from above at 45 degrees", light(LightType::Directional, Vec3(0), 0, Vec3(0, -1, 1)),
         kWhole, 1.5f * std::sqrt(0.5f)},
        {"a light from below", light(LightType::Directional, Vec3(0), 0, Vec3(0, 1, 0)), kWhole, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float bound = faces.cut(vp, kWidth, kHeight, c.rect).most_light(c.light);
        const Sampled s = sample(unit_plane(), true, ground, eye, vp, c.rect, &c.light, 800);
        ASSERT_GT(s.points, 0);
        EXPECT_GE(bound + 1e-6f, s.most_light);
        if (c.expected >= 0)
            EXPECT_NEAR(bound, c.expected, 1e-4f);
        else
            EXPECT_LE(bound, s.most_light * 1.1f + 1e-4f);
    }
    // The lamp beside the feet lights the ground under it (the whole face, uncut), not what shows.
    const DrawLight feet = light(LightType::Point, Vec3(0.8f, 0.35f, 0.3f), 3);
    EXPECT_GT(faces.most_light(feet), 1.0f);
    EXPECT_LT(faces.cut(vp, kWidth, kHeight, kWhole).most_light(feet), 0.1f);
    // And the right-hand lamp shows on the right only.
    const DrawLight right = light(LightType::Point, Vec3(4, 0.5f, 6), 3);
    EXPECT_LT(faces.cut(vp, kWidth, kHeight, bottom_left).most_light(right),
              0.1f * faces.cut(vp, kWidth, kHeight, bottom_right).most_light(right));
}

}  // namespace
