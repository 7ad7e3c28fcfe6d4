// Which lights light what: the frame's table (what counts, in what order), the lights of a draw
// (those that reach it and show, nearest first, at most eight), and where each light reaches on the
// screen, which decides the lights of each part of a large mesh.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "engine/render/gl/lighttable.h"

namespace {

using engine::Bounds;
using engine::DrawLight;
using engine::LightTable;
using engine::LightType;
using engine::math::Vec3;

DrawLight point(Vec3 at, float range, float intensity = 1) {
    DrawLight l;
    l.type = LightType::Point;
    l.position = at;
    l.range = range;
    l.intensity = intensity;
    return l;
}

Bounds box(Vec3 centre, float half) {
    Bounds b;
    b.encapsulate(centre - Vec3(half));
    b.encapsulate(centre + Vec3(half));
    return b;
}

// A camera at the origin looking along +z, 640 x 360.
glm::mat4 view_along_z() {
    return glm::perspectiveLH_NO(glm::radians(60.0f), 640.0f / 360.0f, 0.1f, 500.0f);
}

class Lights : public ::testing::Test {
protected:
    void SetUp() override { settings_.fog = false; }
    engine::RenderSettings settings_;
    std::vector<DrawLight> lights_;
    LightTable table_;
};

TEST_F(Lights, TheTableKeepsLightsThatShineDirectionalFirstThenNearest) {
    DrawLight moon;
    moon.type = LightType::Directional;
    lights_ = {point(Vec3(0, 0, 30), 5), point(Vec3(0, 0, 10), 5), moon, point(Vec3(0, 0, 5), 5, 0),
               point(Vec3(0, 0, 5), 0)};
    table_.build(lights_, Vec3(0.0f), settings_);
    ASSERT_EQ(table_.count(), 3) << "a light of no intensity or no range gives nothing";
    EXPECT_EQ(table_.light(0).type, LightType::Directional);
    EXPECT_EQ(table_.light(1).position.z, 10);
    EXPECT_EQ(table_.light(2).position.z, 30);

    // Thick fog hides the far lamp's whole reach, so it is left out.
    settings_.fog = true;
    settings_.fog_mode = engine::FogMode::ExponentialSquared;
    settings_.fog_density = 0.1f;
    table_.build(lights_, Vec3(0.0f), settings_);
    EXPECT_EQ(table_.count(), 2);
}

TEST_F(Lights, ADrawGetsTheNearestEightThatReachIt) {
    // A row of twelve lamps ahead of the eye, and one more off to the left with a short reach.
    for (int i = 0; i < 12; ++i) lights_.push_back(point(Vec3(static_cast<float>(i) * 2.0f, 0, 40), 30));
    lights_.push_back(point(Vec3(-30, 0, 40), 4));
    table_.build(lights_, Vec3(0, 0, 40), settings_);
    table_.view(view_along_z(), 640, 360);
    LightTable::Slots s;
    const int n = table_.pick(box(Vec3(0, 0, 40), 1), s);
    ASSERT_EQ(n, LightTable::kPerDraw);
    for (int i = 0; i < n; ++i)
        EXPECT_FLOAT_EQ(table_.light(s[static_cast<size_t>(i)]).position.x, 2.0f * static_cast<float>(i));
    EXPECT_EQ(table_.pick(box(Vec3(100, 0, 40), 1), s), 0);
    EXPECT_EQ(s[0], LightTable::kNone);
    EXPECT_EQ(table_.pick(box(Vec3(-30, 0, 40), 1), s), 2) << "the nearest of the row, then the short one";
    EXPECT_FLOAT_EQ(table_.light(s[1]).position.x, -30);
}

TEST_F(Lights, ALowerQualityGivesEachDrawOnlyTheNearestOfItsLights) {
    for (int i = 0; i < 5; ++i) lights_.push_back(point(Vec3(static_cast<float>(i) * 2.0f, 0, 40), 30));
    table_.set_per_draw(2);
    table_.build(lights_, Vec3(0, 0, 40), settings_);
    table_.view(view_along_z(), 640, 360);
    ASSERT_EQ(table_.count(), 5) << "the table keeps every light; only a draw takes fewer";
    LightTable::Slots s;
    ASSERT_EQ(table_.pick(box(Vec3(0, 0, 40), 1), s), 2);
    EXPECT_FLOAT_EQ(table_.light(s[0]).position.x, 0);
    EXPECT_FLOAT_EQ(table_.light(s[1]).position.x, 2);
    EXPECT_EQ(s[2], LightTable::kNone);
    EXPECT_FALSE(table_.all_shown(s)) << "five lights in view are more than a draw may share";
    table_.set_per_draw(99);
    EXPECT_EQ(table_.per_draw(), LightTable::kPerDraw);
    EXPECT_TRUE(table_.all_shown(s));
}

TEST_F(Lights, SpotLightsReachOnlyWhatIsInTheirCone) {
    DrawLight torch = point(Vec3(0, 0, 0), 20);
    torch.type = LightType::Spot;
    torch.direction = Vec3(0, 0, 1);
    torch.spot_angle = 40;
    lights_ = {torch};
    table_.build(lights_, Vec3(0.0f), settings_);
    table_.view(view_along_z(), 640, 360);
    LightTable::Slots s;
    EXPECT_EQ(table_.pick(box(Vec3(0, 0, 10), 0.5f), s), 1) << "ahead";
    EXPECT_EQ(table_.pick(box(Vec3(10, 0, 10), 0.5f), s), 0) << "45 degrees off, outside a 40 degree cone";
    EXPECT_EQ(table_.pick(box(Vec3(0, 0, -10), 0.5f), s), 0) << "behind";
    EXPECT_EQ(table_.pick(box(Vec3(0, 0, 25), 0.5f), s), 0) << "beyond its range";
}

TEST_F(Lights, LightsOutOfTheViewLightNothing) {
    lights_ = {point(Vec3(0, 0, 20), 3), point(Vec3(0, 0, -20), 3), point(Vec3(0, 0, 0.5f), 3)};
    table_.build(lights_, Vec3(0.0f), settings_);
    table_.view(view_along_z(), 640, 360);
    auto slot_at = [&](float z) {
        for (int i = 0; i < table_.count(); ++i)
            if (table_.light(i).position.z == z) return i;
        return -1;
    };
    // Ahead: a rectangle around its projected centre; behind the eye: none; around the eye: all.
    const int ahead = slot_at(20), behind = slot_at(-20), around = slot_at(0.5f);
    EXPECT_TRUE(table_.on_screen(ahead));
    const auto& r = table_.rect(ahead);
    EXPECT_LT(r[0], 320);
    EXPECT_GT(r[2], 320);
    EXPECT_GT(r[2] - r[0], 30);
    EXPECT_LT(r[2] - r[0], 200);
    EXPECT_FALSE(table_.on_screen(behind));
    EXPECT_TRUE(table_.on_screen(around));
    EXPECT_EQ(table_.rect(around), (LightTable::Rect{0, 0, 640, 360}));
    // The light wholly behind the eye reaches only what the view cannot show: it is picked for none.
    LightTable::Slots s;
    table_.pick(box(Vec3(0, 0, -17.5f), 0.5f), s);
    for (uint8_t slot : s) EXPECT_NE(slot, behind);
}

TEST_F(Lights, PartsOfALargeMeshGetOnlyTheLightsThatReachThem) {
    // The ground seen from above; a lamp over its left side and one over its right.
    const glm::mat4 vp = view_along_z() * glm::lookAtLH(Vec3(0, 30, 0), Vec3(0, 0, 0), Vec3(0, 0, 1));
    lights_ = {point(Vec3(-15, 2, 0), 4), point(Vec3(15, 2, 0), 4)};
    table_.build(lights_, Vec3(0, 30, 0), settings_);
    table_.view(vp, 640, 360);
    Bounds ground;
    ground.encapsulate(Vec3(-60, 0, -60));
    ground.encapsulate(Vec3(60, 0, 60));
    LightTable::Slots all;
    ASSERT_EQ(table_.pick(ground, all), 2);
    std::array<LightTable::Rect, LightTable::kPerDraw> reach;
    table_.reach_rects(ground, all, vp, 640, 360, &reach);
    LightTable::Slots part;
    EXPECT_EQ(LightTable::pick_in(all, reach, LightTable::Rect{0, 0, 160, 360}, part), 1);
    EXPECT_FLOAT_EQ(table_.light(part[0]).position.x, -15);
    EXPECT_EQ(LightTable::pick_in(all, reach, LightTable::Rect{480, 0, 640, 360}, part), 1);
    EXPECT_FLOAT_EQ(table_.light(part[0]).position.x, 15);
    EXPECT_EQ(LightTable::pick_in(all, reach, LightTable::Rect{300, 0, 340, 40}, part), 0)
        << "between the pools";
}

}  // namespace
