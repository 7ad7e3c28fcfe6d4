// Cameras: which one is main, which draw and in what order when views switch, and how they see;
// lights as the frame gives them.

#include <gtest/gtest.h>

#include "render/renderfixture.h"

namespace {

using engine::Camera;
using engine::math::Vec3;

class Cameras : public nstest::RenderFixture {
protected:
    Camera* camera(const std::string& name, float depth, const std::string& tag = "Untagged",
                   engine::GameObject* parent = nullptr) {
        auto* c = add<Camera>(name, parent);
        c->depth = depth;
        c->game_object().set_tag(tag);
        return c;
    }
    std::vector<std::string> drawn_names() {
        std::vector<std::string> out;
        for (Camera* c : Camera::all_drawn()) out.push_back(c->game_object().name());
        return out;
    }
};

TEST_F(Cameras, MainIsTheTaggedCameraElseTheLowestDepth) {
    EXPECT_EQ(Camera::main(), nullptr);
    auto* high = camera("High", 3);
    auto* low = camera("Low", -1);
    auto* also_low = camera("AlsoLow", -1);
    EXPECT_EQ(Camera::main(), low);  // the first enabled among equals

    auto* tagged = camera("Tagged", 10, "MainCamera");
    EXPECT_EQ(Camera::main(), tagged);  // the tag beats depth
    auto* tagged_lower = camera("TaggedLower", 5, "MainCamera");
    EXPECT_EQ(Camera::main(), tagged_lower);

    tagged_lower->set_enabled(false);
    EXPECT_EQ(Camera::main(), tagged);
    tagged->game_object().set_active(false);
    EXPECT_EQ(Camera::main(), low);
    low->game_object().set_active(false);
    EXPECT_EQ(Camera::main(), also_low);
    also_low->set_enabled(false);
    EXPECT_EQ(Camera::main(), high);
    engine::destroy_immediate(&high->game_object());
    EXPECT_EQ(Camera::main(), nullptr);
}

// The player's view (a main camera and a weapon camera over it), a death camera and an ending camera,
// switched as the game switches them: by activating and deactivating their objects.
TEST_F(Cameras, SwitchingViewsByActivation) {
    auto* player = make("Player");
    auto* view = camera("MainCamera", 0, "MainCamera", player);
    auto* weapon = camera("WeaponCamera", 1, "Untagged", &view->game_object());
    weapon->clear_flags = engine::CameraClearFlags::DepthOnly;
    weapon->culling_mask = engine::LayerMask(1u << 8);
    auto* death = camera("DeathCam", 2);
    auto* ending = camera("BoatEndingCam", 3);
    death->game_object().set_active(false);
    ending->game_object().set_active(false);

    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> drawn;
        Camera* main;
    };
    const Step steps[] = {
        {"play", [] {}, {"MainCamera", "WeaponCamera"}, view},
        {"kill: show the death camera, hide the player",
         [&] {
             death->game_object().set_active(true);
             player->set_active(false);
         },
         {"DeathCam"},
         death},
        {"back to life",
         [&] {
             player->set_active(true);
             death->game_object().set_active(false);
         },
         {"MainCamera", "WeaponCamera"},
         view},
        {"ending camera over a still visible player",
         [&] { ending->game_object().set_active(true); },
         {"MainCamera", "WeaponCamera", "BoatEndingCam"},
         view},
        {"ending: player hidden", [&] { player->set_active(false); }, {"BoatEndingCam"}, ending},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        step();
        EXPECT_EQ(drawn_names(), s.drawn);
        EXPECT_EQ(Camera::main(), s.main);
        // The frame handed to the renderer has the same cameras in the same order.
        ASSERT_EQ(drawn().cameras.size(), s.drawn.size());
        for (size_t i = 0; i < s.drawn.size(); ++i)
            EXPECT_EQ(drawn().cameras[i].camera->game_object().name(), s.drawn[i]);
    }
}

TEST_F(Cameras, EqualDepthsDrawInTheOrderTheyWereEnabled) {
    auto* a = camera("A", 0);
    camera("B", 0);
    auto* c = camera("C", -2);
    EXPECT_EQ(drawn_names(), (std::vector<std::string>{"C", "A", "B"}));
    a->set_enabled(false);
    a->set_enabled(true);
    EXPECT_EQ(drawn_names(), (std::vector<std::string>{"C", "B", "A"}));
    c->depth = 5;  // depth is read when drawing, not when enabled
    EXPECT_EQ(drawn_names(), (std::vector<std::string>{"B", "A", "C"}));
}

