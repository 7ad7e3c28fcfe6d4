// Render components and settings from scene files, and the errors bad data gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "render/renderfixture.h"

namespace {

using engine::math::Vec3;

// Writes small scene and model files into a temporary asset folder, runs them through the engine's
// loader or validator, and checks the component fields, render settings and error texts that come
// out. The fixture points the engine-wide asset root at that folder before a test and back at the
// source assets after it, so tests add files first and then load them by name. Assets are cleared
// whenever a file may have changed under a name already looked up. The later tests need less of
// this: they set render settings directly and compare the fog curve, and the bound on its
// corner-blended error, with values worked out in the test.
class SceneData : public nstest::RenderFixture {
protected:
    // The base fixture builds the engine first; the asset root is then redirected before any test
    // body loads something. The boat has two parts so that a loader that reads only the first is
    // caught by the vertex count below.
    void SetUp() override {
        RenderFixture::SetUp();
        engine::Assets::set_root(dir_.path());
        engine::Assets::clear();
        dir_.write("models/boat.json", R"({"parts": [
            {"primitive": "box", "size": [2, 0.5, 5], "material": {"color": "#6b4a2b"}},
            {"primitive": "cylinder", "radius": 0.1, "height": 1, "position": [0, 0.75, 1]}]})");
        // The file has to exist because a material naming an absent texture is an error, but its
        // content is not a picture: loading a scene must get by without decoding it.
        dir_.write("textures/bark.png", "not really a picture");
    }
    // The engine goes down while the temporary folder is still the root. The root and the loaded
    // assets are static state that outlives the fixture, so both are reset here or the next test
    // in the process would start from this one's folder.
    void TearDown() override {
        RenderFixture::TearDown();
        engine::Assets::set_root(std::filesystem::path(NS_SOURCE_DIR) / "assets");
        engine::Assets::clear();
    }
    // A member, so the folder exists before SetUp writes into it and stays until after TearDown
    // has moved the root elsewhere.
    nstest::TempDir dir_;
};

