// Transforms, rotation conventions, random draws and the maths helpers.

#include <gtest/gtest.h>

#include <cmath>

#include "support/enginefixture.h"

namespace {

using engine::math::Quat;
using engine::math::Vec3;
namespace m = engine::math;

// The tolerance is absolute and applies to each component alone. EXPECT_NEAR does not return on
// failure, so one call can report x, y and z together.
void expect_vec(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class Transforms : public nstest::EngineFixture {};

TEST_F(Transforms, AxesFollowTheEngineConventions) {
    auto* o = make("O");
    o->transform().set_euler_angles(Vec3(0, 90, 0));  // yaw right
    expect_vec(o->transform().forward(), Vec3(1, 0, 0));
    expect_vec(o->transform().right(), Vec3(0, 0, -1));
    o->transform().set_euler_angles(Vec3(30, 0, 0));  // positive pitch looks down
    EXPECT_LT(o->transform().forward().y, 0.0f);
    expect_vec(o->transform().euler_angles(), Vec3(30, 0, 0), 1e-3f);
    o->transform().set_euler_angles(Vec3(-10, 200, 5));
    expect_vec(o->transform().euler_angles(), Vec3(350, 200, 5), 1e-3f);  // each in [0, 360)
}

TEST_F(Transforms, ReparentingKeepsTheWorldPoseOrTheLocalOne) {
    auto* parent = make("P");
    parent->transform().set_position(Vec3(10, 0, 0));
    parent->transform().set_euler_angles(Vec3(0, 90, 0));
    parent->transform().set_local_scale(Vec3(2));
    auto* a = make("A");
    a->transform().set_position(Vec3(10, 0, 5));
    a->transform().set_parent(&parent->transform(), true);
    expect_vec(a->transform().position(), Vec3(10, 0, 5));
    expect_vec(a->transform().lossy_scale(), Vec3(1));
    // The world offset from the parent is (0, 0, 5). The parent's right axis is -z after its yaw
    // of 90, so that is -5 along local x, and the parent's scale of 2 halves it to -2.5.
    expect_vec(a->transform().local_position(), Vec3(-2.5f, 0, 0));

    auto* b = make("B");
    b->transform().set_local_position(Vec3(0, 0, 1));
    b->transform().set_parent(&parent->transform(), false);
    expect_vec(b->transform().local_position(), Vec3(0, 0, 1));
    expect_vec(b->transform().position(), Vec3(12, 0, 0));  // parent's forward is +x, scale 2

    parent->transform().set_position(Vec3(0, 0, 0));  // children follow
    expect_vec(b->transform().position(), Vec3(2, 0, 0));
    // Detaching with the world pose kept has to rewrite the local position from (0, 0, 1) to (2,
    // 0, 0), as no parent is left to supply the yaw and scale.
    b->transform().set_parent(nullptr, true);
    expect_vec(b->transform().position(), Vec3(2, 0, 0));
    EXPECT_EQ(b->transform().parent(), nullptr);
}

TEST(Maths, LookRotationSlerpAndHelpers) {
    Quat q = m::look_rotation(Vec3(0, 0, -5));
    expect_vec(q * Vec3(0, 0, 1), Vec3(0, 0, -1));
    // A half turn about x would also send +z to -z but would flip y, so this check pins the turn
    // to the vertical axis.
    expect_vec(q * Vec3(0, 1, 0), Vec3(0, 1, 0));
    Quat a = m::identity(), b = m::euler(0, 90, 0);
    EXPECT_NEAR(m::euler_angles(m::slerp(a, b, 0.5f)).y, 45.0f, 1e-3);
    EXPECT_NEAR(m::euler_angles(m::slerp(a, b, 7.0f)).y, 90.0f, 1e-3);  // clamped
    EXPECT_NEAR(m::euler_angles(m::slerp(a, b, -1.0f)).y, 0.0f, 1e-3);
    // The factor 2 is held to 1 and gives the end value; unclamped it would give 0.9 + 2 * 0.85 =
    // 2.6.
    EXPECT_FLOAT_EQ(m::lerp(0.9f, 1.75f, 2.0f), 1.75f);
    EXPECT_FLOAT_EQ(m::move_towards(0.0f, 1.0f, 0.25f), 0.25f);
    // A full step would reach 1.15, so the result stops at the target instead of passing it.
    EXPECT_FLOAT_EQ(m::move_towards(0.9f, 1.0f, 0.25f), 1.0f);
    // The target is 5 away and the step is 1, so the result is a fifth of (3, 4, 0).
    expect_vec(m::move_towards(Vec3(0), Vec3(3, 4, 0), 1.0f), Vec3(0.6f, 0.8f, 0));
    // A vector this short counts as having no direction and gives zero, not the unit x axis.
    expect_vec(m::normalized(Vec3(0.000001f, 0, 0)), Vec3(0));
    // The difference is signed and takes the short way round: 350 to 10 crosses zero for +20, not
    // -340.
    EXPECT_FLOAT_EQ(m::delta_angle(350, 10), 20);
    EXPECT_FLOAT_EQ(m::delta_angle(10, 350), -20);
    struct R {
        float in, out;
    };
    // Ties go to the even neighbour, so 2.5 falls to 2 while 3.5 rises to 4; 100.4 is no tie and
    // rounds as usual.
    for (R r : {R{2.5f, 2}, R{3.5f, 4}, R{-2.5f, -2}, R{100.4f, 100}, R{0.5f, 0}, R{1.5f, 2}})
        EXPECT_FLOAT_EQ(m::round_half_even(r.in), r.out) << r.in;
}

TEST(Maths, NoiseStaysInRangeAndIsSmooth) {
    float prev = m::perlin(0.3f, 0.0f);
    float lo = 1, hi = 0;
    for (int i = 1; i < 5000; ++i) {
        float v = m::perlin(0.3f + i * 0.37f, i * 0.001f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
    // Without these two checks a constant 0.5 would pass the range test above.
    EXPECT_LT(lo, 0.3f);
    EXPECT_GT(hi, 0.7f);
    // Starting again from the value at y = 0 makes the first comparison one between neighbours
    // 0.001 apart, like the rest.
    prev = m::perlin(1.7f, 0.0f);
    for (int i = 1; i < 3000; ++i) {  // crosses cell borders at y = 1 and 2
        float v = m::perlin(1.7f, i * 0.001f);
        EXPECT_LT(std::fabs(v - prev), 0.01f);
        prev = v;
    }
}

TEST(Randoms, RangesAndRepeatability) {
    engine::RandomGenerator r(42);
    bool saw_low = false, saw_high = false;
    for (int i = 0; i < 20000; ++i) {
        int v = r.range(5, 30);
        ASSERT_GE(v, 5);
        ASSERT_LT(v, 30);  // the upper bound is excluded
        // There are 25 possible values, so an even draw hits each about 800 times in 20000; an end
        // that never shows up is out of reach.
        saw_low |= v == 5;
        saw_high |= v == 29;
        float f = r.range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        Vec3 p = r.inside_unit_sphere();
        ASSERT_LE(glm::dot(p, p), 1.0f);
    }
    EXPECT_TRUE(saw_low && saw_high);
    // An empty range gives back its lower bound, although the upper bound is otherwise excluded.
    EXPECT_EQ(r.range(3, 3), 3);
    engine::RandomGenerator a(7), b(7), c(8);
    bool differs = false;
    for (int i = 0; i < 10; ++i) {
        uint32_t x = a.next_u32();
        EXPECT_EQ(x, b.next_u32());
        // One difference in ten draws is enough, since two seeds may agree on a single draw. The
        // |= does not short-circuit, so c advances on every pass and stays in step with a.
        differs |= x != c.next_u32();
    }
    EXPECT_TRUE(differs);
}

}  // namespace