TEST_F(Cameras, ProjectionFollowsPlacementAndFieldOfView) {
    auto* cam = camera("Eye", 0);
    cam->transform().set_position(Vec3(1, 2, 3));
    cam->transform().set_euler_angles(Vec3(0, 90, 0));  // looking along +x
    cam->field_of_view = 60;
    world_->set_screen_size(1000, 500);
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);

    const float d = 10;
    const float half_height = d * std::tan(30 * engine::math::kDeg2Rad);
    struct Case {
        Vec3 world;
        Vec3 expected;  // viewport x, y, distance
    };
    const Case cases[] = {
        {{1 + d, 2, 3}, {0.5f, 0.5f, d}},
        {{1 + d, 2 + half_height, 3}, {0.5f, 1.0f, d}},
        {{1 + d, 2 - half_height, 3}, {0.5f, 0.0f, d}},
        // Right of the view is -z world when facing +x; the screen is twice as wide as high.
        {{1 + d, 2, 3 - 2 * half_height}, {1.0f, 0.5f, d}},
        {{1 - d, 2, 3}, {0.5f, 0.5f, -d}},
    };
    for (const auto& c : cases) {
        Vec3 v = cam->world_to_viewport_point(c.world);
        EXPECT_NEAR(v.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(v.z, c.expected.z, 1e-4f);
    }
    // A narrower field of view (aiming) magnifies: the same point moves out towards the edge.
    cam->field_of_view = 30;
    EXPECT_GT(cam->world_to_viewport_point({1 + d, 2 + half_height * 0.5f, 3}).y, 0.9f);

    // Near and far map to the ends of the depth range.
    glm::mat4 p = cam->projection_matrix(2.0f);
    for (float z : {cam->near_clip, cam->far_clip}) {
        glm::vec4 clip = p * glm::vec4(0, 0, z, 1);
        EXPECT_NEAR(clip.z / clip.w, z == cam->near_clip ? -1.0f : 1.0f, 1e-4f);
    }
}

TEST_F(Cameras, LightsInTheFrameFollowTheirObjects) {
    // The torch: a spot light on the flashlight, shown and hidden with it.
    auto* torch = make("flashlight");
    auto* beam = add<engine::Light>("Beam", torch);
    beam->type = engine::LightType::Spot;
    beam->spot_angle = 40;
    beam->range = 20;
    torch->transform().set_position(Vec3(0, 1, 0));
    torch->transform().set_euler_angles(Vec3(0, -90, 0));  // shining along -x
    auto* lamp = add<engine::Light>("TowerLight");
    lamp->intensity = 2.5f;
    lamp->game_object().set_active(false);

    step();
    ASSERT_EQ(drawn().lights.size(), 1u);
    const auto& d = drawn().lights[0];
    EXPECT_EQ(d.light, beam);
    EXPECT_EQ(d.type, engine::LightType::Spot);
    EXPECT_NEAR(glm::distance(d.direction, Vec3(-1, 0, 0)), 0, 1e-5f);
    EXPECT_EQ(d.position, Vec3(0, 1, 0));

    // What the beam reaches: ahead within its cone and range, not behind or beside it.
    EXPECT_GT(beam->attenuation_at({-5, 1, 0}), 0.5f);
    EXPECT_GT(beam->attenuation_at({-5, 1, 1.5f}), 0.0f);  // 16.7 degrees off the axis, inside 20
    EXPECT_EQ(beam->attenuation_at({-5, 1, 2.5f}), 0.0f);  // 26.6 degrees off, outside
    EXPECT_EQ(beam->attenuation_at({5, 1, 0}), 0.0f);
    EXPECT_EQ(beam->attenuation_at({-25, 1, 0}), 0.0f);

    torch->set_active(false);
    lamp->game_object().set_active(true);
    lamp->intensity = 0.7f;  // a flicker sets the intensity every frame
    step();
    ASSERT_EQ(drawn().lights.size(), 1u);
    EXPECT_EQ(drawn().lights[0].light, lamp);
    EXPECT_FLOAT_EQ(drawn().lights[0].intensity, 0.7f);
}

}  // namespace