TEST_F(SceneData, LoadsEveryRenderComponentAndTheSceneLook) {
    dir_.write("scenes/Night.json", R"({
      "settings": {"fog_color": "#101820", "fog_density": 0.1, "ambient_light": [0.1, 0.1, 0.2],
                   "sky_color": "#000000", "gravity": -9.81},
      "objects": [
        {"name": "MainCamera", "tag": "MainCamera", "components": [{"type": "Camera", "fields": {
            "field_of_view": 65, "near_clip": 0.05, "depth": 0, "clear_flags": "sky"}}],
         "children": [{"name": "WeaponCamera", "components": [{"type": "Camera", "fields": {
            "field_of_view": 32, "depth": 1, "clear_flags": "depth", "culling_mask": [8]}}]}]},
        {"name": "Torch", "components": [{"type": "Light", "fields": {
            "type": "spot", "color": "#fff2d0", "intensity": 1.8, "range": 25, "spot_angle": 50,
            "shadows": true}}]},
        {"name": "Boat", "components": [{"type": "MeshRenderer", "fields": {"mesh": {"model": "boat"}}}]},
        {"name": "Tree", "components": [{"type": "MeshRenderer", "fields": {
            "mesh": {"primitive": "cylinder", "radius": 0.3, "height": 6},
            "material": {"color": "#3a2a1a", "texture": "textures/bark.png", "tiling": [1, 4],
                         "vectors": {"_TintColor": [1, 0.9, 0.8, 1]}}}}]},
        {"name": "Tracer", "components": [{"type": "LineRenderer", "fields": {
            "positions": [[0, 0, 0], [0, 0, 30]], "start_width": 0.02, "end_color": [1, 1, 0, 0]}}]},
        {"name": "Flames", "components": [{"type": "ParticleSystem", "fields": {
            "emission_rate": 50, "start_lifetime": [0.6, 0.9], "start_speed": 8, "shape": "cone",
            "shape_angle": 12, "simulation_space": "world", "collision": true,
            "bursts": [{"time": 0, "count": 5}], "material": {"blend": "additive", "lit": false}}}]}
      ]})");
    // The log's last line is added to the failure text; the empty check is needed because back()
    // on an empty container is undefined.
    ASSERT_TRUE(engine_->load_first_scene("Night").is_ok()) << (log_.empty() ? "" : log_.back());

    const auto& s = world_->settings();
    // Hex colour pairs map to 0..1 by dividing by 255, so the "10" in "#101820" is 16 / 255, about
    // 0.063.
    EXPECT_NEAR(s.fog_color.r, 0x10 / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(s.fog_density, 0.1f);
    EXPECT_EQ(s.sky_color, engine::Color(0, 0, 0, 1));
    EXPECT_TRUE(s.fog);  // left out: the default
    EXPECT_EQ(s.fog_mode, engine::FogMode::ExponentialSquared);

    auto* main = engine::Camera::main();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->game_object().name(), "MainCamera");
    EXPECT_FLOAT_EQ(main->field_of_view, 65);
    auto drawn_cams = engine::Camera::all_drawn();
    // The count is asserted, not just expected, because the lines after it index entry 1. That
    // entry must be the weapon camera, the one with depth 1, although it sits in the scene as a
    // child of the main camera.
    ASSERT_EQ(drawn_cams.size(), 2u);
    EXPECT_EQ(drawn_cams[1]->clear_flags, engine::CameraClearFlags::DepthOnly);
    // The file lists layer numbers and the field holds bits: [8] becomes 1 << 8, which is 256.
    EXPECT_EQ(drawn_cams[1]->culling_mask.value, 1u << 8);

    auto* light = engine::find_object("Torch")->get_component<engine::Light>();
    EXPECT_EQ(light->type, engine::LightType::Spot);
    EXPECT_FLOAT_EQ(light->spot_angle, 50);
    EXPECT_TRUE(light->shadows);

    auto* boat = engine::find_object("Boat")->get_component<engine::MeshRenderer>();
    ASSERT_NE(boat->mesh_source().model, nullptr);
    // The model's parts end up in one mesh, so its vertex count is the sum of the two primitives
    // built directly with the same sizes. The cylinder's position in the file shifts vertices
    // without changing their number.
    EXPECT_EQ(boat->mesh().vertex_count(), engine::Mesh::box({2, 0.5f, 5}).vertex_count() +
                                               engine::Mesh::cylinder(0.1f, 1).vertex_count());
    auto* tree = engine::find_object("Tree")->get_component<engine::MeshRenderer>();
    EXPECT_EQ(tree->mesh_source().primitive.type, engine::PrimitiveType::Cylinder);
    EXPECT_FLOAT_EQ(tree->mesh_source().primitive.height, 6);
    EXPECT_EQ(tree->shared_material().texture, "textures/bark.png");
    EXPECT_EQ(tree->shared_material().tiling, engine::math::Vec2(1, 4));
    // The entry under "vectors" is read back as a colour, its third number being blue.
    EXPECT_FLOAT_EQ(tree->shared_material().get_color("_TintColor").b, 0.8f);

    auto* line = engine::find_object("Tracer")->get_component<engine::LineRenderer>();
    EXPECT_EQ(line->get_position(1), Vec3(0, 0, 30));
    EXPECT_FLOAT_EQ(line->start_width, 0.02f);

    auto* flames = engine::find_object("Flames")->get_component<engine::ParticleSystem>();
    // A two-number array gives the range's low and high ends; start_speed in the same component
    // shows that a single number is accepted too.
    EXPECT_EQ(flames->start_lifetime, engine::FloatRange(0.6f, 0.9f));
    EXPECT_EQ(flames->simulation_space, engine::SimulationSpace::World);
    ASSERT_EQ(flames->bursts.size(), 1u);
    EXPECT_EQ(flames->bursts[0].count, 5);
    EXPECT_EQ(flames->material.blend, engine::BlendMode::Additive);
    EXPECT_TRUE(flames->is_playing());  // play on awake
    step(1);
    EXPECT_EQ(flames->particle_count(), 5);  // the burst; 50 per second owes less than one yet
    step(1);
    // Two frames at 50 per second owe 100 / 60, about 1.67 particles; the whole one is emitted on
    // top of the burst's 5 and the fraction stays owed.
    EXPECT_EQ(flames->particle_count(), 6);

    // Fields write back the way they read (what a probe reports).
    const engine::ClassInfo* info = engine::Registry::find("ParticleSystem");
    ASSERT_NE(info, nullptr);
    // The comparison is on text, so the numbers must come out short: 0.6f widened to double and
    // printed in full would read 0.6000000238 and fail.
    EXPECT_EQ(info->field("start_lifetime")->write(*flames).dump(), "[0.6,0.9]");
    EXPECT_EQ(info->field("shape")->write(*flames).dump(), "\"cone\"");
    // A mesh that came from a model is written as the reference to it, not as its geometry.
    EXPECT_EQ(engine::Registry::find("MeshRenderer")->field("mesh")->write(*boat).dump(),
              R"({"model":"boat"})");
}

TEST_F(SceneData, BadRenderDataNamesTheObjectTheFieldAndTheFault) {
    struct Case {
        const char* component;
        // Fragments that must each appear somewhere in the message, in no set order, so the
        // wording around them can change freely.
        std::vector<std::string> expect;
    };
    // Each entry is one component with a single fault. Where a field takes a fixed set of words,
    // the message has to list the accepted ones; where it takes a list, it has to give the entry's
    // index, counted from 0.
    const Case cases[] = {
        {R"({"type": "Camera", "fields": {"clear_flags": "skybox"}})",
         {"field 'clear_flags'", "sky, colour, depth, nothing"}},
        {R"({"type": "Light", "fields": {"type": "area"}})", {"field 'type'", "directional, point, spot"}},
        {R"({"type": "MeshRenderer", "fields": {"mesh": "torus"}})",
         {"field 'mesh'", "unknown primitive 'torus'"}},
        {R"({"type": "MeshRenderer", "fields": {"mesh": {"model": "raft"}}})",
         {"field 'mesh'", "models/raft.json"}},
        {R"({"type": "MeshRenderer", "fields": {"mesh": {"primitive": "box", "size": [1, -1, 1]}}})",
         {"field 'mesh'", "'size'"}},
        {R"({"type": "MeshRenderer", "fields": {"material": {"colour": "#ffffff"}}})",
         {"field 'material'", "'colour'", "unknown key"}},
        {R"({"type": "MeshRenderer", "fields": {"material": {"texture": "textures/none.png"}}})",
         {"field 'material'", "textures/none.png", "not found"}},
        {R"({"type": "MeshRenderer", "fields": {"material": {"blend": "screen"}}})",
         {"field 'material'", "opaque, transparent, additive"}},
        {R"({"type": "LineRenderer", "fields": {"positions": [[0, 0, 0], [1, 1]]}})",
         {"field 'positions'", "entry 1"}},
        {R"({"type": "ParticleSystem", "fields": {"start_speed": [5, 2]}})",
         {"field 'start_speed'", "smaller"}},
        {R"({"type": "ParticleSystem", "fields": {"bursts": [{"time": 0, "cuont": 3}]}})",
         {"field 'bursts'", "entry 0", "a burst"}},
        {R"({"type": "ParticleSystem", "fields": {"simulation_space": "global"}})",
         {"field 'simulation_space'", "local, world"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        // The same file is overwritten for every case. The tail closes, in order, the component
        // list, the object, the object list and the scene.
        dir_.write("scenes/Bad.json",
                   std::string(R"({"objects": [{"name": "Thing", "components": [)") + c.component + "]}]}");
        engine::Assets::clear();
        engine::Status s = engine::validate_scene_file("Bad");
        ASSERT_FALSE(s.is_ok());
        // The scene file and the object must be named even when the fault lies in another file, as
        // with the missing raft model.
        EXPECT_NE(s.message().find("scenes/Bad.json"), std::string::npos) << s.message();
        EXPECT_NE(s.message().find("object 'Thing'"), std::string::npos) << s.message();
        for (const auto& e : c.expect) EXPECT_NE(s.message().find(e), std::string::npos) << s.message();
    }

    // A broken model names its own file, part and key.
    dir_.write("models/raft.json",
               R"({"parts": [{"primitive": "box"}, {"primitive": "box", "sise": [1, 1, 1]}]})");
    // The raft was looked up and not found in the table above; clearing makes sure that this
    // lookup reads the file just written. Parts count from 0, so the misspelt key in the second
    // box is reported as part 1.
    engine::Assets::clear();
    auto raft = engine::Assets::get<engine::Model>("raft");
    EXPECT_FALSE(raft);
    EXPECT_NE(raft.message().find("models/raft.json: part 1: unknown key 'sise'"), std::string::npos)
        << raft.message();
}

TEST_F(SceneData, BadSettingsAreLoggedAndLeaveTheNightLook) {
    dir_.write("scenes/Foggy.json",
               R"({"settings": {"fog_mode": "thick", "fog_density": 0.5}, "objects": []})");
    world_->set_settings(engine::RenderSettings{});
    // Bad settings do not fail the load, unlike the bad component fields above.
    ASSERT_TRUE(engine_->load_first_scene("Foggy").is_ok());
    // The density in the file is valid by itself, yet it must not be applied: one bad setting
    // discards the whole block.
    EXPECT_FLOAT_EQ(world_->settings().fog_density, engine::RenderSettings{}.fog_density);
    ASSERT_FALSE(log_.empty());
    EXPECT_NE(log_.back().find("settings 'fog_mode'"), std::string::npos) << log_.back();

    // The defaults are a dark night with thick fog: most of a surface 20 units away is lost in it.
    engine::RenderSettings night;
    EXPECT_LT(night.sky_color.r + night.sky_color.g + night.sky_color.b, 0.3f);
    EXPECT_GT(night.sky_color.b, night.sky_color.r);
    // The factor is the share of the surface's own colour that survives: 1 is no fog, 0 is fog
    // only.
    EXPECT_LT(night.fog_factor(20), 0.5f);
    EXPECT_GT(night.fog_factor(2), 0.9f);

    struct Fog {
        engine::FogMode mode;
        float distance, expected;
    };
    engine::RenderSettings r;
    r.fog_start = 10;
    r.fog_end = 30;
    r.fog_density = 0.1f;
    // Linear fog runs from 1 at fog_start to 0 at fog_end and is clamped outside: at 20 it is (30
    // - 20) / (30 - 10) = 0.5. The exponential modes use density times distance from the eye, with
    // no offset by fog_start. At 10 that product is 1, where both modes agree; at 20 it is 2, and
    // squaring gives exp(-4).
    const Fog table[] = {
        {engine::FogMode::Linear, 5, 1},
        {engine::FogMode::Linear, 20, 0.5f},
        {engine::FogMode::Linear, 40, 0},
        {engine::FogMode::Exponential, 10, std::exp(-1.0f)},
        {engine::FogMode::ExponentialSquared, 10, std::exp(-1.0f)},
        {engine::FogMode::ExponentialSquared, 20, std::exp(-4.0f)},
    };
    for (const auto& f : table) {
        r.fog_mode = f.mode;
        EXPECT_NEAR(r.fog_factor(f.distance), f.expected, 1e-5f);
    }
    r.fog = false;
    EXPECT_EQ(r.fog_factor(1000), 1.0f);
}

}  // namespace

namespace {

// The fog factor blended across a triangle from its corners, as a renderer carries values over it,
// against the true factor inside it: never further apart than vertex_fog_error says.
TEST(Fog, TakenAtTheCornersItStraysNoFurtherThanItsBound) {
    using engine::math::Vec3;
    struct Case {
        engine::FogMode mode;
        // Zero for the linear mode, whose curve is set by fog_start and fog_end instead.
        float density;
    };
    const Case cases[] = {{engine::FogMode::ExponentialSquared, 0.032f},
                          {engine::FogMode::ExponentialSquared, 0.1f},
                          {engine::FogMode::Exponential, 0.05f},
                          {engine::FogMode::Linear, 0}};
    // A fixed seed makes a failure repeatable. The standard fixes the generator's sequence but not
    // how the distribution maps it, so the triangles can differ between standard libraries. The
    // cases share the generator, and each gets different triangles.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        engine::RenderSettings r;
        r.fog_mode = c.mode;
        r.fog_density = c.density;
        r.fog_start = 2;
        r.fog_end = 40;
        int below_spread = 0;
        for (int n = 0; n < 400; ++n) {
            // A triangle of up to 15 units a side, up to 40 units from the eye at the origin.
            const float size = 0.5f + 7.25f * (unit(random) + 1.0f);
            // Height is scaled down, keeping the centre within 12 units above or below the eye.
            const Vec3 at = Vec3(unit(random), unit(random) * 0.3f, unit(random)) * 40.0f;
            const Vec3 v[3] = {at + Vec3(unit(random), unit(random), unit(random)) * size,
                               at + Vec3(unit(random), unit(random), unit(random)) * size,
                               at + Vec3(unit(random), unit(random), unit(random)) * size};
            const float a = glm::length(v[1] - v[2]), b = glm::length(v[0] - v[2]),
                        e = glm::length(v[0] - v[1]);
            const float area = 0.5f * glm::length(glm::cross(v[1] - v[0], v[2] - v[0]));
            // Slivers are skipped because the radius divides by the area and would blow up.
            if (area < 1e-3f) continue;
            // Product of the sides over four times the area: a 3-4-5 triangle has area 6, giving
            // 60 / 24 = 2.5, half its longest side.
            const float radius = a * b * e / (4.0f * area);  // of the circle through the corners
            const Vec3 lo = glm::min(v[0], glm::min(v[1], v[2])), hi = glm::max(v[0], glm::max(v[1], v[2]));
            // Clamping the eye's position into the bounding box yields the box's closest point,
            // and 0 when the eye is inside. With the box's farthest corner below, this encloses
            // the distance of every point on the triangle, if somewhat loosely.
            const float nearest = glm::length(glm::clamp(Vec3(0), lo, hi));
            const float farthest = glm::length(glm::max(glm::abs(lo), glm::abs(hi)));
            const float bound = r.vertex_fog_error(nearest, farthest, radius);
            const float spread = r.fog_factor(nearest) - r.fog_factor(farthest);
            // Blended and true factors both lie between those at nearest and farthest, so the
            // spread alone is already a valid bound. Counting the triangles whose bound is under
            // half of it shows that the radius is put to use.
            if (bound < 0.5f * spread) ++below_spread;
            float worst = 0;
            // Walks the weights in steps of 1/24 with their sum held at 1, which covers the
            // corners, the edges and the inside with 325 points.
            for (int i = 0; i <= 24; ++i)
                for (int j = 0; i + j <= 24; ++j) {
                    const float l0 = static_cast<float>(i) / 24, l1 = static_cast<float>(j) / 24,
                                l2 = 1 - l0 - l1;
                    const Vec3 p = v[0] * l0 + v[1] * l1 + v[2] * l2;
                    const float blended = l0 * r.fog_factor(glm::length(v[0])) +
                                          l1 * r.fog_factor(glm::length(v[1])) +
                                          l2 * r.fog_factor(glm::length(v[2]));
                    worst = std::max(worst, std::abs(blended - r.fog_factor(glm::length(p))));
                }
            // The small slack is for float rounding.
            ASSERT_LE(worst, bound + 1e-5f) << "triangle " << n << " at " << nearest << " to " << farthest;
        }
        // The curve's bend, not only the spread between nearest and farthest, keeps it low.
        if (c.mode != engine::FogMode::Linear) {
            // A bound that merely returned the spread would pass the assertion above but leave
            // this count at 0.
            EXPECT_GT(below_spread, 20);
        }
    }

    // The level's fog: a room's wall near the eye may take its fog at the corners, the ground that
    // reaches into the distance may not, and without fog nothing strays.
    engine::RenderSettings level;
    level.fog_mode = engine::FogMode::ExponentialSquared;
    level.fog_density = 0.032f;
    // Half the diagonal of an 8.5 by 3 rectangle, about 4.51. A rectangle splits into two right
    // triangles, and the circle through a right triangle's corners has half its longest side as
    // radius.
    const float wall = 0.5f * std::sqrt(8.5f * 8.5f + 3.0f * 3.0f);
    EXPECT_LT(level.vertex_fog_error(1.0f, 10.0f, wall), 1.0f / 32.0f);
    // The same for ground of 134 by 84, a radius of about 79. Over 0 to 80 units the factor drops
    // from 1 to nearly 0, so blending from the corners can be far off.
    EXPECT_GT(level.vertex_fog_error(0.0f, 80.0f, 0.5f * std::sqrt(134.0f * 134.0f + 84.0f * 84.0f)), 0.5f);
    level.fog = false;
    EXPECT_EQ(level.vertex_fog_error(0.0f, 80.0f, 100.0f), 0.0f);
}

}  // namespace
